/*
 * Wraps a texture in a GL framebuffer so it can be drawn into and read back as bytes. Construction
 * generates the framebuffer, attaches the texture and checks completeness. Reading, invalidating
 * and retargeting bind the framebuffer themselves and finish by binding framebuffer 0, not the one
 * bound before, so a caller in the middle of drawing must bind again. Clearing acts on the current
 * GL state, so the order there is bind, set the colour, clear.
 */
#include "gpu/opengl/FramebufferObject.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterRgba.h"
#include "gpu/opengl/GlErrors.h"
#include "gpu/opengl/Texture.h"

namespace stelmar {

void FramebufferObjectBase::readPixels(RasterRgba& raster) {
  readPixels(raster.data(), raster.width(), raster.height(), raster.stride());
}

FramebufferObject::FramebufferObject(const TextureBase& texture, int32_t width, int32_t height)
    : FramebufferObjectBase(width, height) {
  generate(texture);
}

FramebufferObject::~FramebufferObject() {
  if (name_ != 0) {
    glDeleteFramebuffers(1, &name_);
  }
}

void FramebufferObject::generate(const TextureBase& texture) {
  glGenFramebuffers(1, &name_);
  bind();
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.target(), texture.name(), 0);
  // The status describes the bound framebuffer, so it is taken before unbind.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    unbind();
    // A destructor does not run for an object whose constructor raised, so the name is released
    // here before the error.
    glDeleteFramebuffers(1, &name_);
    name_ = 0;
    Debug::error("glCheckFramebufferStatus failed with status: " + glErrorName(status) +
                 format(" for texture of size %d x %d", texture.width(), texture.height()));
  }
  unbind();
}

void FramebufferObject::bind() { glBindFramebuffer(GL_FRAMEBUFFER, name_); }

void FramebufferObject::unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void FramebufferObject::clear() { glClear(GL_COLOR_BUFFER_BIT); }

// The clear colour is state of the GL context, not of this framebuffer, and stays set for later
// clears of other framebuffers.
void FramebufferObject::setClearColor(ColorRgba color) {
  const FloatTuple4 c = color.toFloatTuple4();
  glClearColor(c.x, c.y, c.z, c.w);
}

void FramebufferObject::readPixels(uint8_t* pixels, int32_t rasterWidth, int32_t rasterHeight, int32_t stride) {
  // Computed in 64 bits so that a large width times 4 cannot overflow before it is compared with
  // the stride.
  const int64_t rowBytes = static_cast<int64_t>(width_) * 4;
  if (pixels == nullptr || rasterWidth < width_ || rasterHeight < height_ || stride < rowBytes) {
    Debug::error(format("readPixels of a %d x %d framebuffer into a %d x %d raster with stride %d", width_, height_,
                        rasterWidth, rasterHeight, stride));
  }
  // An empty framebuffer reads nothing, but its arguments have already been checked, so a null
  // pointer raises even then.
  if (width_ <= 0 || height_ <= 0) {
    return;
  }
  bind();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // For a width of 100 a row has 400 bytes. A stride of 416 is a row length of 104 pixels and is
  // read in place; a stride of 402 is no whole number of pixels and takes the copy.
  if (stride % 4 != 0) {
    // GL counts the row length in pixels, so such rows go through a tight copy.
    std::vector<uint8_t> packed(static_cast<size_t>(rowBytes) * static_cast<size_t>(height_));
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
    for (int32_t y = 0; y < height_; ++y) {
      std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride),
                  packed.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes),
                  static_cast<size_t>(rowBytes));
    }
  } else {
    const int32_t rowLength = stride / 4;
    if (rowLength != width_) {
      glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    }
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Row length is context state; 0 makes GL use the width of the read again, so later reads are
    // not skewed.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  }
  unbind();
}

namespace {
// Shared by all framebuffers and threads. The relaxed load suffices because no other data is
// published through the flag.
std::atomic<bool> gOwnFormatReads{true};
}  // namespace

void FramebufferObject::setOwnFormatReadsForTesting(bool enabled) { gOwnFormatReads.store(enabled); }

bool FramebufferObject::readOwnFormat(uint8_t* pixels, int32_t channels, int32_t width, int32_t height,
                                      int32_t rowLength) {
  const GLenum format = channels == 1 ? GL_RED : channels == 2 ? GL_RG : GL_NONE;
  // All of this is decided before any GL call, so a refusal here leaves the bindings untouched.
  if (!gOwnFormatReads.load(std::memory_order_relaxed) || format == GL_NONE || pixels == nullptr || width <= 0 || height <= 0 || width > width_ || height > height_ ||
      rowLength < width) {
    return false;
  }
  bind();
  // Besides RGBA, GL ES reads the one format and type the driver names for the bound
  // framebuffer; Mesa names the attachment's own.
  GLint readFormat = GL_NONE;
  GLint readType = GL_NONE;
  glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
  glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
  if (readFormat != static_cast<GLint>(format) || readType != GL_UNSIGNED_BYTE) {
    unbind();
    return false;
  }
  // The read buffer of a framebuffer object starts as its colour attachment 0, and
  // setting it again would have the driver validate the framebuffer anew.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (rowLength != width) glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
  glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
  if (rowLength != width) glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  unbind();
  return true;
}

// Tells GL that the colour contents need not be kept; they are undefined afterwards, so any read
// has to come first.
void FramebufferObject::invalidate() {
  bind();
  const GLenum attachment = GL_COLOR_ATTACHMENT0;
  glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment);
  unbind();
}

// Swaps the attachment without creating a new framebuffer. width_ and height_ keep their
// constructor values, and the reads go on using them.
void FramebufferObject::setTarget(const TextureBase& texture) {
  bind();
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.target(), texture.name(), 0);
  unbind();
}

}  // namespace stelmar
