/*
 * Creates 2D and volume textures and moves pixels into them. A format code is first turned into
 * target, GL formats and bytes per pixel, which the later steps rely on; then the texture is
 * generated and, on request, given storage. Allocation and upload of 2D images share one transfer
 * routine that adapts the caller's stride to GL's unpack state. Binding, row length and alignment
 * are state of the GL context, so the order of calls matters throughout.
 */
#include "gpu/opengl/Texture.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterPacked.h"

namespace stelmar {

PixelAlignmentScope::PixelAlignmentScope(GLenum parameter) : parameter_(parameter) {
  // The old value is saved before it is overwritten, and the destructor restores it also when an
  // exception unwinds the transfer.
  glGetIntegerv(parameter_, &previous_);
  glPixelStorei(parameter_, 1);
}

PixelAlignmentScope::~PixelAlignmentScope() { glPixelStorei(parameter_, previous_); }

void TextureBase::upload(const RasterPacked& raster) {
  if (raster.width() != width_ || raster.height() != height_ || raster.channels() != bytesPerPixel()) {
    Debug::error(stelmar::format("Upload of a %d x %d raster of %d bytes per pixel into a %d x %d texture of %d",
                                 raster.width(), raster.height(), raster.channels(), width_, height_,
                                 bytesPerPixel()));
  }
  // The raster's stride may exceed its row size; the virtual upload deals with the padding.
  upload(raster.data(), raster.stride());
}

Texture::Texture(int32_t textureFormat, int32_t width, int32_t height, int32_t stride, const void* pixels,
                 int32_t allocate) {
  // The format and size must be stored first: setInternalFormats reads format_, and checkStride
  // multiplies width_ by the bytes per pixel found there.
  TextureBase::init(textureFormat, width, height);
  setInternalFormats();
  if (width < 0 || height < 0) {
    Debug::error(stelmar::format("Invalid texture size %d x %d", width, height));
  }
  // Checked before genTexture, because an error after it would leave a texture name that no
  // destructor deletes.
  if (allocate == 1) {
    checkStride(pixels, stride);
  }
  genTexture();
  if (allocate == 1) {
    // Relies on genTexture having left the texture bound. The explicit this is needed because the
    // parameter allocate hides the method.
    this->allocate(pixels, stride);
  }
}

Texture::~Texture() {
  if (name_ != 0) {
    glDeleteTextures(1, &name_);
  }
}

void Texture::setInternalFormats() {
  // The codes match the values of TextureFormat. The bytes per pixel must agree with the pixel
  // format, since row sizes and strides are computed from them.
  switch (format_) {
    case 0:
      target_ = GL_TEXTURE_2D;
      pixelFormat_ = GL_RED;
      internalFormat_ = GL_R8;
      bytesPerPixel_ = 1;
      break;
    case 1:
      target_ = GL_TEXTURE_2D;
      pixelFormat_ = GL_RGBA;
      internalFormat_ = GL_RGBA8;
      bytesPerPixel_ = 4;
      break;
    case 2:
      target_ = GL_TEXTURE_2D;
      pixelFormat_ = GL_RGB;
      internalFormat_ = GL_RGB8;
      bytesPerPixel_ = 3;
      break;
    case 3:
      target_ = GL_TEXTURE_2D;
      pixelFormat_ = GL_RG;
      internalFormat_ = GL_RG8;
      bytesPerPixel_ = 2;
      break;
    case 4:
      target_ = GL_TEXTURE_EXTERNAL_OES;
      pixelFormat_ = GL_RED;
      internalFormat_ = GL_R8;
      bytesPerPixel_ = 1;
      break;
    default:
      Debug::error("Unknown texture format");
  }
}

void Texture::genTexture() {
  glGenTextures(1, &name_);
  glBindTexture(target_, name_);
  // GL's default minification filter uses mipmaps, and a texture with only level 0 would then be
  // incomplete and not sample its image.
  glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(target_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Texture::checkStride(const void* pixels, int32_t stride) const {
  // The product is taken in 64 bits, so a large width cannot wrap round to a small row size. Null
  // pixels have no rows, so their stride is ignored.
  if (pixels != nullptr && stride < static_cast<int64_t>(width_) * bytesPerPixel_) {
    Debug::error(stelmar::format("Texture stride %d is smaller than a row of %d x %d bytes", stride, width_, bytesPerPixel_));
  }
}

template <typename Transfer>
void Texture::transfer(const void* pixels, int32_t stride, Transfer&& call) {
  // With null data glTexImage2D only reserves storage, so neither stride nor unpack state matters.
  if (pixels == nullptr) {
    call(nullptr);
    return;
  }
  checkStride(pixels, stride);
  const int64_t rowBytes = static_cast<int64_t>(width_) * bytesPerPixel_;
  PixelAlignmentScope alignment(GL_UNPACK_ALIGNMENT);
  // For RGB8 at width 5 a row has 15 bytes. A stride of 18 is a row length of 6 pixels and goes to
  // GL directly; a stride of 16 leaves a remainder of 1, so the rows are packed to 15 bytes each.
  if (stride % bytesPerPixel_ != 0) {
    // GL counts the row length in pixels, so such rows are moved into a tight copy.
    std::vector<uint8_t> packed(static_cast<size_t>(rowBytes) * static_cast<size_t>(height_));
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height_; ++y) {
      std::memcpy(packed.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes),
                  source + static_cast<size_t>(y) * static_cast<size_t>(stride), static_cast<size_t>(rowBytes));
    }
    // GL has taken the client memory by the time the call returns, so the copy may be freed right
    // after.
    call(packed.data());
    return;
  }
  const int32_t rowLength = stride / bytesPerPixel_;
  if (rowLength != width_) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  }
  call(pixels);
  // Back to 0, which means the width of the image, so that later uploads do not inherit this
  // stride.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void Texture::allocate(const void* pixels, int32_t stride) {
  transfer(pixels, stride, [this](const void* data) {
    glTexImage2D(target_, 0, static_cast<GLint>(internalFormat_), width_, height_, 0, pixelFormat_,
                 GL_UNSIGNED_BYTE, data);
  });
}

// Writes into existing storage, so the texture must have been allocated before.
void Texture::upload(const void* pixels, int32_t stride) {
  glBindTexture(target_, name_);
  transfer(pixels, stride, [this](const void* data) {
    glTexSubImage2D(target_, 0, 0, 0, width_, height_, pixelFormat_, GL_UNSIGNED_BYTE, data);
  });
  unbind();
}

// Also makes the unit the active one, and unbind works on the active unit; binding another unit in
// between would make unbind clear that one instead.
void Texture::bind(int32_t unit) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(target_, name_);
}

void Texture::unbind() { glBindTexture(target_, 0); }

// Derives the smaller levels from level 0, so it has to be repeated after an upload for them to
// follow. The texture stays bound to unit 0.
void Texture::generateMipmap() {
  bind(0);
  glGenerateMipmap(target_);
}

void Texture::setMagFilter(int32_t interpolation) {
  bind(0);
  if (interpolation == 0) {
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else if (interpolation == 1) {
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    Debug::error("Interpolation type not supported for MagFilter");
  }
  unbind();
}

void Texture::setMinFilter(int32_t filterMode) {
  // The order follows TextureFilterMode, whose values index this table: 3 selects
  // GL_LINEAR_MIPMAP_LINEAR. Modes from 2 on sample the smaller levels, which generateMipmap
  // fills.
  static constexpr GLint kFilters[] = {GL_NEAREST,
                                       GL_LINEAR,
                                       GL_LINEAR_MIPMAP_NEAREST,
                                       GL_LINEAR_MIPMAP_LINEAR,
                                       GL_NEAREST_MIPMAP_NEAREST,
                                       GL_NEAREST_MIPMAP_LINEAR};
  bind(0);
  // The check guards the table access below.
  if (filterMode < 0 || filterMode > 5) {
    Debug::error("Interpolation type not supported for MinFilter");
  }
  glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, kFilters[filterMode]);
  unbind();
}

// Sets both filters to a mode without mipmaps, replacing an earlier choice from setMinFilter.
void Texture::setFilter(int32_t interpolation) {
  bind(0);
  if (interpolation != 0 && interpolation != 1) {
    Debug::error("Interpolation type not supported for MagFilter");
  }
  const GLint filter = interpolation == 0 ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, filter);
  unbind();
}

VolumeTexture::VolumeTexture(int32_t width, int32_t height, int32_t depth, const void* pixels)
    : width_(width), height_(height), depth_(depth) {
  // Checked before a texture name exists, so an error here leaves nothing to delete.
  if (width < 0 || height < 0 || depth < 0) {
    Debug::error(stelmar::format("Invalid volume texture size %d x %d x %d", width, height, depth));
  }
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_3D, name_);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  // Rows are tight: with GL's default alignment of 4, a width of 3 would be read as rows 4 bytes
  // apart.
  PixelAlignmentScope alignment(GL_UNPACK_ALIGNMENT);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_R8, width_, height_, depth_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

VolumeTexture::~VolumeTexture() {
  if (name_ != 0) {
    glDeleteTextures(1, &name_);
  }
}

void VolumeTexture::bind(int32_t unit) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_3D, name_);
}

void VolumeTexture::unbind() { glBindTexture(GL_TEXTURE_3D, 0); }

// The size is fixed at construction, so the pixels must cover width_ x height_ x depth_ bytes; 4 x
// 4 x 2 needs 32.
void VolumeTexture::upload(const void* pixels) {
  glBindTexture(GL_TEXTURE_3D, name_);
  {
    PixelAlignmentScope alignment(GL_UNPACK_ALIGNMENT);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, width_, height_, depth_, GL_RED, GL_UNSIGNED_BYTE, pixels);
  }
  unbind();
}

}  // namespace stelmar
