#pragma once

#include <cstdint>
#include <memory>

#include "draw/GraphicBuffer.h"
#include "gpu/OpenGLContext.h"
#include "gpu/egl/HostBufferImage.h"

namespace stelmar {

// An RGBA GPU image over a host graphic buffer of format 0 (a stride of 4-byte pixels).
// The GPU view is the device's EGL image of the native buffer or, where the display
// makes none, textures filled from the host's locked memory; what is drawn into the
// image reaches the host's memory when its context publishes its writes, before each
// fence. The image owns the buffer: released for good, it frees it through the host's
// callback.
class EGLRgba final : public OpenGLRgba {
 public:
  static constexpr const char* kName = "EGLRgba";

  // Over a buffer the host made; the image takes it over. A buffer that is none, not of
  // format 0, empty or of a stride narrower than its width, or that cannot be viewed or
  // read, is refused with an error and stays the caller's.
  static Ref<EGLRgba> create(GraphicBuffer* buffer, OpenGLContext* context);
  // The same, taking the buffer out of the holder only when the image is made.
  static Ref<EGLRgba> create(std::unique_ptr<GraphicBuffer>& buffer, OpenGLContext* context);
  // Over a new buffer from the host's allocate callback (format 0, usage 768), freed
  // again when the image cannot be made of it.
  static Ref<EGLRgba> createAllocated(int32_t width, int32_t height, OpenGLContext* context);

  GraphicBuffer* graphicBuffer() const { return buffer_.get(); }
  HostBufferImage& hostImage() const { return static_cast<HostBufferImage&>(texture()); }
  // The GPU view gets the host's current pixels (read lock; nothing on the device).
  void refresh();

  // Each write marks the image for the next publication of its context.
  void draw(const DrawState& state) override;
  void fill(ColorRgba color) override;
  void drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  void drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  void upload(RasterImage* raster) override;
  // The GPU's pixels into the host's buffer (write lock; nothing on the device).
  void publishWrite() override;

 protected:
  ~EGLRgba() override;

 private:
  EGLRgba(OpenGLContext* context, std::unique_ptr<GraphicBuffer> buffer, std::unique_ptr<HostBufferImage> image);
  static void checkBuffer(const GraphicBuffer* buffer, const OpenGLContext* context);
  void markWritten();

  std::unique_ptr<GraphicBuffer> buffer_;
};

}  // namespace stelmar
