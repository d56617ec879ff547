#include "analysis/PointGenerator.h"

#include <algorithm>

#include "analysis/HarrisResponse.h"
#include "analysis/PyramidImage.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

void BestPointList::reset(int32_t capacity, float minDistance) {
  points_.clear();
  responses_.clear();
  capacity_ = capacity;
  minDistance_ = minDistance;
  responseThreshold_ = 0.0f;
  minIndex_ = 0;
}

void BestPointList::offer(FloatPoint2D point, float response) {
  if (capacity_ < 1) return;
  int32_t replace = -1;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (FloatPoint2D::distance(point, points_[i]) < minDistance_) {
      if (response < responses_[i]) return;
      replace = static_cast<int32_t>(i);
      break;
    }
  }
  if (replace < 0 && count() < capacity_) {
    points_.push_back(point);
    responses_.push_back(response);
  } else {
    const size_t at = static_cast<size_t>(replace >= 0 ? replace : minIndex_);
    points_[at] = point;
    responses_[at] = response;
  }
  if (count() == capacity_) {
    responseThreshold_ = responses_[0];
    minIndex_ = 0;
    for (int32_t i = 1; i < count(); ++i) {
      if (responses_[static_cast<size_t>(i)] < responseThreshold_) {
        responseThreshold_ = responses_[static_cast<size_t>(i)];
        minIndex_ = i;
      }
    }
  }
}

const FeatureList& PointGenerator::generateInto(PyramidImage& pyramid, int32_t count, IntBox2D box) {
  points_ = generate(pyramid.level0(), count, box);
  return points_;
}

FeatureList CornerPointGenerator::generate(Image* image, int32_t count, IntBox2D box) {
  best_.reset(count, minDistance());
  FeatureList result(std::max(count, 1));
  auto* raster = dynamic_cast<RasterMonochrome*>(image);
  if (raster == nullptr || count < 1) return result;
  constexpr int32_t kTapReach = 4;
  const IntBox2D usable = IntBox2D::createFromValues(kTapReach, kTapReach, raster->width() - 2 * kTapReach,
                                                     raster->height() - 2 * kTapReach);
  if (usable.size.x < 1 || usable.size.y < 1) return result;
  const IntBox2D b = IntBox2D::intersection(usable, box);
  if (b.size.x < 1 || b.size.y < 1) return result;
  if (!gradientX_ || gradientX_->size().x != b.size.x || gradientX_->size().y != b.size.y) {
    gradientX_ = FloatImage::create(b.size.x, b.size.y);
    gradientY_ = FloatImage::create(b.size.x, b.size.y);
    responses_.assign(static_cast<size_t>(b.size.x) * static_cast<size_t>(b.size.y), 0.0f);
  }
  raster->computeGradients(b, *gradientX_, *gradientY_);
  harrisResponses(gradientX_->data(), gradientY_->data(), b.size.x, b.size.y, harrisK_, responses_.data());
  for (int32_t y = 1; y + 1 < b.size.y; ++y) {
    const float* row = responses_.data() + static_cast<int64_t>(y) * b.size.x;
    for (int32_t x = 1; x + 1 < b.size.x; ++x) {
      if (row[x] > best_.responseThreshold()) {
        best_.offer(FloatPoint2D{static_cast<float>(b.leftTop.x + x), static_cast<float>(b.leftTop.y + y)}, row[x]);
      }
    }
  }
  for (const FloatPoint2D& p : best_.points()) result.add(Feature::create(p.x, p.y));
  return result;
}

}  // namespace stelmar
