#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/FeatureList.h"
#include "draw/FloatImage.h"
#include "geometry/Box2D.h"

namespace stelmar {

class Image;
class PyramidImage;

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

}  // namespace stelmar
