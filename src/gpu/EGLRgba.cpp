/*
 * Puts a GPU image over a host graphic buffer: creation checks the buffer, makes a GPU view of it
 * and fills that view from the host's pixels. Drawing goes through the base class into the view
 * and then marks the image with its context, and publishWrite later carries the pixels back to the
 * buffer.
 */
#include "gpu/EGLRgba.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "gpu/egl/YuvPlatform.h"

namespace stelmar {

// The base is initialised before buffer_, so the size is read while the parameter still holds the
// buffer.
EGLRgba::EGLRgba(OpenGLContext* context, std::unique_ptr<GraphicBuffer> buffer, std::unique_ptr<HostBufferImage> image)
    : OpenGLRgba(context, std::move(image), buffer->size()), buffer_(std::move(buffer)) {}

EGLRgba::~EGLRgba() {
  // Only an image released for good gets here: a recyclable one waits in its context's
  // queue with its buffer.
  buffer_.reset();
}

void EGLRgba::checkBuffer(const GraphicBuffer* buffer, const OpenGLContext* context) {
  // Both null checks come first and rely on Debug::error not returning, since the checks below
  // dereference the buffer.
  if (context == nullptr) Debug::error("EGLRgba: no OpenGL context");
  if (buffer == nullptr) Debug::error("EGLRgba: the graphic buffer is NULL");
  if (buffer->format() != static_cast<int32_t>(GraphicBufferFormat::Rgba)) {
    Debug::error(stelmar::format("EGLRgba: a graphic buffer of format %d is not RGBA (format 0)", buffer->format()));
  }
  const IntVector2D size = buffer->size();
  if (size.x < 1 || size.y < 1) Debug::error(stelmar::format("EGLRgba: invalid size %d x %d", size.x, size.y));
  if (buffer->stride() < size.x) {
    Debug::error(stelmar::format("EGLRgba: stride %d is narrower than the width %d", buffer->stride(), size.x));
  }
}

Ref<EGLRgba> EGLRgba::create(std::unique_ptr<GraphicBuffer>& buffer, OpenGLContext* context) {
  checkBuffer(buffer.get(), context);
  Context& gl = context->glContext();
  std::unique_ptr<HostBufferImage> image =
      YuvPlatform::createRgbaImage(YuvPlatform::hostBufferKind(YuvPlatform::query(gl)), *buffer, gl);
  if (!image) Debug::error("EGLRgba: no GPU view of the graphic buffer");
  // Until this move the holder still has the buffer, so a failure above needs no undoing.
  Ref<EGLRgba> made = Ref<EGLRgba>::share(new EGLRgba(context, std::move(buffer), std::move(image)));
  try {
    made->refresh();
  } catch (...) {
    // Refused after all: the buffer goes back to the holder, the image for good.
    buffer = std::move(made->buffer_);
    // Keeps the image, now without a buffer, out of its context's queue for reuse.
    made->setRecyclable(false);
    throw;
  }
  return made;
}

Ref<EGLRgba> EGLRgba::create(GraphicBuffer* buffer, OpenGLContext* context) {
  std::unique_ptr<GraphicBuffer> owned(buffer);
  try {
    return create(owned, context);
  } catch (...) {
    (void)owned.release();
    throw;
  }
}

Ref<EGLRgba> EGLRgba::createAllocated(int32_t width, int32_t height, OpenGLContext* context) {
  // Checked before allocating, so the host is not asked for a buffer of an invalid size.
  if (context == nullptr) Debug::error("EGLRgba: no OpenGL context");
  if (width < 1 || height < 1) Debug::error(stelmar::format("EGLRgba: invalid size %d x %d", width, height));
  std::unique_ptr<GraphicBuffer> buffer(GraphicBuffer::allocate(
      width, height, static_cast<int32_t>(GraphicBufferFormat::Rgba), kGraphicBufferUsageRender));
  // Refused, the buffer is freed here; taken over, the image frees it.
  return create(buffer, context);
}

void EGLRgba::refresh() { hostImage().refresh(*buffer_); }

void EGLRgba::markWritten() { openGLContext()->markWritten(this); }

void EGLRgba::draw(const DrawState& state) {
  // The mark follows the base call here and in the writes below, so a call that throws adds no
  // mark.
  OpenGLRgba::draw(state);
  markWritten();
}

void EGLRgba::fill(ColorRgba color) {
  OpenGLRgba::fill(color);
  markWritten();
}

void EGLRgba::drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  OpenGLRgba::drawLines(points, pen);
  markWritten();
}

void EGLRgba::drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  OpenGLRgba::drawPoints(points, pen);
  markWritten();
}

void EGLRgba::upload(RasterImage* raster) {
  OpenGLRgba::upload(raster);
  markWritten();
}

void EGLRgba::publishWrite() { hostImage().writeBack(*buffer_); }

}  // namespace stelmar
