/*
 * Lets the GPU sample and draw into host YUV graphic buffers directly, through views that are
 * reused from a bin. createImage finds a parked view of the raster's buffer or makes one, then
 * attaches the raster to it. Drawing runs one pass per target plane and marks the view as written;
 * fence() publishes the marked writes before it sets the fence. A released view comes back through
 * recycle, which parks it, or disposes of it if invalidateBuffers has raised the generation since
 * the view was made. The contexts derived from the shared base differ in how they choose the
 * platform and in the maps they add.
 */
#include "gpu/OpenGLYuvOptimizedContext.h"

#include <algorithm>
#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/Color.h"
#include "draw/DrawState.h"
#include "draw/Pen.h"
#include "draw/RasterMonochrome.h"
#include "gpu/ContextShaders.h"
#include "gpu/YuvOptimizedShaders.h"
#include "gpu/opengl/FenceFuture.h"

namespace stelmar {

// ---------------------------------------------------------------------------------------
// EGLYuv

EGLYuv::EGLYuv(YuvBufferContext* context, std::unique_ptr<HostBufferImage> image, const Key& key, uint64_t generation,
               void* nativeBuffer)
    : OpenGLImage(context, std::move(image), 3, key.imageSize.x, key.imageSize.y),
      key_(key),
      generation_(generation),
      nativeBuffer_(nativeBuffer) {}

// The raster's size is part of the key beside the buffer's own size. The generation and the native
// buffer are left out, and createImage checks them separately.
EGLYuv::Key EGLYuv::keyOf(const GraphicBufferYuv420Semiplanar& raster) {
  const GraphicBuffer* buffer = raster.graphicBuffer();
  return Key{buffer->identity(), buffer->size(), buffer->format(), raster.size()};
}

// Raises when the platform gives no view. The generation and native buffer are recorded now, so
// that later lookups can tell whether the view is out of date.
Ref<EGLYuv> EGLYuv::create(GraphicBufferYuv420Semiplanar& raster, YuvBufferContext* context) {
  std::unique_ptr<HostBufferImage> image = YuvPlatform::createImage(context->platform(), raster, context->glContext());
  if (!image) Debug::error("EGLYuv: no GPU view of the graphic buffer");
  return Ref<EGLYuv>::share(new EGLYuv(context, std::move(image), keyOf(raster), context->generation(),
                                       raster.graphicBuffer()->nativeBuffer()));
}

YuvBufferContext* EGLYuv::yuvContext() const { return static_cast<YuvBufferContext*>(openGLContext()); }

// The reference is kept because publishWrite needs the raster later. The refresh runs on every
// attach, for a view from the bin as well as for a new one.
void EGLYuv::attach(Ref<GraphicBufferYuv420Semiplanar> raster) {
  raster_ = std::move(raster);
  if (raster_) hostImage().refresh(*raster_);
}

// Calls draw once per target plane, then marks the image as written so that the next fence
// publishes it. With a single target plane the viewport is used unchanged. With two, a 5 x 3
// viewport at (4, 2) becomes a 3 x 2 chroma viewport at (2, 1).
template <typename Draw>
void EGLYuv::forEachPlane(IntBox2D viewport, Draw&& draw) {
  const int32_t planes = yuvContext()->rendering().targetPlanes();
  for (int32_t plane = 0; plane < planes; ++plane) {
    // The chroma plane holds one pair per 2 x 2 luma pixels, rounded up.
    const IntBox2D planeViewport =
        plane == 0 ? viewport
                   : IntBox2D::createFromValues(viewport.leftTop.x / 2, viewport.leftTop.y / 2,
                                                (viewport.size.x + 1) / 2, (viewport.size.y + 1) / 2);
    draw(plane, planes, hostImage().framebuffer(plane), planeViewport);
  }
  yuvContext()->markWritten(this);
}

void EGLYuv::draw(const DrawState& state) {
  YuvBufferContext* context = yuvContext();
  context->deletePending();
  // Blending is turned off whatever the state asks for, so each pass replaces the pixels it
  // covers.
  const DrawState unblended = state.setBlendMode(BlendMode::None);
  Map* map = unblended.map() != nullptr ? unblended.map() : context->mapFor(unblended.inputImage(), this);
  forEachPlane(unblended.getLocalViewport(),
               [&](int32_t plane, int32_t planes, FramebufferObjectBase& target, IntBox2D viewport) {
                 if (planes > 1) map->setParameter(YuvRendering::kPlaneUniform, plane);
                 drawPass(unblended, map, target, viewport);
               });
  // The map may be shared with other draws, so the plane index must not stay on it after the last
  // pass.
  map->clearParameter(YuvRendering::kPlaneUniform);
}

void EGLYuv::fill(ColorRgba color) {
  yuvContext()->deletePending();
  forEachPlane(IntBox2D::createFromValues(0, 0, width(), height()),
               [&](int32_t plane, int32_t, FramebufferObjectBase& target, IntBox2D) {
                 target.bind();
                 // The channels are written as given, without conversion. The chroma plane takes
                 // the second and third: (50, 100, 150) puts 100 and 150 into its two channels.
                 target.setClearColor(plane == 0 ? color : ColorRgba(color.g, color.b, 0, 255));
                 target.clear();
                 target.unbind();
               });
}

void EGLYuv::drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  YuvBufferContext* context = yuvContext();
  context->deletePending();
  const ColorYuv yuv = pen.color().toColorYuv();
  // Scales the output of transform() to clip space and turns y over: in an image 200 pixels wide,
  // x = 100 becomes 1.0.
  const FloatTransform3D clip =
      FloatTransform3D::createScaling(2.0f / static_cast<float>(width()), -2.0f / static_cast<float>(height()), 0.0f) *
      transform();
  Map* map = context->colorMap();
  forEachPlane(IntBox2D::createFromValues(0, 0, width(), height()),
               [&](int32_t plane, int32_t planes, FramebufferObjectBase& target, IntBox2D viewport) {
                 target.bind();
                 context->glContext().setViewport(viewport);
                 context->glContext().disableBlend();
                 if (planes > 1) map->setParameter(YuvRendering::kPlaneUniform, plane);
                 // The chroma plane has half the resolution, so the line is halved and widened by
                 // half a pixel: 4 becomes 2.5, and 1 stays 1.
                 const float width = plane == 0 ? pen.width() : 0.5f * pen.width() + 0.5f;
                 context->drawLines(points, clip, Pen(ColorRgba(yuv.y, yuv.u, yuv.v, 255), width));
                 target.unbind();
               });
  map->clearParameter(YuvRendering::kPlaneUniform);
}

void EGLYuv::drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  YuvBufferContext* context = yuvContext();
  context->deletePending();
  const ColorRgba c = pen.color();
  const FloatTransform3D clip =
      FloatTransform3D::createScaling(2.0f / static_cast<float>(width()), -2.0f / static_cast<float>(height()), 0.0f) *
      transform();
  forEachPlane(IntBox2D::createFromValues(0, 0, width(), height()),
               [&](int32_t plane, int32_t, FramebufferObjectBase& target, IntBox2D viewport) {
                 target.bind();
                 context->glContext().setViewport(viewport);
                 context->glContext().disableBlend();
                 // No plane uniform is set here; the pen itself carries the values of the plane
                 // being drawn.
                 const ColorRgba color = plane == 0 ? c : ColorRgba(c.g, c.b, 0, 255);
                 context->drawPoints(points, clip, Pen(color, plane == 0 ? pen.width() : 0.5f * pen.width() + 0.5f));
                 target.unbind();
               });
}

Ref<RasterImage> EGLYuv::toRasterDefault() { Debug::error("toRasterDefault unimplemented for EGLYuv"); }

void EGLYuv::toRasterDefault(RasterImage*) { Debug::error("toRasterDefault~target unimplemented for EGLYuv"); }

void EGLYuv::publishWrite() {
  if (raster_) hostImage().writeBack(*raster_);
}

// A two-plane view fills two samplers, the second under the name with the chroma suffix. Starting
// at unit 2, luma takes 2, chroma takes 3 and the counter is left at 4.
void EGLYuv::bindAsSampler(ShaderProgramBase& program, const std::string& name, int32_t* unit) {
  HostBufferImage& image = hostImage();
  if (image.planeCount() == 1) {
    OpenGLImage::bindAsSampler(program, name, unit);
    return;
  }
  image.plane(0).bind(*unit);
  program.setUniform(name.c_str(), *unit);
  ++*unit;
  image.plane(1).bind(*unit);
  program.setUniform((name + YuvRendering::kChromaSuffix).c_str(), *unit);
  ++*unit;
}

// ---------------------------------------------------------------------------------------
// YuvBufferContext

YuvBufferContext::YuvBufferContext(std::unique_ptr<Context> glContext, YuvPlatform::Kind platform)
    : OpenGLContext(std::move(glContext)),
      platform_(platform),
      rendering_(YuvPlatform::rendering(platform)),
      bin_(kBinCapacity, [this](EGLYuv*& image) { disposeOf(image); }) {
  yuvCopyMap_ = OpenGLQuadMap::create(fragment(YuvOptimizedShaders::yuvCopyFragment).c_str(), this);
  yuvToLumaMap_ = OpenGLMap::create(YuvOptimizedShaders::flipYVertex,
                                    fragment(YuvOptimizedShaders::yuvToLumaFragment).c_str(), this);
  yuvToChromaMap_ = OpenGLMap::create(YuvOptimizedShaders::flipYVertex,
                                      fragment(YuvOptimizedShaders::yuvToChromaFragment).c_str(), this);
  planesToYuvMap_ = OpenGLQuadMap::create(fragment(YuvOptimizedShaders::planesToYuvFragment).c_str(), this);
}

// Parked views and maps must go while the context still exists, because they give their GL objects
// back to it. deletePending comes last to carry out deletions that the earlier steps have queued.
YuvBufferContext::~YuvBufferContext() {
  dropWrites();
  bin_.clear();
  yuvCopyMap_.reset();
  yuvToLumaMap_.reset();
  yuvToChromaMap_.reset();
  planesToYuvMap_.reset();
  deletePending();
}

Ref<Image> YuvBufferContext::createImage(Image* image) {
  auto* raster = dynamic_cast<GraphicBufferYuv420Semiplanar*>(image);
  if (raster == nullptr) return OpenGLContext::createImage(image);
  deletePending();
  const EGLYuv::Key key = EGLYuv::keyOf(*raster);
  const uint64_t generation = generation_.load();
  // The view is taken out of the bin, so it cannot be handed out a second time while in use.
  EGLYuv* parked = bin_.takeWhere(
      [&key, generation](EGLYuv* const& candidate) { return candidate->key() == key && candidate->generation() == generation; });
  Ref<EGLYuv> found;
  if (parked != nullptr) {
    // The same identity over another native buffer: the host reallocated without
    // invalidating, and the parked view shows memory that is no longer this buffer's.
    if (parked->nativeBuffer() != raster->graphicBuffer()->nativeBuffer()) {
      dispose(parked);
    } else {
      found = Ref<EGLYuv>::share(parked);
    }
  }
  if (!found) found = EGLYuv::create(*raster, this);
  found->attach(Ref<GraphicBufferYuv420Semiplanar>::share(raster));
  return found;
}

void YuvBufferContext::preregister(Image* image) {
  if (dynamic_cast<GraphicBufferYuv420Semiplanar*>(image) == nullptr) return;
  // Released at once, the image parks in the bin.
  createImage(image).reset();
}

// If the generation goes from 4 to 5, a view made under 4 no longer matches in createImage and is
// disposed of in recycle.
void YuvBufferContext::invalidateBuffers() {
  // Images still in use belong to the old buffers: they are dropped when released.
  generation_.fetch_add(1);
  bin_.clear();
  deletePending();
}

// For views that are not parked. The bin's own callback calls disposeOf alone, since recycle
// detaches a view before parking it.
void YuvBufferContext::dispose(EGLYuv* image) {
  image->detach();
  disposeOf(image);
}

void YuvBufferContext::recycle(OpenGLImage* image) {
  auto* yuv = dynamic_cast<EGLYuv*>(image);
  if (yuv == nullptr) {
    OpenGLContext::recycle(image);
    return;
  }
  // The count is reset because createImage will share a parked view again as if it were new.
  yuv->resetReferences();
  if (yuv->generation() != generation_.load()) {
    dispose(yuv);
    return;
  }
  yuv->detach();
  bin_.add(yuv);
  if (bin_.isFull()) Debug::print("EGLImage recycle bin is full!", 3);
}

std::unique_ptr<Promise> YuvBufferContext::fence() {
  deletePending();
  // Write-backs are issued before the sync, since a GL fence covers only the commands that precede
  // it.
  publishWrites();
  // The host polls the result's descriptor, so the fence is a native one even where
  // the device has none: the portable native fence stands in.
  auto fence = std::make_unique<NativeFenceFuture>(glContext());
  fence->sync();
  return fence;
}

// A null source or target fails each cast, so a draw without an input image ends at the plain copy
// map.
Map* YuvBufferContext::mapFor(Image* source, Image* target) {
  const bool toYuv = dynamic_cast<EGLYuv*>(target) != nullptr;
  const bool fromYuv = dynamic_cast<EGLYuv*>(source) != nullptr;
  if (fromYuv && toYuv) return yuvCopyMap_.get();
  if (toYuv && dynamic_cast<GpuYuv420Semiplanar*>(source) != nullptr) return planesToYuvMap_.get();
  if (fromYuv && dynamic_cast<OpenGLMonochrome*>(target) != nullptr) return yuvToLumaMap_.get();
  if (fromYuv && dynamic_cast<OpenGLUv*>(target) != nullptr) return yuvToChromaMap_.get();
  return &copyMap();
}

void YuvBufferContext::drawLuma(EGLYuv* source, OpenGLImage* target) {
  yuvToLumaMap_->setParameter("texture0", static_cast<Image*>(source));
  DrawState::create(target).setMap(yuvToLumaMap_.get()).draw();
  // Cleared so that the shared map does not keep pointing at the source after the draw.
  yuvToLumaMap_->clearParameter("texture0");
}

// ---------------------------------------------------------------------------------------
// OpenGLYuvOptimizedContext

std::unique_ptr<OpenGLYuvOptimizedContext> OpenGLYuvOptimizedContext::create(const OpenGLContext* share) {
  std::unique_ptr<Context> gl = createGlContext(share);
  // The platform is queried from the live context before that context is moved into the new
  // object.
  const YuvPlatform::Kind platform = YuvPlatform::choose(YuvPlatform::query(*gl));
  return std::unique_ptr<OpenGLYuvOptimizedContext>(new OpenGLYuvOptimizedContext(std::move(gl), platform));
}

// A null share is accepted and gives a context that shares nothing. The caller owns the returned
// pointer.
ImageContext* OpenGLYuvOptimizedContext::createForWorker(ImageContext* share) {
  if (share != nullptr && dynamic_cast<OpenGLContext*>(share) == nullptr) {
    Debug::error("An OpenGLContext shares GL objects only with another OpenGLContext");
  }
  return create(static_cast<OpenGLContext*>(share)).release();
}

OpenGLYuvOptimizedContext::OpenGLYuvOptimizedContext(std::unique_ptr<Context> glContext, YuvPlatform::Kind platform)
    : YuvBufferContext(std::move(glContext), platform) {
  monochromeToYuvMap_ = OpenGLQuadMap::create(fragment(YuvOptimizedShaders::monochromeToYuvFragment).c_str(), this);
  yuvColorMap_ =
      OpenGLMap::create(ContextShaders::lineVertex, fragment(YuvOptimizedShaders::yuvColorFragment).c_str(), this);
}

OpenGLYuvOptimizedContext::~OpenGLYuvOptimizedContext() {
  // Marked writes may hold images that the maps' release would otherwise outlive.
  dropWrites();
  // These maps are released here so that the base destructor's final deletePending still comes
  // after them.
  monochromeToYuvMap_.reset();
  yuvColorMap_.reset();
}

// Monochrome sources, on the GPU or in host memory, are caught first; the base would give them the
// plain copy map.
Map* OpenGLYuvOptimizedContext::mapFor(Image* source, Image* target) {
  if (dynamic_cast<EGLYuv*>(target) != nullptr &&
      (dynamic_cast<OpenGLMonochrome*>(source) != nullptr || dynamic_cast<RasterMonochrome*>(source) != nullptr)) {
    return monochromeToYuvMap_.get();
  }
  return YuvBufferContext::mapFor(source, target);
}

// ---------------------------------------------------------------------------------------
// OpenGLYuvTargetContext

std::unique_ptr<OpenGLYuvTargetContext> OpenGLYuvTargetContext::create(const OpenGLContext* share) {
  std::unique_ptr<Context> gl = createGlContext(share);
  const YuvPlatform::Kind platform = YuvPlatform::hostBufferKind(YuvPlatform::query(*gl));
  return std::unique_ptr<OpenGLYuvTargetContext>(new OpenGLYuvTargetContext(std::move(gl), platform));
}

}  // namespace stelmar
