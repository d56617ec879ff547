#pragma once

#include <algorithm>
#include <cstdint>

#include "geometry/FloatSimilarityTransform3DVectorList.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// The last 2n + 1 values of a per-frame quantity, oldest first, and their Gaussian mean
// around the centre (index n once full).
template <typename List, typename T>
class WindowedSmoother {
 public:
  explicit WindowedSmoother(int32_t halfWindow)
      : halfWindow_(std::max(0, halfWindow)), values_(2 * std::max(0, halfWindow) + 1) {}

  int32_t halfWindow() const { return halfWindow_; }
  int32_t windowSize() const { return 2 * halfWindow_ + 1; }
  int32_t count() const { return values_.count(); }
  bool isEmpty() const { return values_.count() == 0; }
  const List& values() const { return values_; }

  void push(const T& value) {
    if (values_.count() >= windowSize()) values_.removeIndex(0);
    values_.add(value);
  }
  // Pads the old end with the oldest value until the list holds count values.
  void padFront(int32_t count) {
    if (values_.count() == 0) return;
    const T oldest = values_.get(0);
    while (values_.count() < std::min(count, windowSize())) values_.insert(0, oldest);
  }
  void clear() { values_.clear(); }

  // The mean with sigma = window size x sigmaRatio, centred at min(count - 1, n).
  T mean(float sigmaRatio) const {
    const int32_t index = std::min(count() - 1, halfWindow_);
    const FloatVectorList kernel =
        FloatVectorList::gaussianKernel(windowSize(), static_cast<float>(windowSize()) * sigmaRatio);
    if constexpr (std::is_same_v<T, float>) {
      return values_.convolveAt(index, kernel);
    } else {
      return values_.windowedMean(index, kernel);
    }
  }

 private:
  int32_t halfWindow_;
  List values_;
};

using FloatWindowedSmoother = WindowedSmoother<FloatVectorList, float>;
using TransformWindowedSmoother = WindowedSmoother<FloatSimilarityTransform3DVectorList, FloatSimilarityTransform3D>;

}  // namespace stelmar
