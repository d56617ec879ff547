#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/FeatureList.h"
#include "draw/FloatImage.h"
#include "geometry/Box2D.h"
#include "math/RandomGenerators.h"

namespace stelmar {

class Image;
class PyramidImage;
class RasterMonochrome;

// Keeps the strongest candidates with a minimum spacing among those that compete.
class BestPointList {
 public:
  // Empties the list for a new search of at most capacity points.
  void reset(int32_t capacity, float minDistance);
  // A candidate closer than minDistance to a kept point competes with it (the first
  // such point in index order); a new point enters a full list only above the weakest
  // kept response.
  void offer(FloatPoint2D point, float response);

  int32_t count() const { return static_cast<int32_t>(points_.size()); }
  const std::vector<FloatPoint2D>& points() const { return points_; }
  const std::vector<float>& responses() const { return responses_; }
  // The smallest kept response once the list is full; 0 until then.
  float responseThreshold() const { return responseThreshold_; }
  int32_t minIndex() const { return minIndex_; }
  // A new feature at each kept point, in list order.
  FeatureList features() const;

 private:
  std::vector<FloatPoint2D> points_;
  std::vector<float> responses_;
  int32_t capacity_ = 0;
  float minDistance_ = 0.0f;
  float responseThreshold_ = 0.0f;
  int32_t minIndex_ = 0;
};

// Proposes new feature points inside a box of an image.
class PointGenerator {
 public:
  virtual ~PointGenerator() = default;

  // At most count new features inside the box of the image.
  virtual FeatureList generate(Image* image, int32_t count, IntBox2D box) = 0;
  // generate on level 0 of the pyramid; the result is kept as the generator's points.
  const FeatureList& generateInto(PyramidImage& pyramid, int32_t count, IntBox2D box);
  const FeatureList& points() const { return points_; }
  void clear() { points_.clear(); }

  float minDistance() const { return minDistance_; }
  void setMinDistance(float distance) { minDistance_ = distance; }
  float responseLimit() const { return responseLimit_; }

 protected:
  PointGenerator(float minDistance, float responseLimit) : minDistance_(minDistance), responseLimit_(responseLimit) {}

 private:
  float minDistance_;
  float responseLimit_;
  FeatureList points_;
};

// Harris corners: five-point derivatives, the 3 x 3 structure tensor, k = 0.07, the
// strongest responses at least minDistance (3) apart.
class CornerPointGenerator final : public PointGenerator {
 public:
  static constexpr float kHarrisK = 0.07f;

  CornerPointGenerator() : PointGenerator(3.0f, 40000.0f) {}

  // On a monochrome raster; the box is first cut to the part of the image 4 pixels in
  // from every edge (the derivative taps reach that far). Another kind of image or an
  // empty box yields no point.
  FeatureList generate(Image* image, int32_t count, IntBox2D box) override;

  float harrisK() const { return harrisK_; }

 private:
  BestPointList best_;
  std::unique_ptr<FloatImage> gradientX_;
  std::unique_ptr<FloatImage> gradientY_;
  std::vector<float> responses_;
  float harrisK_ = kHarrisK;
};

// The segment test (9 of the 16 ring pixels all brighter or all darker than the centre by
// more than 50) with the strongest responses at least minDistance (3) apart.
class HistogramCornerPointGenerator final : public PointGenerator {
 public:
  HistogramCornerPointGenerator() : PointGenerator(3.0f, 10000.0f) {}

  // On a monochrome raster; the box is first cut to the part of the image 3 pixels in
  // from every edge (the ring reaches that far). Another kind of image or an empty box
  // yields no point.
  FeatureList generate(Image* image, int32_t count, IntBox2D box) override;

 private:
  BestPointList best_;
  std::vector<int32_t> columns_;
  std::vector<int32_t> responses_;
};

// The points of a regular grid from the box's left-top pixel to its right-bottom pixel,
// max(1, trunc(sqrt(count) - 1)) steps along each side: (steps + 1)^2 points in rows, so
// a square count gives that many and the smallest grid is 2 x 2.
class GridPointGenerator final : public PointGenerator {
 public:
  GridPointGenerator() : PointGenerator(0.0f, 0.0f) {}

  // The box is cut to the image (when there is one); a count below 1 or an empty box
  // yields no point. The pixels are not read, so any kind of image serves.
  FeatureList generate(Image* image, int32_t count, IntBox2D box) override;
};

// count random points in the circle centred in the box with half its smaller side as
// radius: each point an angle in [0, 2 pi] and a distance from the centre in [0, radius],
// in that order from one uniform generator, so a seed fixes the sequence, which goes on
// from call to call.
class CirclePointGenerator final : public PointGenerator {
 public:
  explicit CirclePointGenerator(uint32_t seed = clockSeed())
      : PointGenerator(0.0f, 0.0f), random_(0.0f, 1.0f, seed) {}

  // The box is cut to the image (when there is one); a count below 1 or an empty box
  // yields no point. The pixels are not read.
  FeatureList generate(Image* image, int32_t count, IntBox2D box) override;
  void setSeed(uint32_t seed) { random_.setSeed(seed); }

 private:
  FloatUniformRandomGenerator random_;
};

}  // namespace stelmar
