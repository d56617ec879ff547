#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

#include "draw/Color.h"
#include "geometry/Point2D.h"

namespace stelmar {

class RasterRgba;
class TextureBase;

// A texture made a render target.
class FramebufferObjectBase {
 public:
  virtual ~FramebufferObjectBase() = default;
  FramebufferObjectBase(const FramebufferObjectBase&) = delete;
  FramebufferObjectBase& operator=(const FramebufferObjectBase&) = delete;

  virtual void bind() = 0;
  virtual void unbind() = 0;
  // Clears whatever framebuffer is bound; callers bind first.
  virtual void clear() = 0;
  virtual void setClearColor(ColorRgba color) = 0;
  // Copies the framebuffer's RGBA bytes into rows `stride` bytes apart, row 0 first.
  // The destination has rasterWidth x rasterHeight pixels of 4 bytes; one smaller than
  // the framebuffer raises instead of being overrun.
  virtual void readPixels(uint8_t* pixels, int32_t rasterWidth, int32_t rasterHeight, int32_t stride) = 0;
  // Reads the left-top width x height texels of a one- or two-channel attachment in its
  // own format (channels bytes per texel, rows rowLength texels apart), where the driver
  // reads that format from this framebuffer; false, with nothing read, where it does not
  // or the region is not inside the framebuffer.
  virtual bool readOwnFormat(uint8_t* pixels, int32_t channels, int32_t width, int32_t height, int32_t rowLength) = 0;
  virtual void invalidate() = 0;

  // Reads into an RGBA raster, which must be at least the framebuffer's size.
  void readPixels(RasterRgba& raster);

  IntVector2D size() const { return {width_, height_}; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint32_t name() const { return name_; }

 protected:
  FramebufferObjectBase(int32_t width, int32_t height) : width_(width), height_(height) {}

  int32_t width_;
  int32_t height_;
  uint32_t name_ = 0;
};

class FramebufferObject final : public FramebufferObjectBase {
 public:
  // Attaches the texture as colour attachment 0; an incomplete framebuffer raises
  // "glCheckFramebufferStatus failed with status: " and the status and texture size.
  FramebufferObject(const TextureBase& texture, int32_t width, int32_t height);
  // Deletes the framebuffer; the attached texture belongs to its image.
  ~FramebufferObject() override;

  void bind() override;
  void unbind() override;
  void clear() override;
  void setClearColor(ColorRgba color) override;
  void readPixels(uint8_t* pixels, int32_t rasterWidth, int32_t rasterHeight, int32_t stride) override;
  using FramebufferObjectBase::readPixels;
  bool readOwnFormat(uint8_t* pixels, int32_t channels, int32_t width, int32_t height, int32_t rowLength) override;
  // Tests turn own-format reads off to run the path of a driver that reads only RGBA.
  static void setOwnFormatReadsForTesting(bool enabled);
  void invalidate() override;
  void setTarget(const TextureBase& texture);

  static void scissor(int32_t x, int32_t y, int32_t width, int32_t height) { glScissor(x, y, width, height); }
  static void finish() { glFinish(); }
  static void flush() { glFlush(); }

 private:
  void generate(const TextureBase& texture);
};

}  // namespace stelmar
