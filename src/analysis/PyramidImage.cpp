/*
 * Builds luma pyramids and hands out their levels. The composite generator picks the luma by the
 * image's dynamic type, sending GPU images to the GPU path and the rest to the raster generator,
 * which resamples each level from the one before. The lazy generator only wraps the image; its
 * inner generator runs at the first getLevel, so an unsupported image format raises there and not
 * in generate.
 */
#include "analysis/PyramidImage.h"

#include "analysis/GpuPyramidImage.h"
#include "analysis/PyramidResample.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/GpuImage.h"
#include "gpu/OpenGLContext.h"
#include "gpu/OpenGLYuvOptimizedContext.h"

namespace stelmar {

Ref<Image> PyramidImage::resizeTo(IntVector2D) { Debug::error("resizeTo unimplemented for PyramidImage!"); }
Ref<Image> PyramidImage::create(IntVector2D) { Debug::error("create unimplemented for PyramidImage!"); }
Ref<Image> PyramidImage::copy() { Debug::error("copy unimplemented for PyramidImage!"); }
float PyramidImage::distance(Image*, IntBox2D) { Debug::error("distance unimplemented for PyramidImage!"); }

void PyramidImage::save(PyramidImage& pyramid, const std::string& prefix) {
  for (int32_t i = 0; i <= pyramid.topLevel(); ++i) pyramid.getLevel(i)->save(prefix + std::to_string(i) + ".png");
}

Ref<RasterPyramidImage> RasterPyramidImage::create(std::vector<Ref<RasterMonochrome>> levels) {
  if (levels.empty() || !levels.front()) Debug::error("RasterPyramidImage: no levels");
  return Ref<RasterPyramidImage>::share(new RasterPyramidImage(std::move(levels)));
}

// The base is initialised first, so front() and size() still see the full vector before it moves
// into levels_; four levels give a topLevel of 3.
RasterPyramidImage::RasterPyramidImage(std::vector<Ref<RasterMonochrome>> levels)
    : PyramidImage(levels.front()->size(), static_cast<int32_t>(levels.size()) - 1), levels_(std::move(levels)) {}

Ref<LazyPyramidImage> LazyPyramidImage::create(std::shared_ptr<PyramidGenerator> generator, Ref<Image> source,
                                               ImageContext* context) {
  if (!generator || !source) Debug::error("LazyPyramidImage: a generator and a source image are required");
  // Read ahead of the call below, whose arguments move the generator away in no fixed order.
  const int32_t top = generator->levels();
  return Ref<LazyPyramidImage>::share(new LazyPyramidImage(std::move(generator), std::move(source), context, top));
}

LazyPyramidImage::LazyPyramidImage(std::shared_ptr<PyramidGenerator> generator, Ref<Image> source,
                                   ImageContext* context, int32_t topLevel)
    : PyramidImage(source->size(), topLevel),
      generator_(std::move(generator)),
      source_(std::move(source)),
      context_(context) {}

Image* LazyPyramidImage::getLevel(int32_t i) {
  if (!pyramid_) {
    // The context is a bare pointer kept since create, so it must still be alive at the first
    // level request.
    pyramid_ = generator_->generate(source_.get(), context_);
    if (!pyramid_) Debug::error("LazyPyramidImage: the generator made no pyramid of the frame");
  }
  return pyramid_->getLevel(i);
}

PyramidGenerator::PyramidGenerator(int32_t width, int32_t height, int32_t levels)
    : width_(width), height_(height), levels_(levels) {
  if (levels < 1 || levels > 4) Debug::error("Invalid number of pyramidLevels in PyramidGenerator. Valid range is 1-4.");
  // Halving must leave at least one pixel a side: 4 levels need 16, which goes 16, 8, 4, 2, 1. The
  // level test above comes first and keeps the shift in range.
  if (width < (1 << levels) || height < (1 << levels)) {
    Debug::error(format("Invalid pyramid size %d x %d in PyramidGenerator for %d levels", width, height, levels));
  }
}

std::vector<IntVector2D> pyramidLevelSizes(IntVector2D size, int32_t levels) {
  std::vector<IntVector2D> sizes{size};
  // Gives levels + 1 entries: 90 x 45 with 2 levels yields 90 x 45, 45 x 22 and 22 x 11.
  for (int32_t k = 1; k <= levels; ++k) sizes.push_back(IntVector2D{sizes.back().x / 2, sizes.back().y / 2});
  return sizes;
}

namespace {

LumaLevel levelOf(const RasterMonochrome& raster) {
  return LumaLevel{raster.data(), raster.width(), raster.height(), raster.stride()};
}

LumaTarget targetOf(RasterMonochrome& raster) {
  return LumaTarget{raster.data(), raster.width(), raster.height(), raster.stride()};
}

}  // namespace

Ref<RasterPyramidImage> RasterPyramidGenerator::generateFrom(const RasterMonochrome& luma) const {
  // An empty source has no last pixel to clamp the resampling taps to.
  if (luma.width() < 1 || luma.height() < 1) Debug::error("RasterPyramidGenerator: the image is empty");
  std::vector<Ref<RasterMonochrome>> images;
  images.reserve(static_cast<size_t>(levels()) + 1);
  for (const IntVector2D size : pyramidLevelSizes(IntVector2D{width(), height()}, levels())) {
    Ref<RasterMonochrome> level = RasterMonochrome::create(size.x, size.y);
    // Only level 0 reads the given plane. A later level is a plain 2 x 2 mean when both sides of
    // the previous one are even; an odd side, such as 45 to 22, puts the whole level through the
    // weighted blend.
    const RasterMonochrome& from = images.empty() ? luma : *images.back();
    resampleLuma(levelOf(from), targetOf(*level));
    images.push_back(std::move(level));
  }
  return RasterPyramidImage::create(std::move(images));
}

Ref<PyramidImage> RasterPyramidGenerator::generate(Image* image, ImageContext*) {
  if (auto* mono = dynamic_cast<RasterMonochrome*>(image)) return generateFrom(*mono);
  if (auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(image)) return generateFrom(*yuv->luma());
  return nullptr;
}

Ref<PyramidImage> CompositePyramidGenerator::generate(Image* image, ImageContext* context) {
  GpuImage* luma = nullptr;
  // The luma of a host YUV buffer, drawn out for the resizes and let go after level 0.
  Ref<Image> drawnLuma;
  if (auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(image)) {
    luma = yuv->luma();
  } else if (auto* mono = dynamic_cast<OpenGLMonochrome*>(image)) {
    luma = mono;
  } else if (auto* buffer = dynamic_cast<EGLYuv*>(image)) {
    auto* yuvContext = dynamic_cast<OpenGLYuvOptimizedContext*>(context);
    if (yuvContext == nullptr) Debug::error("Invalid input format in CompositePyramidGenerator!");
    // drawnLuma must stay in scope until generateGpuPyramid returns, since luma only borrows the
    // image it holds.
    drawnLuma = yuvContext->createMonochrome(buffer->size());
    auto* target = dynamic_cast<OpenGLImage*>(drawnLuma.get());
    if (target == nullptr) Debug::error("Invalid input format in CompositePyramidGenerator!");
    yuvContext->drawLuma(buffer, target);
    luma = target;
  }
  if (luma != nullptr) return generateGpuPyramid(*luma, IntVector2D{width(), height()}, levels());
  // A null image ends here too: every cast gives null, the raster generator returns none and the
  // error below is raised.
  if (Ref<PyramidImage> pyramid = raster_.generate(image, context)) return pyramid;
  Debug::error("Invalid input format in CompositePyramidGenerator!");
}

// The base reads inner before it is moved into inner_. A null inner passes 0 levels, which the
// base constructor rejects.
LazyPyramidGenerator::LazyPyramidGenerator(std::shared_ptr<PyramidGenerator> inner)
    : PyramidGenerator(inner ? inner->width() : 0, inner ? inner->height() : 0, inner ? inner->levels() : 0),
      inner_(std::move(inner)) {}

Ref<PyramidImage> LazyPyramidGenerator::generate(Image* image, ImageContext* context) {
  return LazyPyramidImage::create(inner_, Ref<Image>::share(image), context);
}

}  // namespace stelmar
