/*
 * Chooses the image positions at which features start, either by scoring pixels or by laying
 * points out geometrically. The two corner generators clip the box to pixels whose surroundings
 * can be read, score them, and pass candidates above the current threshold to a bounded list that
 * keeps strong, spaced points. The grid and circle generators read no pixels and need only the
 * box, clipped to the image if there is one. generateInto runs whichever generator is in use on
 * level 0 and keeps the result.
 */
#include "analysis/PointGenerator.h"

#include <algorithm>
#include <cmath>

#include "analysis/HarrisResponse.h"
#include "analysis/PyramidImage.h"
#include "analysis/SegmentTest.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

namespace {

bool isEmpty(IntBox2D box) { return box.size.x < 1 || box.size.y < 1; }

// The part of the box whose pixels lie at least reach pixels inside every edge of the
// image, so that the taps around each of them read only the image.
IntBox2D readablePart(const RasterMonochrome& raster, IntBox2D box, int32_t reach) {
  const IntBox2D inner =
      IntBox2D::createFromValues(reach, reach, raster.width() - 2 * reach, raster.height() - 2 * reach);
  // An image no wider or higher than twice the reach has no such pixel: width 8 with reach 4
  // leaves 0 columns, while width 20 leaves columns 4 to 15.
  if (isEmpty(inner)) return IntBox2D{};
  return IntBox2D::intersection(inner, box);
}

// The part of the box on the image; the whole box without an image.
IntBox2D partOnImage(const Image* image, IntBox2D box) {
  if (image == nullptr) return box;
  return IntBox2D::intersection(IntBox2D::createFromValues(0, 0, image->width(), image->height()), box);
}

}  // namespace

void BestPointList::reset(int32_t capacity, float minDistance) {
  points_.clear();
  responses_.clear();
  capacity_ = capacity;
  minDistance_ = minDistance;
  responseThreshold_ = 0.0f;
  minIndex_ = 0;
}

void BestPointList::offer(FloatPoint2D point, float response) {
  // With capacity 0 the empty list would count as full below, and responses_[0] would be read from
  // an empty vector.
  if (capacity_ < 1) return;
  int32_t replace = -1;
  for (size_t i = 0; i < points_.size(); ++i) {
    // The first kept point closer than minDistance_ decides. With a distance of 10 and a kept
    // point (50, 50) of response 5, an offer at (53, 54) is dropped at response 4 but takes its
    // place at 5 or 7.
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
    // In a full list with no near point the weakest entry is overwritten without comparing
    // responses, so callers must first check that the response exceeds responseThreshold().
    const size_t at = static_cast<size_t>(replace >= 0 ? replace : minIndex_);
    points_[at] = point;
    responses_[at] = response;
  }
  // Until the list is full the threshold stays 0, so callers offer any positive response. Once
  // full, the minimum is searched again after each change: responses 5, 2, 9 give threshold 2 at
  // index 1, and an offer of 4 far from the others makes them 5, 4, 9 with threshold 4.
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

FeatureList BestPointList::features() const {
  FeatureList result(std::max(count(), 1));
  for (const FloatPoint2D& p : points_) result.add(Feature::create(p.x, p.y));
  return result;
}

const FeatureList& PointGenerator::generateInto(PyramidImage& pyramid, int32_t count, IntBox2D box) {
  // The returned reference is to points_, which the next call overwrites.
  points_ = generate(pyramid.level0(), count, box);
  return points_;
}

FeatureList CornerPointGenerator::generate(Image* image, int32_t count, IntBox2D box) {
  // Reset comes before the early returns, so they give an empty list and not the points of the
  // previous call.
  best_.reset(count, minDistance());
  auto* raster = dynamic_cast<RasterMonochrome*>(image);
  if (raster == nullptr || count < 1) return best_.features();
  constexpr int32_t kTapReach = 4;
  const IntBox2D b = readablePart(*raster, box, kTapReach);
  if (isEmpty(b)) return best_.features();
  // The buffers are reused while the clipped box keeps its size. The three are replaced together,
  // so checking gradientX_ covers them all.
  if (!gradientX_ || gradientX_->size().x != b.size.x || gradientX_->size().y != b.size.y) {
    gradientX_ = FloatImage::create(b.size.x, b.size.y);
    gradientY_ = FloatImage::create(b.size.x, b.size.y);
    responses_.assign(static_cast<size_t>(b.size.x) * static_cast<size_t>(b.size.y), 0.0f);
  }
  raster->computeGradients(b, *gradientX_, *gradientY_);
  harrisResponses(gradientX_->data(), gradientY_->data(), b.size.x, b.size.y, harrisK_, responses_.data());
  // The outermost ring of the clipped box is not offered: a 10 x 10 part gives 8 x 8 candidates,
  // and one under 3 pixels wide or high gives none.
  for (int32_t y = 1; y + 1 < b.size.y; ++y) {
    const float* row = responses_.data() + static_cast<int64_t>(y) * b.size.x;
    for (int32_t x = 1; x + 1 < b.size.x; ++x) {
      if (row[x] > best_.responseThreshold()) {
        best_.offer(FloatPoint2D{static_cast<float>(b.leftTop.x + x), static_cast<float>(b.leftTop.y + y)}, row[x]);
      }
    }
  }
  return best_.features();
}

FeatureList HistogramCornerPointGenerator::generate(Image* image, int32_t count, IntBox2D box) {
  best_.reset(count, minDistance());
  auto* raster = dynamic_cast<RasterMonochrome*>(image);
  if (raster == nullptr || count < 1) return best_.features();
  const IntBox2D b = readablePart(*raster, box, segment_test::kReach);
  if (isEmpty(b)) return best_.features();
  // One entry per column of the clipped box, since the row test fills these from the front and
  // returns how many it found.
  columns_.resize(static_cast<size_t>(b.size.x));
  responses_.resize(static_cast<size_t>(b.size.x));
  for (int32_t y = b.leftTop.y; y < b.leftTop.y + b.size.y; ++y) {
    const int32_t found =
        segmentTestRow(raster->row(y) + b.leftTop.x, raster->stride(), b.size.x, columns_.data(), responses_.data());
    for (int32_t i = 0; i < found; ++i) {
      const auto response = static_cast<float>(responses_[static_cast<size_t>(i)]);
      if (response > best_.responseThreshold()) {
        // Found columns count from the left edge of the clipped box, whereas y is already an image
        // row.
        best_.offer(FloatPoint2D{static_cast<float>(b.leftTop.x + columns_[static_cast<size_t>(i)]),
                                 static_cast<float>(y)},
                    response);
      }
    }
  }
  return best_.features();
}

FeatureList GridPointGenerator::generate(Image* image, int32_t count, IntBox2D box) {
  const IntBox2D b = partOnImage(image, box);
  if (count < 1 || isEmpty(b)) return FeatureList();
  // Steps are the gaps between points, one fewer than the points per side: count 100 gives 9 steps
  // and 100 points, count 50 gives 6 and 49. The minimum of 1 avoids dividing by zero and makes
  // counts 1 to 3 yield 4 points.
  const int32_t steps = std::max(1, static_cast<int32_t>(std::trunc(std::sqrt(static_cast<double>(count)) - 1.0)));
  FeatureList result((steps + 1) * (steps + 1));
  // Size minus 1 puts the last point on the last pixel: left 10 and width 101 with 4 steps give x
  // = 10, 35, 60, 85, 110.
  const float spanX = static_cast<float>(b.size.x - 1);
  const float spanY = static_cast<float>(b.size.y - 1);
  for (int32_t j = 0; j <= steps; ++j) {
    const float y = static_cast<float>(b.leftTop.y) + spanY * static_cast<float>(j) / static_cast<float>(steps);
    for (int32_t i = 0; i <= steps; ++i) {
      const float x = static_cast<float>(b.leftTop.x) + spanX * static_cast<float>(i) / static_cast<float>(steps);
      result.add(Feature::create(x, y));
    }
  }
  return result;
}

FeatureList CirclePointGenerator::generate(Image* image, int32_t count, IntBox2D box) {
  const IntBox2D b = partOnImage(image, box);
  if (count < 1 || isEmpty(b)) return FeatureList();
  const FloatBox2D area = FloatBox2D::fromIntBox2D(b);
  const FloatPoint2D centre = FloatBox2D::center(area);
  // Half the shorter side keeps the circle within the box in both directions.
  const float radius = std::min(area.size.x, area.size.y) / 2.0f;
  constexpr float kFullTurn = 6.2831855f;
  FeatureList result(count);
  for (int32_t i = 0; i < count; ++i) {
    // One generator serves both draws, so the range must be set anew before each.
    random_.setRange(0.0f, kFullTurn);
    const float angle = random_.next();
    random_.setRange(0.0f, radius);
    const float distance = random_.next();
    result.add(Feature::create(centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle)));
  }
  return result;
}

}  // namespace stelmar
