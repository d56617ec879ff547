#include "analysis/FeatureHistory.h"

#include <algorithm>
#include <cmath>

#include "analysis/PyramidImage.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

void FeatureHistory::setup(PyramidImage& pyramid) {
  const Image* level0 = pyramid.level0();
  region_ = IntBox2D::createFromValues(border_, border_, level0->width() - 2 * border_, level0->height() - 2 * border_);
  levels_ = pyramid.topLevel();
}

void TrackedFeatureHistory::update(PyramidImage& previous, PyramidImage& current, FeatureList& features, bool keepHistory,
                                   bool) {
  if (keepHistory) Debug::error("TrackedFeatureHistory: re-tracking from the history is not supported");
  if (!features.isEmpty()) track(previous, current, features);
  features.removeIf([this](const Feature& f) { return shouldRemove(f); });
}

namespace {

// A level as the kernel reads it: its own width, height and stride.
LumaLevel lumaLevel(PyramidImage& pyramid, int32_t level) {
  auto* raster = dynamic_cast<RasterMonochrome*>(pyramid.getLevel(level));
  if (raster == nullptr) Debug::error(format("TrackedFeatureHistory: level %d is not a monochrome raster", level));
  return LumaLevel{raster->data(), raster->width(), raster->height(), raster->stride()};
}

}  // namespace

void TrackedFeatureHistory::track(PyramidImage& previous, PyramidImage& current, FeatureList& features) {
  const int32_t n = features.count();
  const int32_t top = getLevels();
  if (top < 0 || top > previous.topLevel() || top > current.topLevel()) {
    Debug::error(format("TrackedFeatureHistory: level %d is not in both pyramids", top));
  }
  status_.assign(static_cast<size_t>(n), 1);
  const float start = 1.0f / std::ldexp(1.0f, top + 1);
  Feature* records = features.storage();
  for (int32_t i = 0; i < n; ++i) {
    Feature& f = records[i];
    f.age += 1;
    f.previousPosition = f.position;
    f.position = FloatPoint2D{f.predictedPosition.x * start, f.predictedPosition.y * start};
  }
  LucasKanadeParameters parameters;
  parameters.maxIterations = getIterations();
  parameters.epsilonSquared = getEpsilon() * getEpsilon();
  parameters.halfWindow = getHalfWindow();
  parameters.minEigenvalue = getMinEigenvalue();
  for (int32_t level = top; level >= 0; --level) {
    trackFeaturesPyramidalLK(records, status_.data(), n, parameters, level, lumaLevel(previous, level),
                             lumaLevel(current, level));
  }
  for (int32_t i = 0; i < n; ++i) records[i].predictedPosition = records[i].position;
}

bool TrackedFeatureHistory::shouldRemove(const Feature& feature) const {
  if (strict_ && feature.lostLevel != -1) return true;
  if (feature.quality < getMinEigenvalue()) return true;
  return !IntBox2D::containsFloatPoint(getRegion(), feature.position);
}

}  // namespace stelmar
