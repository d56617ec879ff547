#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Point2D.h"

namespace stelmar {

// A fixed ring of the most recent vectors with running statistics. The statistics run
// over slots 0 .. count - 1 in slot order, not in the order of addition; windows with
// no value give NaN (division by a zero count), not an error.
class FloatVector2DWindow {
 public:
  // Raises an error for a capacity below 1 (such a window has no slot to write).
  explicit FloatVector2DWindow(int32_t capacity);
  static FloatVector2DWindow create(int32_t capacity) { return FloatVector2DWindow(capacity); }

  void add(FloatVector2D value);
  // The buffer keeps its old values.
  void clear();

  int32_t capacity() const { return capacity_; }
  int32_t count() const { return count_; }
  bool isFull() const { return count_ == capacity_; }
  int32_t writeIndex() const { return writeIndex_; }
  // Raises for an index outside 0 .. capacity - 1.
  FloatVector2D slot(int32_t index) const;

  // Cached until the next add or clear.
  FloatVector2D sum() const;
  FloatVector2D mean() const;
  // Mean squared length of value - mean.
  float variance() const;
  float standardDeviation() const;

  // Pairs the values by slot over the smaller count.
  static float covariance(const FloatVector2DWindow& a, const FloatVector2DWindow& b);
  static float correlation(const FloatVector2DWindow& a, const FloatVector2DWindow& b);
  // covariance(a, b) / variance(b)
  static float regression(const FloatVector2DWindow& a, const FloatVector2DWindow& b);

 private:
  int32_t capacity_;
  std::vector<FloatVector2D> buffer_;
  int32_t writeIndex_ = 0;
  int32_t count_ = 0;
  mutable bool sumValid_ = false;
  mutable FloatVector2D sum_;
};

// Two windows of one capacity filled together.
class FloatVector2DWindowPair {
 public:
  explicit FloatVector2DWindowPair(int32_t capacity) : first_(capacity), second_(capacity) {}
  static FloatVector2DWindowPair create(int32_t capacity) { return FloatVector2DWindowPair(capacity); }

  void add(FloatVector2D a, FloatVector2D b) {
    first_.add(a);
    second_.add(b);
  }
  void clear() {
    first_.clear();
    second_.clear();
  }

  const FloatVector2DWindow& first() const { return first_; }
  const FloatVector2DWindow& second() const { return second_; }
  int32_t count() const { return first_.count(); }
  bool isFull() const { return first_.isFull(); }
  float covariance() const { return FloatVector2DWindow::covariance(first_, second_); }
  float correlation() const { return covariance() / second_.standardDeviation() / first_.standardDeviation(); }
  float regressionFirstOnSecond() const { return covariance() / second_.variance(); }
  float regressionSecondOnFirst() const { return covariance() / first_.variance(); }

 private:
  FloatVector2DWindow first_;
  FloatVector2DWindow second_;
};

}  // namespace stelmar
