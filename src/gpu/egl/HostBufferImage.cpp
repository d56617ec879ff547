/*
 * Presents a host graphic buffer as GPU textures, in one of two ways. EGLImage binds the native
 * buffer itself to a texture, so nothing is copied; UploadedBufferImage owns plane textures and
 * copies pixels under the buffer's lock. For the copying kind, refresh uploads before the GPU
 * reads, and writeBack reads the planes back through framebuffers after it has drawn. The base
 * class keeps those framebuffers, forwards texture operations to the planes and counts the images.
 */
#include "gpu/egl/HostBufferImage.h"

#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <climits>
#include <cstring>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/GraphicBuffer.h"
#include "gpu/egl/EGLExtensions.h"
#include "gpu/egl/YuvPlatform.h"
#include "gpu/opengl/Context.h"

namespace stelmar {

HostBufferImage::HostBufferImage(Context& context, int32_t format, int32_t width, int32_t height)
    : context_(context) {
  // Counted only after init has succeeded: if it raises, the destructor does not run and could not
  // take the image off the live count again.
  init(format, width, height);
  created_.fetch_add(1);
  live_.fetch_add(1);
}

HostBufferImage::~HostBufferImage() {
  framebuffers_[0].reset();
  framebuffers_[1].reset();
  live_.fetch_sub(1);
}

// Derived constructors call this once plane 0 exists. The base constructor cannot, since plane()
// is still pure virtual there.
void HostBufferImage::adoptPlaneZero() {
  name_ = plane(0).name();
  target_ = plane(0).target();
}

FramebufferObjectBase& HostBufferImage::framebuffer(int32_t index) {
  // The check also guards the two-element framebuffers_ array, which is indexed below.
  if (index < 0 || index >= planeCount()) {
    Debug::error(stelmar::format("HostBufferImage has no plane %d", index));
  }
  std::unique_ptr<FramebufferObjectBase>& made = framebuffers_[index];
  if (!made) {
    TextureBase& texture = plane(index);
    made = context_.createFramebufferObject(texture, texture.width(), texture.height());
  }
  return *made;
}

void HostBufferImage::generateMipmap() { plane(0).generateMipmap(); }

void HostBufferImage::setMagFilter(int32_t interpolation) {
  for (int32_t i = 0; i < planeCount(); ++i) plane(i).setMagFilter(interpolation);
}

void HostBufferImage::setMinFilter(int32_t filterMode) {
  for (int32_t i = 0; i < planeCount(); ++i) plane(i).setMinFilter(filterMode);
}

void HostBufferImage::setFilter(int32_t interpolation) {
  for (int32_t i = 0; i < planeCount(); ++i) plane(i).setFilter(interpolation);
}

// The cast is needed because plane() is not const; the call only asks for a size.
int32_t HostBufferImage::bytesPerPixel() const { return const_cast<HostBufferImage*>(this)->plane(0).bytesPerPixel(); }

// ---------------------------------------------------------------------------------------
// The device view

EGLImage::EGLImage(Context& context, int32_t format, int32_t width, int32_t height, void* nativeBuffer)
    : HostBufferImage(context, format, width, height), display_(context.eglDisplay()), nativeBuffer_(nativeBuffer) {
  // Made without pixels: create() attaches the native buffer's memory to this texture afterwards.
  inner_ = context.createTexture(format, width, height, width, nullptr, 0);
  adoptPlaneZero();
}

std::unique_ptr<EGLImage> EGLImage::create(int32_t format, int32_t width, int32_t height, void* nativeBuffer,
                                           Context& context) {
  // Owned from the start, so a raise further down still frees the texture. The destructor then
  // skips destroyImage, as image_ is still null.
  std::unique_ptr<EGLImage> image(new EGLImage(context, format, width, height, nativeBuffer));
  const EGLint attributes[] = {EGL_IMAGE_PRESERVED_KHR, EGL_FALSE, EGL_NONE};
  EGLImageKHR made = EGLExtensions::createImage(image->display_, EGL_NO_CONTEXT, YuvPlatform::kNativeBufferAndroid,
                                                static_cast<EGLClientBuffer>(nativeBuffer), attributes);
  if (made == EGL_NO_IMAGE_KHR) {
    Debug::error("EGL_NO_IMAGE_KHR returned");
  }
  image->image_ = made;
  // The target call acts on the currently bound texture, so inner_ must be bound before it.
  image->inner_->bind(0);
  EGLExtensions::imageTargetTexture2D(image->inner_->target(), static_cast<GLeglImageOES>(made));
  image->inner_->unbind();
  return image;
}

std::unique_ptr<EGLImage> EGLImage::createChecked(int32_t format, int32_t width, int32_t height, void* nativeBuffer,
                                                  Context& context) {
  // Null means only that the format is not supported. A driver that refuses the buffer still
  // raises from create(), so a caller has both outcomes to handle.
  if (format != 1 && format != 2 && format != 4) return nullptr;
  return create(format, width, height, nativeBuffer, context);
}

EGLImage::~EGLImage() {
  if (image_ != nullptr) EGLExtensions::destroyImage(display_, static_cast<EGLImageKHR>(image_));
  inner_.reset();
}

// ---------------------------------------------------------------------------------------
// The portable view

namespace {

void checkViewSize(const char* kind, int32_t width, int32_t height) {
  if (width < 1 || height < 1) {
    Debug::error(stelmar::format("UploadedBufferImage: invalid %s size %d x %d", kind, width, height));
  }
}

// Runs the transfer between lock and unlock of the buffer, unlocking also when it raises.
template <typename Transfer>
void underLock(GraphicBuffer& buffer, Transfer&& transfer) {
  // The buffer must already be locked on entry. Either path unlocks it once, and the exception
  // goes on to the caller.
  try {
    transfer();
  } catch (...) {
    buffer.unlock();
    throw;
  }
  buffer.unlock();
}

// The plane's first `channels` bytes of every RGBA pixel read back, into rows of the
// host's plane; only the plane's own bytes of each row are written.
void readPlaneInto(FramebufferObjectBase& framebuffer, const TextureBase& plane, int32_t channels, uint8_t* rows,
                   int32_t stride) {
  const int32_t width = plane.width();
  const int32_t height = plane.height();
  // Four channels already have the layout of the readback, so the pixels go straight into the
  // host's rows with the host's stride.
  if (channels == 4) {
    framebuffer.readPixels(rows, width, height, stride);
    return;
  }
  // One and two channel planes pass through a tightly packed RGBA copy. The factors are widened
  // before multiplying, as the byte count of a large plane can exceed 32 bits.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  framebuffer.readPixels(rgba.data(), width, height, width * 4);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    uint8_t* to = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < width; ++x) {
      // With two channels, pixel 3 takes bytes 12 and 13 of the RGBA row and lands at bytes 6 and
      // 7. Padding beyond width * channels stays untouched.
      for (int32_t c = 0; c < channels; ++c) to[x * channels + c] = from[x * 4 + c];
    }
  }
}

}  // namespace

UploadedBufferImage::UploadedBufferImage(Context& context, int32_t width, int32_t height)
    : HostBufferImage(context, static_cast<int32_t>(TextureFormat::R8), width, height) {
  checkViewSize("YUV", width, height);
  planes_[0] = context.createTexture(static_cast<int32_t>(TextureFormat::R8), width, height, width, nullptr, 1);
  // Chroma is rounded up so that an odd last column or row keeps its sample: a 5 x 3 luma plane
  // gets 3 x 2 chroma, with rows of 6 bytes.
  const int32_t chromaWidth = (width + 1) / 2;
  planes_[1] = context.createTexture(static_cast<int32_t>(TextureFormat::Rg8), chromaWidth, (height + 1) / 2,
                                     2 * chromaWidth, nullptr, 1);
  adoptPlaneZero();
}

// planes_[1] stays null, which is what makes planeCount() return 1 and marks the view as RGBA. The
// empty tag only selects this constructor.
UploadedBufferImage::UploadedBufferImage(Context& context, int32_t width, int32_t height, Rgba)
    : HostBufferImage(context, static_cast<int32_t>(TextureFormat::Rgba8), width, height) {
  checkViewSize("RGBA", width, height);
  planes_[0] = context.createTexture(static_cast<int32_t>(TextureFormat::Rgba8), width, height, 4 * width, nullptr, 1);
  adoptPlaneZero();
}

TextureBase& UploadedBufferImage::plane(int32_t index) {
  if (index < 0 || index >= planeCount()) Debug::error(stelmar::format("UploadedBufferImage has no plane %d", index));
  return *planes_[index];
}

std::unique_ptr<UploadedBufferImage> UploadedBufferImage::createRgba(Context& context, int32_t width, int32_t height) {
  // Plain new, because make_unique cannot reach the private constructor.
  return std::unique_ptr<UploadedBufferImage>(new UploadedBufferImage(context, width, height, Rgba{}));
}

void UploadedBufferImage::checkFits(const GraphicBufferYuv420Semiplanar& raster) const {
  if (planeCount() != 2) Debug::error("UploadedBufferImage: an RGBA view cannot hold a YUV graphic buffer");
  // The planes were made for one size; a buffer of another would be read or written
  // past the extent its record describes.
  if (raster.width() != planes_[0]->width() || raster.height() != planes_[0]->height()) {
    Debug::error(stelmar::format("UploadedBufferImage of %d x %d cannot hold a graphic buffer of %d x %d",
                                 planes_[0]->width(), planes_[0]->height(), raster.width(), raster.height()));
  }
}

void UploadedBufferImage::refresh(GraphicBufferYuv420Semiplanar& raster) {
  // Checked before locking, so that a mismatch raises with no lock to undo. writeBack keeps the
  // same order.
  checkFits(raster);
  GraphicBuffer* buffer = raster.graphicBuffer();
  buffer->lock(kGraphicBufferUsageRead);
  underLock(*buffer, [&] {
    planes_[0]->upload(*raster.luma());
    planes_[1]->upload(*raster.chroma());
  });
}

void UploadedBufferImage::writeBack(GraphicBufferYuv420Semiplanar& raster) {
  checkFits(raster);
  GraphicBuffer* buffer = raster.graphicBuffer();
  buffer->lock(kGraphicBufferUsageWrite);
  underLock(*buffer, [&] {
    // Luma has one byte per pixel, chroma two interleaved ones. The framebuffers are made on the
    // first write-back, and a failure there still unlocks the buffer.
    readPlaneInto(framebuffer(0), *planes_[0], 1, raster.luma()->data(), raster.luma()->stride());
    readPlaneInto(framebuffer(1), *planes_[1], 2, raster.chroma()->data(), raster.chroma()->stride());
  });
}

// Returns with the lock held, so each caller must enter underLock right away. When this raises, no
// lock is left behind.
uint8_t* UploadedBufferImage::lockRgba(GraphicBuffer& buffer, int32_t usage) const {
  if (planeCount() != 1) Debug::error("UploadedBufferImage: a YUV view cannot hold an RGBA graphic buffer");
  const IntVector2D size = buffer.size();
  // The record says how much memory the host allocated; a view of another size would
  // read or write past it.
  if (buffer.format() != 0 || size.x != planes_[0]->width() || size.y != planes_[0]->height() ||
      buffer.stride() < size.x) {
    Debug::error(stelmar::format("UploadedBufferImage of %d x %d RGBA cannot hold a graphic buffer of %d x %d, "
                                 "format %d, stride %d",
                                 planes_[0]->width(), planes_[0]->height(), size.x, size.y, buffer.format(),
                                 buffer.stride()));
  }
  // Checked before the lock, while there is nothing to release. The callers also narrow the row
  // stride to int32_t, which a total within this limit keeps in range.
  if (buffer.byteSize() > INT32_MAX) {
    Debug::error(stelmar::format("UploadedBufferImage: an RGBA graphic buffer of %lld bytes exceeds the buffer limit",
                                 static_cast<long long>(buffer.byteSize())));
  }
  void* address = buffer.lock(usage);
  if (address == nullptr) {
    // The lock call has been made but underLock is not yet entered, so the unlock has to happen
    // here.
    buffer.unlock();
    Debug::error("UploadedBufferImage: the host's lock callback wrote no address");
  }
  return static_cast<uint8_t*>(address);
}

void UploadedBufferImage::refresh(GraphicBuffer& buffer) {
  uint8_t* rows = lockRgba(buffer, kGraphicBufferUsageRead);
  // The byte stride lets the upload step over the padding at the end of the host's rows.
  underLock(buffer, [&] { planes_[0]->upload(rows, static_cast<int32_t>(buffer.strideInBytes())); });
}

void UploadedBufferImage::writeBack(GraphicBuffer& buffer) {
  uint8_t* rows = lockRgba(buffer, kGraphicBufferUsageWrite);
  underLock(buffer, [&] {
    // Four channels take the direct path of readPlaneInto, so the pixels are read into the locked
    // rows without a copy in between.
    readPlaneInto(framebuffer(0), *planes_[0], 4, rows, static_cast<int32_t>(buffer.strideInBytes()));
  });
}

}  // namespace stelmar
