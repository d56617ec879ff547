#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

#include "geometry/Point2D.h"
#include "geometry/Point3D.h"

namespace stelmar {

class RasterPacked;

// Pixel layouts of the GPU images. External images are EGL images sampled through
// GL_TEXTURE_EXTERNAL_OES.
enum class TextureFormat : int32_t { R8 = 0, Rgba8 = 1, Rgb8 = 2, Rg8 = 3, External = 4 };

// Interpolation codes of the filter setters.
enum class TextureInterpolation : int32_t { Nearest = 0, Linear = 1 };

// Minification filter indices of setMinFilter.
enum class TextureFilterMode : int32_t {
  Nearest = 0,
  Linear = 1,
  LinearMipmapNearest = 2,
  LinearMipmapLinear = 3,
  NearestMipmapNearest = 4,
  NearestMipmapLinear = 5,
};

// A GL 2D texture. Used only on the GPU thread of the context that made it.
class TextureBase {
 public:
  virtual ~TextureBase() = default;
  TextureBase(const TextureBase&) = delete;
  TextureBase& operator=(const TextureBase&) = delete;

  virtual void generateMipmap() = 0;
  virtual void bind(int32_t unit) = 0;
  virtual void unbind() = 0;
  // Replaces the whole image from rows `stride` bytes apart.
  virtual void upload(const void* pixels, int32_t stride) = 0;
  virtual void setMagFilter(int32_t interpolation) = 0;
  virtual void setMinFilter(int32_t filterMode) = 0;
  virtual void setFilter(int32_t interpolation) = 0;
  virtual int32_t bytesPerPixel() const = 0;

  uint32_t name() const { return name_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t format() const { return format_; }
  uint32_t target() const { return target_; }
  IntVector2D size() const { return {width_, height_}; }

  // Uploads a packed raster of the texture's size whose pixels have the texture's
  // bytes per pixel (any stride); another size or pixel size raises.
  void upload(const RasterPacked& raster);

 protected:
  TextureBase() = default;
  void init(int32_t format, int32_t width, int32_t height) {
    format_ = format;
    width_ = width;
    height_ = height;
  }

  uint32_t name_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t format_ = 0;
  uint32_t target_ = GL_TEXTURE_2D;
};

class Texture final : public TextureBase {
 public:
  // A texture of the format; its storage is allocated (from the pixels, or left
  // uninitialised when they are null) only when allocate is 1. Raises "Unknown texture
  // format" for a code outside TextureFormat.
  Texture(int32_t format, int32_t width, int32_t height, int32_t stride, const void* pixels, int32_t allocate);
  ~Texture() override;

  void generateMipmap() override;
  void bind(int32_t unit) override;
  void unbind() override;
  void upload(const void* pixels, int32_t stride) override;
  using TextureBase::upload;
  void setMagFilter(int32_t interpolation) override;
  void setMinFilter(int32_t filterMode) override;
  void setFilter(int32_t interpolation) override;

  uint32_t pixelFormat() const { return pixelFormat_; }
  uint32_t internalFormat() const { return internalFormat_; }
  int32_t bytesPerPixel() const override { return bytesPerPixel_; }

 private:
  void setInternalFormats();
  void genTexture();
  void allocate(const void* pixels, int32_t stride);
  // Rows shorter than width x bytes per pixel would make GL read past the buffer.
  void checkStride(const void* pixels, int32_t stride) const;
  // Runs one transfer of the whole image with unpack alignment 1 and the row length of
  // the stride; rows whose stride is not a whole number of pixels are repacked first.
  template <typename Transfer>
  void transfer(const void* pixels, int32_t stride, Transfer&& call);

  uint32_t pixelFormat_ = GL_RED;
  uint32_t internalFormat_ = GL_R8;
  int32_t bytesPerPixel_ = 1;
};

// A one-channel 3D texture that shaders sample linearly.
class VolumeTextureBase {
 public:
  virtual ~VolumeTextureBase() = default;
  VolumeTextureBase(const VolumeTextureBase&) = delete;
  VolumeTextureBase& operator=(const VolumeTextureBase&) = delete;

  virtual void bind(int32_t unit) = 0;
  virtual void unbind() = 0;
  // Replaces the whole volume from width x height x depth tightly packed bytes.
  virtual void upload(const void* pixels) = 0;

 protected:
  VolumeTextureBase() = default;
};

class VolumeTexture final : public VolumeTextureBase {
 public:
  VolumeTexture(int32_t width, int32_t height, int32_t depth, const void* pixels);
  ~VolumeTexture() override;

  void bind(int32_t unit) override;
  void unbind() override;
  void upload(const void* pixels) override;

  uint32_t name() const { return name_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t depth() const { return depth_; }
  IntVector3D size() const { return {width_, height_, depth_}; }

 private:
  uint32_t name_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;
};

// Sets GL_UNPACK_ALIGNMENT or GL_PACK_ALIGNMENT to 1 for one transfer and puts the
// previous value back, so tight rows of any width move without shearing.
class PixelAlignmentScope {
 public:
  explicit PixelAlignmentScope(GLenum parameter);
  ~PixelAlignmentScope();
  PixelAlignmentScope(const PixelAlignmentScope&) = delete;
  PixelAlignmentScope& operator=(const PixelAlignmentScope&) = delete;

 private:
  GLenum parameter_;
  GLint previous_ = 4;
};

}  // namespace stelmar
