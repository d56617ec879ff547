/*
 * Makes the images of the CPU family and holds two helpers that contexts of other families can use
 * too. The calls given a size forward it to the matching raster class, while those given images
 * check them before copying or combining them.
 */
#include "draw/ImageContext.h"

#include <cstdlib>

#include "base/Debug.h"
#include "draw/FontAtlas.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {

RasterMonochrome* ImageContext::rasterFontAtlas() {
  // Concurrent first callers wait here until the atlas is built; if building throws, the flag
  // stays unset and the next call tries again.
  std::call_once(fontAtlasOnce_, [this] { fontAtlas_ = RasterMonochrome::fromAsciiArt(contextAtlasText()); });
  return fontAtlas_.get();
}

int32_t ImageContext::nearestInList(const std::vector<int32_t>& supported, int32_t value, NearestMode mode) {
  if (supported.empty()) return value;
  // In an ascending list this start is the fallback when no entry is on the allowed side: {16, 32,
  // 64} with NotBelow 100 gives 64.
  int32_t choice = mode == NearestMode::NotBelow ? supported.back() : supported.front();
  // Widened to 64 bits because the difference of two int32_t values can overflow.
  const auto gap = [value](int32_t v) { return std::llabs(static_cast<int64_t>(v) - value); };
  for (int32_t candidate : supported) {
    const bool allowed = mode == NearestMode::Nearest || (mode == NearestMode::NotAbove && candidate <= value) ||
                         (mode == NearestMode::NotBelow && candidate >= value);
    // Strictly closer, so a tie keeps the earlier choice: Nearest 24 in {16, 32} stays at 16.
    if (allowed && gap(candidate) < gap(choice)) choice = candidate;
  }
  return choice;
}

namespace {

Image* checkedImage(Image* image, const char* operation) {
  if (image == nullptr) {
    Debug::error(format("CpuContext: %s needs an image", operation));
  }
  return image;
}

}  // namespace

Ref<Image> CpuContext::createMonochrome(IntVector2D size) { return RasterMonochrome::create(size.x, size.y); }
Ref<Image> CpuContext::createRgb(IntVector2D size) { return RasterRgb::create(size.x, size.y); }
Ref<Image> CpuContext::createRgba(IntVector2D size) { return RasterRgba::create(size.x, size.y); }
Ref<Image> CpuContext::createUv(IntVector2D size) { return RasterUv::create(size.x, size.y); }

Ref<Image> CpuContext::createImage(Image* image) { return checkedImage(image, "createImage")->copy(); }

Ref<Image> CpuContext::createYuv420Semiplanar(IntVector2D size) {
  return RasterYuv420Semiplanar::create(size.x, size.y);
}

Ref<Image> CpuContext::createYuv420SemiplanarFromPlanes(Image* luma, Image* chroma) {
  auto* l = dynamic_cast<RasterMonochrome*>(luma);
  auto* c = dynamic_cast<RasterUv*>(chroma);
  // The casts also give null for a null plane, so one check covers both cases.
  if (l == nullptr || c == nullptr) {
    Debug::error("CpuContext: YUV planes must be a RasterMonochrome and a RasterUv");
  }
  return RasterYuv420Semiplanar::fromPlanes(Ref<RasterMonochrome>::share(l), Ref<RasterUv>::share(c));
}

Ref<Image> CpuContext::createYuv420SemiplanarFrom(Image* image) {
  return checkedImage(image, "createYuv420SemiplanarFrom")->copy();
}

}  // namespace stelmar
