/*
 * Moves two-plane YUV images between host graphic buffers and GL textures by treating the buffer's
 * memory as one RGBA image, four bytes to a pixel. Shader passes unpack such a view into luma and
 * chroma textures, or pack the textures back into it. Released views are parked with a key
 * describing their buffer, so that the next use of the same buffer can take them up again; a
 * generation number retires them when the host invalidates its buffers. Asynchronous read-back
 * packs into buffers of the context's own, which are queued apart from the views, and recycling
 * tells the two apart by whether a key is on record.
 */
#include "gpu/OpenGLGraphicBufferContext.h"

#include <climits>

#include "base/ByteBuffer.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "draw/DrawState.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/ContextShaders.h"
#include "gpu/GraphicBufferShaders.h"

namespace stelmar {

// Describes the raster as rows of RGBA pixels. A stride of 640 bytes, a chroma offset of 307200
// and a height of 480 give a width of 160, chroma from row 480 on and 240 chroma rows.
OpenGLGraphicBufferContext::ViewLayout OpenGLGraphicBufferContext::layoutOf(
    const GraphicBufferYuv420Semiplanar& raster) {
  const int32_t stride = raster.luma()->stride();
  // Zero is a multiple of 4 too, so the lower bound is what catches a stride of 0, by which the
  // code below divides.
  if (stride < 4 || stride % 4 != 0) {
    Debug::error(stelmar::format("OpenGLGraphicBufferContext: stride %d is no multiple of 4 bytes", stride));
  }
  // The passes find chroma by its row alone, so it has to start at the left edge of one.
  if (raster.chromaOffset() % stride != 0) {
    Debug::error(stelmar::format("OpenGLGraphicBufferContext: chroma offset %d is no whole number of rows of %d bytes",
                                 raster.chromaOffset(), stride));
  }
  ViewLayout layout;
  layout.width = stride / 4;
  layout.chromaRow = raster.chromaOffset() / stride;
  // The chroma plane of an odd height has one row more than half of it.
  layout.chromaRows = RasterYuv420Semiplanar::chromaSize(raster.width(), raster.height()).y;
  return layout;
}

std::unique_ptr<OpenGLGraphicBufferContext> OpenGLGraphicBufferContext::create(const OpenGLContext* share) {
  std::unique_ptr<Context> gl = createGlContext(share);
  return std::unique_ptr<OpenGLGraphicBufferContext>(new OpenGLGraphicBufferContext(std::move(gl)));
}

// The two queues dispose differently: a view must also lose its key in views_, while a read-back
// buffer has none.
OpenGLGraphicBufferContext::OpenGLGraphicBufferContext(std::unique_ptr<Context> glContext)
    : OpenGLContext(std::move(glContext)),
      bin_(kBinCapacity, [this](EGLRgba*& view) { disposeView(view); }),
      readBacks_(kReadBackCapacity, [this](EGLRgba*& buffer) { disposeOf(buffer); }) {
  unpackOneMap_ = OpenGLMap::create(ContextShaders::packVertex, GraphicBufferShaders::unpackOneFragment, this);
  unpackTwoMap_ = OpenGLMap::create(ContextShaders::packVertex, GraphicBufferShaders::unpackTwoFragment, this);
  // As the packing passes: view row r lands in framebuffer row r.
  const FloatTransform3D flipY = FloatTransform3D::createScaling(1.0f, -1.0f, 1.0f);
  // Set once, as it stays the same for each pass; unpack changes only the texture and the row
  // parameters.
  unpackOneMap_->setParameter("transform", flipY);
  unpackTwoMap_->setParameter("transform", flipY);
}

// The queues are emptied here, while views_ and its mutex still exist, because disposing of a view
// uses both. deletePending comes last to carry out deletions the earlier steps have queued.
OpenGLGraphicBufferContext::~OpenGLGraphicBufferContext() {
  dropWrites();
  bin_.clear();
  readBacks_.clear();
  unpackOneMap_.reset();
  unpackTwoMap_.reset();
  deletePending();
}

// The generation is read at the time of the call, so a key made before invalidateBuffers can be
// told from a later one.
OpenGLGraphicBufferContext::ViewKey OpenGLGraphicBufferContext::keyOf(const GraphicBufferYuv420Semiplanar& raster) const {
  const GraphicBuffer* buffer = raster.graphicBuffer();
  return ViewKey{buffer->identity(), buffer->nativeBuffer(), raster.size(), raster.luma()->stride(),
                 raster.chromaOffset(), buffer->format(), generation_.load()};
}

// The key goes before the image does. views_ is keyed by address, and a new image at a reused
// address would otherwise be mistaken for this view. The lock ends before disposeOf is called.
void OpenGLGraphicBufferContext::disposeView(EGLRgba* view) {
  {
    std::lock_guard<std::mutex> lock(viewsMutex_);
    views_.erase(view);
  }
  disposeOf(view);
}

// Returns a parked view of the same buffer if there is one, otherwise a new one over the raster's
// buffer.
Ref<EGLRgba> OpenGLGraphicBufferContext::viewOf(GraphicBufferYuv420Semiplanar& raster) {
  deletePending();
  const ViewLayout layout = layoutOf(raster);
  const ViewKey key = keyOf(raster);
  EGLRgba* parked = bin_.takeWhere([this, &key](EGLRgba* const& candidate) {
    std::lock_guard<std::mutex> lock(viewsMutex_);
    const auto found = views_.find(candidate);
    return found != views_.end() && found->second.sameBuffer(key);
  });
  if (parked != nullptr) {
    // The native buffer is compared only after the view has left the bin, so one over replaced
    // memory can be disposed of here instead of staying parked.
    bool sameMemory = false;
    {
      std::lock_guard<std::mutex> lock(viewsMutex_);
      sameMemory = views_[parked].nativeBuffer == key.nativeBuffer;
    }
    if (sameMemory) {
      Ref<EGLRgba> view = Ref<EGLRgba>::share(parked);
      view->refresh();
      return view;
    }
    // The identity over other memory: the host reallocated without invalidating.
    disposeView(parked);
  }
  std::unique_ptr<GraphicBuffer> buffer(GraphicBuffer::allocateFrom(*raster.graphicBuffer(), layout.width,
                                                                    layout.rows(), layout.width,
                                                                    static_cast<int32_t>(GraphicBufferFormat::Rgba),
                                                                    kGraphicBufferUsageRender));
  Ref<EGLRgba> view = EGLRgba::create(buffer, this);
  // Without this entry recycle would take the view for a read-back buffer and queue it in
  // readBacks_.
  std::lock_guard<std::mutex> lock(viewsMutex_);
  views_[view.get()] = key;
  return view;
}

// Fills one plane from the view, starting at firstRow: 0 for luma, the chroma row for chroma.
// Single-channel planes take the first map and others the second. The draw state names no input,
// so the texture is set and cleared here.
void OpenGLGraphicBufferContext::unpack(EGLRgba& view, OpenGLImage& plane, int32_t firstRow) {
  OpenGLMap* map = dynamic_cast<OpenGLMonochrome*>(&plane) != nullptr ? unpackOneMap_.get() : unpackTwoMap_.get();
  map->setParameter("texture0", static_cast<Image*>(&view));
  map->setParameter("viewportOrigin", IntVector2D{0, 0});
  map->setParameter("firstRow", firstRow);
  DrawState::create(&plane).setViewport(IntBox2D::createFromValues(0, 0, plane.width(), plane.height())).setMap(map).draw();
  map->clearParameter("texture0");
}

// Images other than graphic buffer rasters go to the base class. For these, the planes are drawn
// into textures of their own, so the result does not refer to the host's memory, and the view is
// released on return.
Ref<Image> OpenGLGraphicBufferContext::createImage(Image* image) {
  auto* raster = dynamic_cast<GraphicBufferYuv420Semiplanar*>(image);
  if (raster == nullptr) return OpenGLContext::createImage(image);
  Ref<EGLRgba> view = viewOf(*raster);
  const ViewLayout layout = layoutOf(*raster);
  Ref<Image> luma = createMonochrome(raster->size());
  Ref<Image> chroma = createUv(RasterYuv420Semiplanar::chromaSize(raster->width(), raster->height()));
  unpack(*view, static_cast<OpenGLImage&>(*luma), 0);
  unpack(*view, static_cast<OpenGLImage&>(*chroma), layout.chromaRow);
  return createYuv420SemiplanarFromPlanes(luma.get(), chroma.get());
}

// Creates the view ahead of time, so that a later createImage or toRasterInto on the same buffer
// can find it parked. Other images are ignored.
void OpenGLGraphicBufferContext::preregister(Image* image) {
  auto* raster = dynamic_cast<GraphicBufferYuv420Semiplanar*>(image);
  // Released at once, the view parks in the bin.
  if (raster != nullptr) viewOf(*raster).reset();
}

void OpenGLGraphicBufferContext::invalidateBuffers() {
  // Raised before the bin is emptied: a view still in use and released later then shows an old
  // generation, and recycle disposes of it instead of parking it.
  generation_.fetch_add(1);
  bin_.clear();
  deletePending();
}

void OpenGLGraphicBufferContext::recycle(OpenGLImage* image) {
  auto* rgba = dynamic_cast<EGLRgba*>(image);
  if (rgba == nullptr) {
    OpenGLContext::recycle(image);
    return;
  }
  // The image is about to be queued, and viewOf or readBackBuffer may share it out again.
  rgba->resetReferences();
  bool isView = false;
  bool current = false;
  {
    // The lock covers the lookup only. Disposing of a view locks viewsMutex_ itself, and
    // std::mutex cannot be locked twice by one thread, so neither the bin nor disposeView may be
    // called inside this block.
    std::lock_guard<std::mutex> lock(viewsMutex_);
    const auto found = views_.find(rgba);
    isView = found != views_.end();
    current = isView && found->second.generation == generation_.load();
  }
  if (!isView) {
    readBacks_.add(rgba);
  } else if (current) {
    bin_.add(rgba);
  } else {
    disposeView(rgba);
  }
}

// Packs both planes straight into the host's buffer. Other kinds of image or raster go to the base
// class. The passes may still be running on return, so the pixels count as written only once the
// promise is fulfilled.
std::unique_ptr<Promise> OpenGLGraphicBufferContext::toRasterInto(GpuImage* image, RasterImage* raster) {
  auto* target = dynamic_cast<GraphicBufferYuv420Semiplanar*>(raster);
  auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(image);
  auto* luma = yuv == nullptr ? nullptr : dynamic_cast<OpenGLImage*>(yuv->luma());
  auto* chroma = yuv == nullptr ? nullptr : dynamic_cast<OpenGLImage*>(yuv->chroma());
  if (target == nullptr || luma == nullptr || chroma == nullptr) return OpenGLContext::toRasterInto(image, raster);
  if (image->width() != target->width() || image->height() != target->height()) {
    Debug::error(stelmar::format("OpenGLGraphicBufferContext: a %d x %d image does not fill a graphic buffer raster "
                                 "of %d x %d",
                                 image->width(), image->height(), target->width(), target->height()));
  }
  Ref<EGLRgba> view = viewOf(*target);
  const ViewLayout layout = layoutOf(*target);
  // Luma fills the raster's height and chroma starts at its own row. With a height of 1080 and
  // chroma at row 1088, the 8 rows between are left as they were.
  packToRgba(luma, view.get(), IntBox2D::createFromValues(0, 0, layout.width, target->height()));
  packToRgba(chroma, view.get(), IntBox2D::createFromValues(0, layout.chromaRow, layout.width, layout.chromaRows));
  return fence();
}

// Reuses a queued buffer only if its size matches exactly. These buffers get no key in views_,
// which is how recycle knows them.
Ref<EGLRgba> OpenGLGraphicBufferContext::readBackBuffer(IntVector2D size) {
  EGLRgba* queued = readBacks_.takeWhere([size](EGLRgba* const& candidate) {
    return candidate->width() == size.x && candidate->height() == size.y;
  });
  if (queued != nullptr) return Ref<EGLRgba>::share(queued);
  return EGLRgba::createAllocated(size.x, size.y, this);
}

namespace {

// A raster of the kind over the read-back buffer's memory, holding the buffer's image
// until the raster's pixels are released.
template <typename Raster>
Ref<RasterImage> rasterOver(Ref<EGLRgba> buffer, int32_t width, int32_t height) {
  GraphicBuffer& memory = *buffer->graphicBuffer();
  // The size is checked in 64 bits because the byte buffer takes it as an int32_t.
  const int64_t bytes = memory.byteSize();
  if (bytes > INT32_MAX) {
    Debug::error(stelmar::format("OpenGLGraphicBufferContext: a read-back buffer of %lld bytes exceeds the buffer limit",
                                 static_cast<long long>(bytes)));
  }
  // The lock serves to learn the address, and the raster goes on using it after the unlock.
  void* address = memory.lock(kGraphicBufferUsageRead);
  memory.unlock();
  if (address == nullptr) Debug::error("OpenGLGraphicBufferContext: the host's lock callback wrote no address");
  // Taken from the memory and not from the width, as rows may be padded.
  const auto stride = static_cast<int32_t>(memory.strideInBytes());
  // The callback owns the image. Releasing the pixels drops that reference, which lets the buffer
  // return to the queue through recycle.
  Ref<ByteBuffer> pixels = RecyclableByteBuffer::create(static_cast<uint8_t*>(address), static_cast<int32_t>(bytes),
                                                        [held = std::move(buffer)](RecyclableByteBuffer*) mutable {
                                                          held.reset();
                                                          return false;
                                                        });
  // Chroma follows directly after height rows of luma, which must agree with the row where
  // toRasterAsync packs it.
  if constexpr (std::is_same_v<Raster, RasterYuv420Semiplanar>) {
    return RasterYuv420Semiplanar::fromBuffer(std::move(pixels), width, height, stride, stride * height);
  } else {
    return Raster::fromBuffer(std::move(pixels), width, height, stride);
  }
}

}  // namespace

std::unique_ptr<Future<Ref<RasterImage>>> OpenGLGraphicBufferContext::toRasterAsync(GpuImage* image) {
  deletePending();
  const int32_t width = image->width();
  const int32_t height = image->height();
  if (width < 1 || height < 1) return OpenGLContext::toRasterAsync(image);
  // Bytes to RGBA pixels, rounded up: a luma row of 10 bytes takes 3 pixels. The 64-bit argument
  // leaves room for doubling a width.
  const auto quarter = [](int64_t bytes) { return static_cast<int32_t>((bytes + 3) / 4); };
  const auto whole = [](int32_t pixels, int32_t rows) { return IntBox2D::createFromValues(0, 0, pixels, rows); };
  Ref<RasterImage> raster;
  if (auto* mono = dynamic_cast<OpenGLMonochrome*>(image)) {
    Ref<EGLRgba> buffer = readBackBuffer(IntVector2D{quarter(width), height});
    packToRgba(mono, buffer.get(), whole(quarter(width), height));
    raster = rasterOver<RasterMonochrome>(std::move(buffer), width, height);
  } else if (auto* uv = dynamic_cast<OpenGLUv*>(image)) {
    Ref<EGLRgba> buffer = readBackBuffer(IntVector2D{quarter(int64_t{2} * width), height});
    packToRgba(uv, buffer.get(), whole(quarter(int64_t{2} * width), height));
    raster = rasterOver<RasterUv>(std::move(buffer), width, height);
  } else if (dynamic_cast<OpenGLRgba*>(image) != nullptr && dynamic_cast<EGLRgba*>(image) == nullptr) {
    // RGBA needs no packing and is drawn pixel for pixel. An image that is itself an EGLRgba goes
    // to the base class instead.
    Ref<EGLRgba> buffer = readBackBuffer(image->size());
    DrawState::create(buffer.get()).setInputImage(image).draw();
    raster = rasterOver<RasterRgba>(std::move(buffer), width, height);
  } else if (auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(image)) {
    auto* luma = dynamic_cast<OpenGLImage*>(yuv->luma());
    auto* chroma = dynamic_cast<OpenGLImage*>(yuv->chroma());
    if (luma == nullptr || chroma == nullptr) return OpenGLContext::toRasterAsync(image);
    // One stride for both planes that holds a chroma row of the raster.
    const int32_t pixels = quarter(int64_t{2} * RasterYuv420Semiplanar::chromaSize(width, height).x);
    // A 6 x 4 image has chroma rows of 3 pairs, 6 bytes, so the buffer is 2 pixels wide and 4 + 2
    // = 6 rows high, with chroma from row 4.
    const int32_t chromaRows = RasterYuv420Semiplanar::chromaSize(width, height).y;
    Ref<EGLRgba> buffer = readBackBuffer(IntVector2D{pixels, height + chromaRows});
    packToRgba(luma, buffer.get(), whole(pixels, height));
    packToRgba(chroma, buffer.get(), IntBox2D::createFromValues(0, height, pixels, chromaRows));
    raster = rasterOver<RasterYuv420Semiplanar>(std::move(buffer), width, height);
  } else {
    return OpenGLContext::toRasterAsync(image);
  }
  // The raster already exists while the passes may still be writing to it, so it is paired with a
  // fence issued after them.
  return std::make_unique<FencedImageFuture>(std::move(raster), fence());
}

// The mode is passed on as a plain number, so the enum's values must match what GraphicBuffer
// expects.
int32_t OpenGLGraphicBufferContext::nearestSupported(int32_t value, NearestMode mode) {
  return GraphicBuffer::nearestSupported(value, static_cast<int32_t>(mode));
}

bool OpenGLGraphicBufferContext::isSupported(int32_t value) { return GraphicBuffer::isSupported(value); }

}  // namespace stelmar
