#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/VectorList.h"
#include "geometry/Point2D.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// A growable list of points (feature points, tracks, sampled curves) with list-wide
// statistics. Points are stored one after the other, so the storage can be handed to
// routines that read an array of points (FloatBox2D::boundingBox). Operations that
// return a list return a new one; only sortByX works in place.
class FloatPoint2DVectorList : public VectorList<FloatPoint2D> {
 public:
  // The most samples resample builds (a tiny step would otherwise allocate without bound).
  static constexpr int32_t kMaximumResampleCount = 1 << 24;

  FloatPoint2DVectorList() = default;
  explicit FloatPoint2DVectorList(int32_t capacity) : VectorList<FloatPoint2D>(capacity, true) {}
  explicit FloatPoint2DVectorList(VectorList<FloatPoint2D>&& list) : VectorList<FloatPoint2D>(std::move(list)) {}
  FloatPoint2DVectorList(FloatPoint2DVectorList&&) = default;
  FloatPoint2DVectorList& operator=(FloatPoint2DVectorList&&) = default;
  ~FloatPoint2DVectorList() override = default;

  static FloatPoint2DVectorList create() { return FloatPoint2DVectorList(); }
  static FloatPoint2DVectorList createWithCapacity(int32_t capacity) { return FloatPoint2DVectorList(capacity); }
  static FloatPoint2DVectorList of(std::initializer_list<FloatPoint2D> points);

  // Accumulated from index 0 upward, starting at (0, 0).
  FloatPoint2D sum() const;
  // NaN components for an empty list.
  FloatPoint2D mean() const;
  // (0, 0) for no index; an index outside the list raises.
  FloatPoint2D meanOfIndices(const VectorList<int32_t>& indices) const;
  FloatVectorList xValues() const;
  FloatVectorList yValues() const;
  FloatPoint2D median() const;
  // (0, 0) for an empty list.
  FloatPoint2D minimum() const;
  FloatPoint2D maximum() const;

  FloatPoint2DVectorList translate(FloatPoint2D p) const;
  FloatPoint2DVectorList translateBack(FloatPoint2D p) const;
  FloatPoint2DVectorList multiplyComponents(FloatPoint2D p) const;
  // Multiplies by (1 / p.x, 1 / p.y).
  FloatPoint2DVectorList divideComponents(FloatPoint2D p) const;
  FloatPoint2DVectorList operator*(float s) const;
  // Multiplies by 1 / s.
  FloatPoint2DVectorList operator/(float s) const;

  // In place by ascending x. Not stable: the order of points with equal x follows the
  // fixed steps of this quicksort (median-of-three pivot, strict-less partition).
  void sortByX();
  // Samples a polyline sorted by x at x = start + i step for i = 0 .. n, with
  // n = ceil((end - start) / step); an empty result when end lies below start. Raises
  // for an empty list, for a step that is not finite and positive, for start or end not
  // finite, and for more than kMaximumResampleCount samples.
  FloatPoint2DVectorList resample(float start, float end, float step) const;
  // One point per line, each followed by "\n".
  std::string toString(int32_t decimals) const;

 private:
  template <typename F>
  FloatPoint2DVectorList mapped(F f) const;
};

}  // namespace stelmar
