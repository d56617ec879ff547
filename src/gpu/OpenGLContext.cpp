/*
 * Makes, fills, reads back and recycles the texture-backed images of one GL context. createKind
 * and createImage first delete what other threads parked, then reuse a queued image of the same
 * kind and size or build a new one. An image whose last reference goes is queued by recycle; one
 * evicted from the queue passes through disposeOf, which deletes it on the owner thread or parks
 * it for deletePending. Read-back of one- and two-channel images tries the driver's own format,
 * then falls back to a packing draw into RGBA. Images marked as written stay referenced until
 * publishWrites or dropWrites lets them go.
 */
#include "gpu/OpenGLContext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/ContextShaders.h"

namespace stelmar {

namespace {

// Only negative sizes raise. A zero width or height is allowed, and upload and readPacked return
// early on it.
void checkSize(const char* kind, IntVector2D size) {
  if (size.x < 0 || size.y < 0) {
    Debug::error(format("%s of negative size %d x %d", kind, size.x, size.y));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// OpenGLImage

OpenGLImage::OpenGLImage(OpenGLContext* context, TextureFormat textureFormat, int32_t format, int32_t width,
                         int32_t height)
    : GpuImage(context, width, height), format_(format) {
  // Checked before the texture is made, so a negative size does not reach GL.
  checkSize(className().c_str(), IntVector2D{width, height});
  texture_ = context->glContext().createTexture(static_cast<int32_t>(textureFormat), width, height, format * width,
                                                nullptr, 1);
}

OpenGLImage::OpenGLImage(OpenGLContext* context, TextureFormat textureFormat, int32_t format,
                         const RasterPacked& raster)
    : GpuImage(context, raster.width(), raster.height()), format_(format) {
  texture_ = context->glContext().createTexture(static_cast<int32_t>(textureFormat), raster.width(), raster.height(),
                                                raster.stride(), raster.data(), 1);
}

OpenGLImage::OpenGLImage(OpenGLContext* context, std::unique_ptr<TextureBase> texture, int32_t format, int32_t width,
                         int32_t height)
    : GpuImage(context, width, height), texture_(std::move(texture)), format_(format) {
  // The free function is qualified because the member format() hides it inside this class.
  if (!texture_) Debug::error(stelmar::format("%s without a texture", className().c_str()));
}

// With *unit at 0 the texture is bound to unit 0, the sampler uniform is set to 0, and *unit
// becomes 1 for the next sampler of the same draw.
void OpenGLImage::bindAsSampler(ShaderProgramBase& program, const std::string& name, int32_t* unit) {
  texture_->bind(*unit);
  program.setUniform(name.c_str(), *unit);
  ++*unit;
}

// The framebuffer was made over the texture, so it goes first.
OpenGLImage::~OpenGLImage() {
  framebuffer_.reset();
  texture_.reset();
}

OpenGLContext* OpenGLImage::openGLContext() const { return static_cast<OpenGLContext*>(context()); }

// Queueing keeps the texture and framebuffer for reuse. A real delete needs setRecyclable(false)
// before the last decrement, as disposeOf does; otherwise the image would only be queued again.
void OpenGLImage::onLastRelease() {
  if (recyclable_) {
    openGLContext()->recycle(this);
    return;
  }
  delete this;
}

// Made on demand, so an image that is only uploaded to and sampled never gets a framebuffer.
FramebufferObjectBase& OpenGLImage::framebuffer() {
  if (!framebuffer_) {
    framebuffer_ = openGLContext()->glContext().createFramebufferObject(*texture_, width(), height());
  }
  return *framebuffer_;
}

void OpenGLImage::fill(ColorRgba color) {
  FramebufferObjectBase& target = framebuffer();
  target.bind();
  target.setClearColor(color);
  target.clear();
  target.unbind();
}

void OpenGLImage::upload(RasterImage* raster) {
  auto* packed = dynamic_cast<RasterPacked*>(raster);
  // The match is by bytes per pixel, not by raster class: a two-channel image takes a packed
  // raster with two channels and silently ignores the rest.
  if (packed == nullptr || packed->channels() != format_) return;
  // The texture reads its whole size from the rows, so a smaller raster would be overrun.
  if (packed->width() < width() || packed->height() < height()) {
    Debug::error(stelmar::format("upload of a %d x %d raster into a %d x %d %s", packed->width(), packed->height(), width(),
                        height(), className().c_str()));
  }
  // Placed after the checks, so an empty image still ignores other kinds; there are no texels to
  // send.
  if (width() == 0 || height() == 0) return;
  texture_->upload(packed->data(), packed->stride());
}

void OpenGLImage::setInterpolation(bool value) {
  texture_->setFilter(static_cast<int32_t>(value ? TextureInterpolation::Linear : TextureInterpolation::Nearest));
}

namespace {

// Where the driver reads the texture's own format, the texels come straight into the
// rows, without the packing draw. The bytes that draw writes beyond the image (its
// sampler clamps to the edge) are the edge texels repeated, as it gives them.
bool readInOwnFormat(FramebufferObjectBase& framebuffer, int32_t channels, IntVector2D size, RasterPacked& raster) {
  const int32_t stride = raster.stride();
  const int32_t rowTexels = stride / channels;
  // Clipped to what both the image and the raster hold. readPacked has already returned on empty
  // sizes, so w and h are at least 1 and the repeats below have a texel and a row to copy from.
  const int32_t w = std::min(size.x, rowTexels);
  const int32_t h = std::min(size.y, raster.height());
  // False sends readPacked on to the packing draw.
  if (!framebuffer.readOwnFormat(raster.data(), channels, w, h, rowTexels)) return false;
  const int32_t rowBytes = w * channels;
  for (int32_t y = 0; y < h && rowBytes < stride; ++y) {
    uint8_t* row = raster.row(y);
    // The modulo keeps channels in step. A two-channel row of 3 texels in a stride of 8 has
    // rowBytes 6, so byte 6 copies byte 4 and byte 7 copies byte 5.
    for (int32_t x = rowBytes; x < stride; ++x) row[x] = row[rowBytes - channels + (x - rowBytes) % channels];
  }
  // Runs after the columns are padded, so the copied last row already carries its repeated edge
  // texels.
  for (int32_t y = h; y < raster.height(); ++y) std::memcpy(raster.row(y), raster.row(h - 1), static_cast<size_t>(stride));
  return true;
}

}  // namespace

// Read-back of the one- and two-channel kinds: GL ES reads RGBA, and the one other
// format the driver names, which may be the texture's own.
void OpenGLImage::readPacked(RasterPacked& raster) {
  const int32_t stride = raster.stride();
  // The fallback writes four bytes per RGBA pixel, so a row has to be a whole number of such
  // pixels.
  if (stride % 4 != 0) {
    Debug::error("toRasterDefault requires a target stride in multiples of 4 bytes!");
  }
  if (stride == 0 || raster.height() == 0 || width() == 0 || height() == 0) return;
  if (readInOwnFormat(framebuffer(), format_, size(), raster)) return;
  OpenGLContext* context = openGLContext();
  // A one-channel image 5 wide, read into a stride of 8, packs into 2 RGBA pixels a row: texels 0
  // to 3, then texel 4 followed by three repeats of it.
  const IntVector2D packedSize{stride / 4, raster.height()};
  // This may be a recycled image with old pixels, which does no harm because the draw below covers
  // its whole area. It is released when this method returns and can serve the next read-back.
  Ref<Image> packed = context->createRgba(packedSize);
  auto& rgba = static_cast<OpenGLImage&>(*packed);
  context->packToRgba(this, &rgba, IntBox2D::createFromValues(0, 0, packedSize.x, packedSize.y));
  rgba.framebuffer().readPixels(raster.data(), packedSize.x, packedSize.y, stride);
}

// ---------------------------------------------------------------------------------------
// The kinds that read back on their own

Ref<RasterImage> OpenGLRgb::toRasterDefault() { Debug::error("toRasterDefault not implemented for RGB"); }

void OpenGLRgb::toRasterDefault(RasterImage*) { Debug::error("toRasterDefault~target not implemented for RGB"); }

Ref<RasterImage> OpenGLRgba::toRasterDefault() {
  Ref<RasterRgba> raster = RasterRgba::create(width(), height());
  toRasterDefault(raster.get());
  return raster;
}

void OpenGLRgba::toRasterDefault(RasterImage* raster) {
  // The kind is checked before the empty-size return, so a wrong raster raises even for an empty
  // image.
  RasterRgba& target = readBackTarget(raster);
  if (width() == 0 || height() == 0) return;
  framebuffer().readPixels(target);
}

// ---------------------------------------------------------------------------------------
// OpenGLContext

std::unique_ptr<OpenGLContext> OpenGLContext::create(const OpenGLContext* share) {
  return createFromContext(Context::createPbuffer(share != nullptr ? share->glContext_.get() : nullptr));
}

// Raises here rather than returning null, so the caller can pass the result straight to a
// constructor, which uses the device context at once.
std::unique_ptr<Context> OpenGLContext::createGlContext(const OpenGLContext* share) {
  std::unique_ptr<Context> gl = Context::createPbuffer(share != nullptr ? share->glContext_.get() : nullptr);
  if (!gl) Debug::error("Failed to create OpenGLContext backend!");
  return gl;
}

ImageContext* OpenGLContext::createForWorker(ImageContext* share) {
  // A null share is accepted and gives a context that shares with nobody. Another kind of context
  // raises, which also makes the static_cast below valid.
  if (share != nullptr && dynamic_cast<OpenGLContext*>(share) == nullptr) {
    Debug::error("An OpenGLContext shares GL objects only with another OpenGLContext");
  }
  return create(static_cast<OpenGLContext*>(share)).release();
}

std::unique_ptr<OpenGLContext> OpenGLContext::createFromContext(std::unique_ptr<Context> glContext) {
  if (!glContext) {
    Debug::error("Failed to create OpenGLContext backend!");
  }
  // The constructor is protected, so std::make_unique could not call it.
  return std::unique_ptr<OpenGLContext>(new OpenGLContext(std::move(glContext)));
}

// The thread that runs this constructor becomes the owner: disposeOf and releaseOnOwnerThread
// compare against it to decide whether GL objects may be deleted at once. The GL context is taken
// over first because the maps and renderer made in the body need it.
OpenGLContext::OpenGLContext(std::unique_ptr<Context> glContext)
    : glContext_(std::move(glContext)),
      recycleQueue_(kRecycleCapacity, [this](OpenGLImage*& image) { disposeOf(image); }),
      owner_(std::this_thread::get_id()) {
  packFourMap_ = OpenGLMap::create(ContextShaders::packVertex, ContextShaders::packFourFragment, this);
  packTwoMap_ = OpenGLMap::create(ContextShaders::packVertex, ContextShaders::packTwoFragment, this);
  paddedPackTwoMap_ = OpenGLMap::create(ContextShaders::packVertex, ContextShaders::paddedPackTwoFragment, this);
  lineMap_ = OpenGLMap::create(ContextShaders::lineVertex, ContextShaders::colorFragment, this);
  pointMap_ = OpenGLMap::create(ContextShaders::pointVertex, ContextShaders::colorFragment, this);
  copyMap_ = OpenGLQuadMap::create(ContextShaders::copyFragment, this);
  monochromeToGreyMap_ = OpenGLQuadMap::create(ContextShaders::monochromeToGreyFragment, this);
  yuvToRgbaMap_ = OpenGLQuadMap::create(ContextShaders::yuvToRgbaFragment, this);
  rgbaToYuvaMap_ = OpenGLQuadMap::create(ContextShaders::rgbaToYuvaFragment, this);
  rgbaToUvMap_ = OpenGLQuadMap::create(ContextShaders::rgbaToUvFragment, this);
  renderer_ = glContext_->createRenderer();
  // The packing passes read row 0 of the image into framebuffer row 0, the row that
  // glReadPixels returns first.
  const FloatTransform3D flipY = FloatTransform3D::createScaling(1.0f, -1.0f, 1.0f);
  // Set once here; packToRgba sets the other parameters for each draw and leaves the transform
  // alone.
  for (OpenGLMap* map : {packFourMap_.get(), packTwoMap_.get(), paddedPackTwoMap_.get()}) {
    map->setParameter("transform", flipY);
  }
}

OpenGLContext::~OpenGLContext() {
  // Goes before the queue is cleared, since dropping these references can put images into it.
  dropWrites();
  if (fontAtlasImage_) {
    // Without this the reset would queue the atlas instead of deleting it.
    static_cast<OpenGLImage&>(*fontAtlasImage_).setRecyclable(false);
    fontAtlasImage_.reset();
  }
  // The maps go first: images they still hold return to the queue cleared below.
  packFourMap_.reset();
  packTwoMap_.reset();
  paddedPackTwoMap_.reset();
  lineMap_.reset();
  pointMap_.reset();
  copyMap_.reset();
  monochromeToGreyMap_.reset();
  yuvToRgbaMap_.reset();
  rgbaToYuvaMap_.reset();
  rgbaToUvMap_.reset();
  renderer_.reset();
  recycleQueue_.clear();
  // Comes last so that images and objects parked by other threads are deleted while glContext_, a
  // member destroyed after this body, still exists.
  deletePending();
}

// Clearing the recyclable flag first makes the final decrement delete the image instead of
// queueing it again. On a foreign thread that decrement is left to deletePending.
void OpenGLContext::disposeOf(OpenGLImage* image) {
  image->setRecyclable(false);
  if (std::this_thread::get_id() == owner_) {
    image->decrement();
    return;
  }
  std::lock_guard<std::mutex> lock(pendingMutex_);
  pending_.push_back(image);
  hasPending_.store(true);
}

void OpenGLContext::deletePending() {
  // The atomic flag lets the frequent callers skip the mutex when nothing is parked.
  if (!hasPending_.load()) return;
  std::vector<OpenGLImage*> images;
  std::vector<std::unique_ptr<PendingGlObject>> objects;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    images.swap(pending_);
    objects.swap(pendingObjects_);
    // Cleared under the same lock as the swaps, so an item parked just afterwards sets the flag
    // again and is not missed.
    hasPending_.store(false);
  }
  // Deletion happens outside the lock, so other threads can go on parking. The parked GL objects
  // go when the local vector is destroyed at the end of the method.
  for (OpenGLImage* image : images) image->decrement();
}

int32_t OpenGLContext::pendingReleaseCount() {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  return static_cast<int32_t>(pending_.size() + pendingObjects_.size());
}

// Parked deletions run first, freeing GL memory before more may be allocated.
template <typename Kind>
Ref<Image> OpenGLContext::createKind(IntVector2D size) {
  deletePending();
  if (Ref<Kind> image = takeRecycled<Kind>(size)) return image;
  return Ref<Image>::share(new Kind(this, size));
}

Ref<Image> OpenGLContext::createMonochrome(IntVector2D size) { return createKind<OpenGLMonochrome>(size); }
Ref<Image> OpenGLContext::createRgb(IntVector2D size) { return createKind<OpenGLRgb>(size); }
Ref<Image> OpenGLContext::createRgba(IntVector2D size) { return createKind<OpenGLRgba>(size); }
Ref<Image> OpenGLContext::createUv(IntVector2D size) { return createKind<OpenGLUv>(size); }

// An empty result means "not this kind", which lets createImage try the next one. The recycled
// image has exactly the raster's size, so its upload passes the size check.
template <typename Kind>
Ref<Image> OpenGLContext::imageFromRaster(Image* image) {
  auto* raster = dynamic_cast<typename Kind::RasterKind*>(image);
  if (raster == nullptr) return {};
  if (Ref<Kind> recycled = takeRecycled<Kind>(raster->size())) {
    recycled->upload(raster);
    return recycled;
  }
  return Ref<Image>::share(new Kind(this, *raster));
}

// Tries one packed kind after another and takes the first match; a new packed kind needs its own
// line here. Two-plane rasters are split, and each plane comes back through this method.
Ref<Image> OpenGLContext::createImage(Image* image) {
  deletePending();
  if (Ref<Image> made = imageFromRaster<OpenGLMonochrome>(image)) return made;
  if (Ref<Image> made = imageFromRaster<OpenGLRgb>(image)) return made;
  if (Ref<Image> made = imageFromRaster<OpenGLRgba>(image)) return made;
  if (Ref<Image> made = imageFromRaster<OpenGLUv>(image)) return made;
  if (dynamic_cast<RasterYuv420Semiplanar*>(image) != nullptr) {
    return createYuv420SemiplanarFrom(image);
  }
  Debug::error("Unknown input format in OpenGLContext createImage");
}

std::unique_ptr<Promise> OpenGLContext::fence() {
  deletePending();
  // Publishing comes before the fence so that GL commands it issues are covered by that fence as
  // well.
  publishWrites();
  return issueFence(*glContext_);
}

// An image drawn into several times is listed once and so published once per round. The reference
// taken here keeps it out of the recycle queue, where it could be reused before its write is
// published.
void OpenGLContext::markWritten(OpenGLImage* image) {
  std::lock_guard<std::mutex> lock(writtenMutex_);
  for (const Ref<OpenGLImage>& held : written_) {
    if (held.get() == image) return;
  }
  written_.push_back(Ref<OpenGLImage>::share(image));
}

// The list is swapped out so that publishWrite runs without the mutex held; an image marked
// meanwhile waits for the next round.
void OpenGLContext::publishWrites() {
  std::vector<Ref<OpenGLImage>> written;
  {
    std::lock_guard<std::mutex> lock(writtenMutex_);
    written.swap(written_);
  }
  for (const Ref<OpenGLImage>& image : written) image->publishWrite();
}

void OpenGLContext::dropWrites() {
  std::vector<Ref<OpenGLImage>> written;
  {
    // The inner scope ends the lock before the references are dropped, because a last release runs
    // the image's recycling code.
    std::lock_guard<std::mutex> lock(writtenMutex_);
    written.swap(written_);
  }
}

void OpenGLContext::swapBuffers() { glContext_->swapBuffers(); }

std::unique_ptr<Promise> OpenGLContext::toRasterInto(GpuImage* image, RasterImage* raster) {
  deletePending();
  auto* bufferImage = dynamic_cast<GraphicBufferYuv420Semiplanar*>(raster);
  if (bufferImage == nullptr) {
    return GpuContext::toRasterInto(image, raster);
  }
  // The host's pixels are written only while the buffer is locked for writing.
  GraphicBuffer* buffer = bufferImage->graphicBuffer();
  // The base read-back is complete when it returns, so the buffer can be unlocked straight after
  // it. The catch block unlocks on failure too, then passes the exception on.
  buffer->lock(kGraphicBufferUsageWrite);
  try {
    GpuContext::toRasterInto(image, raster);
  } catch (...) {
    buffer->unlock();
    throw;
  }
  buffer->unlock();
  return CompletedPromise::create();
}

std::unique_ptr<Future<Ref<RasterImage>>> OpenGLContext::toRasterAsync(GpuImage* image) {
  return std::make_unique<CompletedImageFuture>(toRaster(image));
}

// The count is reset before the image enters the queue, since the add may hand it, or an older
// image, to disposeOf, whose decrement has to be the last one.
void OpenGLContext::recycle(OpenGLImage* image) {
  image->resetReferences();
  recycleQueue_.add(image);
}

// The image's class picks the pass. Padding matters only for UV images; a monochrome image ignores
// it.
void OpenGLContext::packToRgba(OpenGLImage* image, OpenGLImage* target, IntBox2D viewport, int32_t padding) {
  OpenGLMap* map = nullptr;
  if (dynamic_cast<OpenGLMonochrome*>(image) != nullptr) {
    map = packFourMap_.get();
  } else if (dynamic_cast<OpenGLUv*>(image) != nullptr && padding != 0) {
    map = paddedPackTwoMap_.get();
    // Padding in bytes becomes a fraction of the target's row, which has four bytes per pixel: 8
    // bytes in a target 64 pixels wide give 8 / 256 = 0.03125, or 2 pixels.
    map->setParameter("paddingOffset",
                      static_cast<float>(padding) / (4.0f * static_cast<float>(target->width())));
    map->setParameter("viewportSize", IntVector2D{viewport.size.x, viewport.size.y});
  } else if (dynamic_cast<OpenGLUv*>(image) != nullptr) {
    map = packTwoMap_.get();
  } else {
    Debug::error("invalid type of GpuImage in packToRgba");
  }
  map->setParameter("texture0", image);
  // The maps are shared by all packing draws, so the origin is set anew each time.
  map->setParameter("viewportOrigin", IntVector2D{viewport.leftTop.x, viewport.leftTop.y});
  DrawState::create(target).setViewport(viewport).setMap(map).draw();
  // Held only for the draw: the image may go back to the queue now.
  map->clearParameter("texture0");
}

Map* OpenGLContext::mapFor(Image*, Image*) { return copyMap_.get(); }

Map* OpenGLContext::colorMap() { return lineMap_.get(); }

// The member reference keeps the atlas out of the recycle queue for the life of the context.
Image* OpenGLContext::fontAtlasImage() {
  if (!fontAtlasImage_) {
    fontAtlasImage_ = createImage(rasterFontAtlas());
  }
  return fontAtlasImage_.get();
}

}  // namespace stelmar
