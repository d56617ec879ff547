#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/VectorList.h"

namespace stelmar {

class FloatComplexVectorList;

// Half width of a window of m weights around an index: round((m - 1) * 0.5), computed
// in float and rounded half away from zero. An even m would need m + 1 weights, so the
// list operations raise for it; m = 0 gives -1 (an empty window).
int32_t windowHalfWidth(int32_t m);

// The list of 32-bit floats for the one-dimensional signal work: statistics, kernels,
// convolution, median filtering, resampling and correlation. Operations that return a
// list return a new one; only those named in place (sort, medianRange, addInPlace, set)
// change this list.
class FloatVectorList : public VectorList<float> {
 public:
  using VectorList<float>::sort;

  FloatVectorList() = default;
  explicit FloatVectorList(int32_t capacity) : VectorList<float>(capacity, true) {}
  FloatVectorList(FloatVectorList&&) = default;
  FloatVectorList& operator=(FloatVectorList&&) = default;
  ~FloatVectorList() override = default;

  static FloatVectorList create() { return FloatVectorList(); }
  static FloatVectorList createWithCapacity(int32_t capacity) { return FloatVectorList(capacity); }
  static FloatVectorList createFilled(int32_t count, float value);
  static FloatVectorList ones(int32_t count) { return createFilled(count, 1.0f); }
  static FloatVectorList zeros(int32_t count) { return createFilled(count, 0.0f); }
  static FloatVectorList of(std::initializer_list<float> values);
  // Splits at every separator; each piece is read as a float. Empty text gives an
  // empty list.
  static FloatVectorList parse(std::string_view text, std::string_view separator);

  std::string toString(std::string_view separator, int32_t decimals) const;
  FloatComplexVectorList toComplex() const;

  FloatVectorList copy() const;
  FloatVectorList reversed() const;
  // In-place quicksort (median-of-three pivot, Lomuto partition), ascending.
  void sort();

  virtual float sum() const;
  virtual float maximum() const;
  virtual float minimum() const;
  virtual float variance() const;
  virtual float standardDeviation() const;
  virtual float mean() const;

  float sumRange(int32_t start, int32_t end) const;
  // NaN for an empty list.
  float median() const;
  // Median of start to end (end below 0 means the last index) by quickselect; reorders
  // that part of the storage.
  float medianRange(int32_t start, int32_t end);
  int32_t indexOfMaximum() const;
  FloatVectorList cumulativeSum() const;
  float dotProduct(const FloatVectorList& other) const;
  float maxAbsDifference(const FloatVectorList& other) const;
  // n is cut to the shorter of the two lists.
  float pearsonCorrelation(const FloatVectorList& other, int32_t n) const;
  // Correlations for the offsets from to to, delivered to the out-pointers given.
  void crossCorrelation(const FloatVectorList& other, int32_t from, int32_t to, bool withOffsets,
                        FloatVectorList* correlations, FloatVectorList* offsets) const;

  FloatVectorList operator+(const FloatVectorList& other) const;
  FloatVectorList operator-(const FloatVectorList& other) const;
  FloatVectorList operator*(const FloatVectorList& other) const;
  FloatVectorList operator/(const FloatVectorList& other) const;
  FloatVectorList eitherPositive(const FloatVectorList& other) const;
  FloatVectorList operator+(float f) const;
  FloatVectorList operator-(float f) const;
  FloatVectorList operator*(float f) const;
  FloatVectorList divide(float f) const;
  FloatVectorList normalizedByMaximum() const;
  FloatVectorList negated() const;
  FloatVectorList absolute() const;
  FloatVectorList exp() const;
  FloatVectorList clamped(float min, float max) const;
  FloatVectorList shifted(int32_t offset, float fill) const;
  void addInPlace(const FloatVectorList& other);

  // Sum of kernel[j] * a[clamp(index - k + j)] with the ends repeated; 0 for an empty
  // list or kernel. An even kernel raises.
  float convolveAt(int32_t index, const FloatVectorList& kernel) const;
  FloatVectorList convolve(const FloatVectorList& kernel) const;

  // sigma defaults to size / 3 in float.
  static FloatVectorList gaussianKernel(int32_t size);
  static FloatVectorList gaussianKernel(int32_t size, float sigma);
  static FloatVectorList oneSidedGaussianKernel(int32_t size);
  static FloatVectorList oneSidedGaussianKernel(int32_t size, float sigma);
  static FloatVectorList reversedOneSidedGaussianKernel(int32_t size);
  static FloatVectorList reversedOneSidedGaussianKernel(int32_t size, float sigma);
  static FloatVectorList decayingGaussianKernel(int32_t size, float sigma);

  // One detail band per level (kernel sizes 3, 5, 9, 17, ...).
  std::vector<FloatVectorList> differenceOfGaussians(int32_t levels) const;
  // Windowed medians; the window shrinks at the ends. A size below 1 raises.
  FloatVectorList medianFilter(int32_t size) const;
  FloatVectorList linearUpsample(int32_t k) const;
  FloatVectorList cubicSplineUpsample(int32_t k) const;

 private:
  explicit FloatVectorList(VectorList<float>&& list) : VectorList<float>(std::move(list)) {}
  template <typename F>
  FloatVectorList pairwise(const FloatVectorList& other, F f) const;
  template <typename F>
  FloatVectorList elementwise(F f) const;
};

}  // namespace stelmar
