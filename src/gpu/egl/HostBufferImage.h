#pragma once

#include <EGL/egl.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "gpu/opengl/FramebufferObject.h"
#include "gpu/opengl/Texture.h"

namespace stelmar {

class Context;
class GraphicBuffer;
class GraphicBufferYuv420Semiplanar;

// The GPU's view of one host graphic buffer, as the texture that an image of the buffer
// binds: a YUV 4:2:0 semi-planar buffer or an RGBA buffer (format 0). The device keeps
// one texture over an EGL image of the native buffer, which the GPU reads and writes in
// place; the portable view holds the planes (YUV: luma R8 and chroma RG8; RGBA: one
// RGBA8) in textures of its own and moves the pixels in and out through the host's
// lock. Used on the thread of the GL context that made it.
class HostBufferImage : public TextureBase {
 public:
  ~HostBufferImage() override;

  // One external texture on the device, two planes in the portable view.
  virtual int32_t planeCount() const = 0;
  virtual TextureBase& plane(int32_t index) = 0;
  // A framebuffer over the plane, made on first use.
  FramebufferObjectBase& framebuffer(int32_t index);
  // Before the GPU reads the buffer: the host's pixels as they are now (read lock).
  virtual void refresh(GraphicBufferYuv420Semiplanar& raster) = 0;
  // After the GPU has drawn into it: the pixels reach the host's buffer (write lock)
  // before anything later, such as the frame's fence, is issued.
  virtual void writeBack(GraphicBufferYuv420Semiplanar& raster) = 0;
  // The same for an RGBA buffer, whose rows are where its lock puts them.
  virtual void refresh(GraphicBuffer& buffer) = 0;
  virtual void writeBack(GraphicBuffer& buffer) = 0;

  // The TextureBase operations act on plane 0 (filters on every plane).
  void generateMipmap() override;
  void bind(int32_t unit) override { plane(0).bind(unit); }
  void unbind() override { plane(0).unbind(); }
  void upload(const void* pixels, int32_t stride) override { plane(0).upload(pixels, stride); }
  void setMagFilter(int32_t interpolation) override;
  void setMinFilter(int32_t filterMode) override;
  void setFilter(int32_t interpolation) override;
  int32_t bytesPerPixel() const override;

  // Images made and still alive in the process; for tests of the caches above.
  static int64_t createdCount() { return created_.load(); }
  static int64_t liveCount() { return live_.load(); }

 protected:
  HostBufferImage(Context& context, int32_t format, int32_t width, int32_t height);
  // Takes plane 0's GL name and target as the image's own.
  void adoptPlaneZero();

  Context& context_;

 private:
  std::unique_ptr<FramebufferObjectBase> framebuffers_[2];
  static inline std::atomic<int64_t> created_{0};
  static inline std::atomic<int64_t> live_{0};
};

// The device view: an EGL image of the native buffer bound to an external texture.
class EGLImage final : public HostBufferImage {
 public:
  // Formats 1 (RGBA), 2 and 4 (external); raises "EGL_NO_IMAGE_KHR returned" when the
  // driver makes no image of the buffer.
  static std::unique_ptr<EGLImage> create(int32_t format, int32_t width, int32_t height, void* nativeBuffer,
                                          Context& context);
  // None for any other format.
  static std::unique_ptr<EGLImage> createChecked(int32_t format, int32_t width, int32_t height, void* nativeBuffer,
                                                 Context& context);
  ~EGLImage() override;

  int32_t planeCount() const override { return 1; }
  TextureBase& plane(int32_t) override { return *inner_; }
  // The GPU works on the host's memory itself.
  void refresh(GraphicBufferYuv420Semiplanar&) override {}
  void writeBack(GraphicBufferYuv420Semiplanar&) override {}
  void refresh(GraphicBuffer&) override {}
  void writeBack(GraphicBuffer&) override {}

  void* nativeBuffer() const { return nativeBuffer_; }

 private:
  EGLImage(Context& context, int32_t format, int32_t width, int32_t height, void* nativeBuffer);

  EGLDisplay display_;
  void* image_ = nullptr;
  void* nativeBuffer_;
  std::unique_ptr<TextureBase> inner_;
};

// The portable view: plane textures filled from the host's locked memory.
class UploadedBufferImage final : public HostBufferImage {
 public:
  // The two planes of a YUV 4:2:0 semi-planar buffer of the luma size.
  UploadedBufferImage(Context& context, int32_t width, int32_t height);
  // The one plane of an RGBA buffer.
  static std::unique_ptr<UploadedBufferImage> createRgba(Context& context, int32_t width, int32_t height);

  int32_t planeCount() const override { return planes_[1] ? 2 : 1; }
  // Raises for a plane the view does not have.
  TextureBase& plane(int32_t index) override;
  // A view of the other kind of buffer raises.
  void refresh(GraphicBufferYuv420Semiplanar& raster) override;
  void writeBack(GraphicBufferYuv420Semiplanar& raster) override;
  void refresh(GraphicBuffer& buffer) override;
  void writeBack(GraphicBuffer& buffer) override;

 private:
  struct Rgba {};
  UploadedBufferImage(Context& context, int32_t width, int32_t height, Rgba);
  void checkFits(const GraphicBufferYuv420Semiplanar& raster) const;
  // The host's RGBA rows, locked with the usage; the caller unlocks.
  uint8_t* lockRgba(GraphicBuffer& buffer, int32_t usage) const;

  std::unique_ptr<TextureBase> planes_[2];
};

}  // namespace stelmar
