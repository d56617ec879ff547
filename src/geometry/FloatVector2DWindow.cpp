/*
 * Keeps the latest vectors in a ring of fixed capacity and derives statistics from them. add
 * overwrites the slot at the write index and marks the cached sum as stale. The next sum adds up
 * the filled slots afresh, so no rounding error builds up over many additions. mean rests on sum,
 * and the variance, covariance, correlation and regression rest on mean.
 */
#include "geometry/FloatVector2DWindow.h"

#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

FloatVector2DWindow::FloatVector2DWindow(int32_t capacity) : capacity_(capacity) {
  if (capacity < 1) Debug::error(format("FloatVector2DWindow needs a capacity of at least 1, not %d", capacity));
  buffer_.assign(static_cast<size_t>(capacity), FloatVector2D::zero());
}

void FloatVector2DWindow::add(FloatVector2D value) {
  buffer_[static_cast<size_t>(writeIndex_)] = value;
  // The count grows until the ring is full and then stays: with capacity 3 it goes 1, 2, 3, and
  // after the wrap maximum(3, 1) keeps 3.
  count_ = scalar::maximum(count_, writeIndex_ + 1);
  sumValid_ = false;
  writeIndex_ = writeIndex_ == capacity_ - 1 ? 0 : writeIndex_ + 1;
}

FloatVector2D FloatVector2DWindow::slot(int32_t index) const {
  if (index < 0 || index >= capacity_) {
    Debug::error(format("Slot %d outside the %d slots of a FloatVector2DWindow", index, capacity_));
  }
  return buffer_[static_cast<size_t>(index)];
}

void FloatVector2DWindow::clear() {
  writeIndex_ = 0;
  count_ = 0;
  sumValid_ = false;
}

FloatVector2D FloatVector2DWindow::sum() const {
  // This const method writes the cache, so threads that share a window need a lock even for
  // reading statistics.
  if (!sumValid_) {
    FloatVector2D s = FloatVector2D::zero();
    for (int32_t n = 0; n < count_; ++n) s = s + buffer_[static_cast<size_t>(n)];
    sum_ = s;
    sumValid_ = true;
  }
  return sum_;
}

FloatVector2D FloatVector2DWindow::mean() const { return sum() / static_cast<float>(count_); }

float FloatVector2DWindow::variance() const {
  const FloatVector2D m = mean();
  float total = 0.0f;
  for (int32_t n = 0; n < count_; ++n) {
    const FloatVector2D d = buffer_[static_cast<size_t>(n)] - m;
    total += d.x * d.x + d.y * d.y;
  }
  return total / static_cast<float>(count_);
}

float FloatVector2DWindow::standardDeviation() const { return std::sqrt(variance()); }

// Equal slots hold values added at the same step only if both windows have one capacity and are
// filled and cleared together.
float FloatVector2DWindow::covariance(const FloatVector2DWindow& a, const FloatVector2DWindow& b) {
  const int32_t n = scalar::minimum(a.count_, b.count_);
  const FloatVector2D meanA = a.mean();
  const FloatVector2D meanB = b.mean();
  float total = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    total += FloatVector2D::scalarProduct(a.buffer_[static_cast<size_t>(k)] - meanA, b.buffer_[static_cast<size_t>(k)] - meanB);
  }
  return total / static_cast<float>(n);
}

float FloatVector2DWindow::correlation(const FloatVector2DWindow& a, const FloatVector2DWindow& b) {
  return covariance(a, b) / b.standardDeviation() / a.standardDeviation();
}

float FloatVector2DWindow::regression(const FloatVector2DWindow& a, const FloatVector2DWindow& b) {
  return covariance(a, b) / b.variance();
}

}  // namespace stelmar
