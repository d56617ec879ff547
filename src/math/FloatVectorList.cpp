/*
 * Implements one-dimensional signal work on a list of floats: statistics, correlation, smoothing
 * kernels, convolution, median filtering and upsampling. Arithmetic on lists goes through two
 * private templates, one pairing two lists up to the shorter length and one mapping a single list,
 * and both build a new list. Sorting and median selection share one partition step that reorders
 * storage, so callers that must keep their data work on a copy. Smoothing chains kernel builders
 * into convolution, and the band decomposition repeats that on its own output. Spline upsampling
 * hands a tridiagonal system to FloatMatrix and evaluates the curve from the slopes it gets back.
 */
#include "math/FloatVectorList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Complex.h"
#include "math/FloatMatrix.h"
#include "math/TextSplit.h"

namespace stelmar {
namespace {

// The kernel builders raise kE with std::pow instead of calling std::exp; switching between the
// two can change the last bits of the weights.
constexpr float kPi = 3.1415927f;
constexpr float kE = 2.7182817f;

// Needs count >= 1, since no valid index exists otherwise. The index is 64-bit so that callers can
// add and subtract window offsets near the int32_t limits without overflow.
int32_t clampIndex(int64_t i, int32_t count) {
  if (i < 0) return 0;
  if (i > count - 1) return count - 1;
  return static_cast<int32_t>(i);
}

// Capacity of a list that receives k values between each pair of n neighbours.
int32_t upsampledCapacity(int32_t n, int32_t k) {
  // Each of the n - 1 gaps gains k values: n = 5 and k = 3 give 5 + 4 * 3 = 17. The product is
  // formed in 64 bits so that the check below sees the true size.
  const int64_t capacity = int64_t{n} + int64_t{n - 1} * k;
  if (capacity > INT32_MAX) Debug::error(format("Upsampled size %lld exceeds the largest list", static_cast<long long>(capacity)));
  return static_cast<int32_t>(capacity);
}

// The sort's median-of-three step: afterwards x[lo] <= x[m] <= x[hi] as far as the
// three comparisons go, and the pivot is the value at m.
void orderThree(float* x, int32_t lo, int32_t m, int32_t hi) {
  if (x[lo] > x[m]) std::swap(x[lo], x[m]);
  if (x[m] > x[hi]) std::swap(x[m], x[hi]);
  if (x[lo] > x[hi]) std::swap(x[lo], x[hi]);
}

// Lomuto partition around the value at m; returns the pivot's final position.
int32_t partition(float* x, int32_t lo, int32_t hi) {
  // Written as an offset from lo because lo + hi could overflow for large indices.
  const int32_t m = lo + (hi - lo) / 2;
  orderThree(x, lo, m, hi);
  const float pivot = x[m];
  // Parking the pivot at hi keeps it out of the scan, which stops before hi; the last swap brings
  // it to its final place.
  std::swap(x[m], x[hi]);
  // Throughout the scan, x[lo..store) is below the pivot and x[store..i) is not. For 4 1 3 2 5,
  // ordering gives 3 1 4 2 5 with pivot 4, parking gives 3 1 5 2 4, the scan gives 3 1 2 5 4, and
  // the final swap gives 3 1 2 4 5 with position 3 returned.
  int32_t store = lo;
  for (int32_t i = lo; i < hi; ++i) {
    if (x[i] < pivot) {
      std::swap(x[i], x[store]);
      ++store;
    }
  }
  std::swap(x[store], x[hi]);
  return store;
}

void quicksort(float* x, int32_t lo, int32_t hi) {
  while (lo < hi) {
    if (hi - lo == 1) {
      if (x[lo] > x[hi]) std::swap(x[lo], x[hi]);
      return;
    }
    const int32_t p = partition(x, lo, hi);
    // The two parts are disjoint, so sorting the smaller one first changes nothing in
    // the result and keeps the recursion depth logarithmic on adversarial input.
    if (p - lo < hi - p) {
      quicksort(x, lo, p - 1);
      // The pivot at p is already in its final place, so both parts leave it out. A part may be
      // empty (p - 1 < lo), which the loop condition handles.
      lo = p + 1;
    } else {
      quicksort(x, p + 1, hi);
      hi = p - 1;
    }
  }
}

// Partitions like quicksort but continues only into the side that holds target, so lo <= target <=
// hi holds throughout. On return x[target] is the value a full sort would put there, while the
// rest of the range is only partly ordered.
float quickselect(float* x, int32_t lo, int32_t hi, int32_t target) {
  while (lo < hi) {
    if (hi - lo == 1) {
      if (x[lo] > x[hi]) std::swap(x[lo], x[hi]);
      break;
    }
    const int32_t p = partition(x, lo, hi);
    if (p == target) return x[p];
    if (target < p) {
      hi = p - 1;
    } else {
      lo = p + 1;
    }
  }
  return x[target];
}

}  // namespace

// For m = 4 the value 1.5 rounds to 2, a window of 2 * 2 + 1 = 5 positions; for m = 5 it is
// exactly 2.
int32_t windowHalfWidth(int32_t m) {
  return static_cast<int32_t>(std::round(static_cast<float>(m - 1) * 0.5f));
}

FloatVectorList FloatVectorList::createFilled(int32_t count, float value) {
  FloatVectorList list(count);
  for (int32_t i = 0; i < count; ++i) list.add(value);
  return list;
}

FloatVectorList FloatVectorList::of(std::initializer_list<float> values) {
  FloatVectorList list(static_cast<int32_t>(values.size()));
  for (float v : values) list.add(v);
  return list;
}

FloatVectorList FloatVectorList::parse(std::string_view text, std::string_view separator) {
  const std::vector<std::string> pieces = stelmar::text::splitAt(text, separator);
  FloatVectorList list(static_cast<int32_t>(pieces.size()));
  // strtof reads the longest numeric prefix and reports nothing here: "1.5x" becomes 1.5 and a
  // piece without a number becomes 0. The decimal point follows the C locale.
  for (const std::string& piece : pieces) list.add(std::strtof(piece.c_str(), nullptr));
  return list;
}

std::string FloatVectorList::toString(std::string_view separator, int32_t decimals) const {
  // printf treats a negative precision passed through * as absent and would print six decimals, so
  // negative values are raised to 0.
  const int precision = decimals < 0 ? 0 : decimals;
  const float* a = pointer();
  return text::join(count(), separator, [&](int32_t i) { return format("%.*f", precision, static_cast<double>(a[i])); });
}

FloatComplexVectorList FloatVectorList::toComplex() const {
  FloatComplexVectorList list(count());
  const float* a = pointer();
  for (int32_t i = 0; i < count(); ++i) list.add(FloatComplex::create(a[i], 0.0f));
  return list;
}

// The base class returns a plain VectorList<float>; the private moving constructor turns it back
// into this type.
FloatVectorList FloatVectorList::copy() const { return FloatVectorList(VectorList<float>::copy()); }

FloatVectorList FloatVectorList::reversed() const { return FloatVectorList(VectorList<float>::reversed()); }

void FloatVectorList::sort() {
  if (count() > 1) quicksort(pointer(), 0, count() - 1);
}

// Adds from left to right in float, so changing the order of summation can change the last bits
// here and in mean, variance and the kernels.
float FloatVectorList::sum() const {
  float s = 0.0f;
  const float* a = pointer();
  for (int32_t i = 0; i < count(); ++i) s += a[i];
  return s;
}

float FloatVectorList::maximum() const {
  // Starting from minus infinity makes that the answer for an empty list. NaN elements are passed
  // over because their comparison is false.
  float m = -std::numeric_limits<float>::infinity();
  const float* a = pointer();
  for (int32_t i = 0; i < count(); ++i) {
    if (a[i] > m) m = a[i];
  }
  return m;
}

float FloatVectorList::minimum() const {
  float m = std::numeric_limits<float>::infinity();
  const float* a = pointer();
  for (int32_t i = 0; i < count(); ++i) {
    if (a[i] < m) m = a[i];
  }
  return m;
}

// An empty list gives 0 / 0, hence NaN, which carries on into the variance and standard deviation.
float FloatVectorList::mean() const { return sum() / static_cast<float>(count()); }

float FloatVectorList::variance() const {
  const float m = mean();
  float s = 0.0f;
  const float* a = pointer();
  for (int32_t i = 0; i < count(); ++i) s += (a[i] - m) * (a[i] - m);
  // Divides by n, not n - 1: for 1 and 3 the mean is 2 and the variance (1 + 1) / 2 = 1.
  return s / static_cast<float>(count());
}

float FloatVectorList::standardDeviation() const { return std::sqrt(variance()); }

// Both ends are inclusive. The element at start is read before the loop, so it counts even when
// end is below start.
float FloatVectorList::sumRange(int32_t start, int32_t end) const {
  float s = at(start);
  for (int32_t i = start + 1; i <= end; ++i) s += at(i);
  return s;
}

float FloatVectorList::median() const {
  if (count() == 0) return std::numeric_limits<float>::quiet_NaN();
  // Sorting a copy leaves this list's order alone, unlike medianRange.
  FloatVectorList sorted = copy();
  sorted.sort();
  const float* s = sorted.pointer();
  const int32_t n = count();
  if (n % 2 == 1) return s[n / 2];
  return (s[n / 2 - 1] + s[n / 2]) * 0.5f;
}

float FloatVectorList::medianRange(int32_t start, int32_t end) {
  if (end < 0) end = count() - 1;
  // Tested before the range check, so an empty list with start 0 (end has just become -1) yields
  // NaN instead of raising.
  if (end < start) return std::numeric_limits<float>::quiet_NaN();
  if (start < 0 || end >= count()) raiseListRange("medianRange", start, end, count());
  const int32_t n = end - start + 1;
  float* x = pointer();
  // Selects the upper middle rank. For start = 2 and end = 5, n is 4 and the two targets are 4 and
  // 3; an odd n needs just this one.
  const float upper = quickselect(x, start, end, start + n / 2);
  if (n % 2 == 1) return upper;
  // The first selection only permuted values inside start to end, so a second one over the same
  // range still finds the correct rank.
  const float lower = quickselect(x, start, end, start + n / 2 - 1);
  return (upper + lower) * 0.5f;
}

int32_t FloatVectorList::indexOfMaximum() const {
  // An empty list also returns 0, so callers must check the count before using the result as an
  // index.
  if (count() < 2) return 0;
  const float* a = pointer();
  int32_t best = 0;
  for (int32_t i = 1; i < count(); ++i) {
    // The strict comparison keeps the first of several equal maxima.
    if (a[i] > a[best]) best = i;
  }
  return best;
}

FloatVectorList FloatVectorList::cumulativeSum() const {
  FloatVectorList result(count());
  float s = 0.0f;
  const float* a = pointer();
  for (int32_t i = 0; i < count(); ++i) {
    s += a[i];
    result.add(s);
  }
  return result;
}

float FloatVectorList::dotProduct(const FloatVectorList& other) const {
  const int32_t n = std::min(count(), other.count());
  float s = 0.0f;
  for (int32_t i = 0; i < n; ++i) s += pointer()[i] * other.pointer()[i];
  return s;
}

float FloatVectorList::maxAbsDifference(const FloatVectorList& other) const {
  const int32_t n = std::min(count(), other.count());
  float m = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float d = std::fabs(pointer()[i] - other.pointer()[i]);
    if (d > m) m = d;
  }
  return m;
}

float FloatVectorList::pearsonCorrelation(const FloatVectorList& other, int32_t n) const {
  // The means cover each whole list, while the sums below run over the first n pairs.
  const float ma = mean();
  const float mb = other.mean();
  n = std::min({n, count(), other.count()});
  float sab = 0.0f, saa = 0.0f, sbb = 0.0f;
  const float* a = pointer();
  const float* b = other.pointer();
  for (int32_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  // If either list has no deviation from its mean, or n is 0, this is 0 / 0 and the result is NaN.
  return sab / std::sqrt(sbb * saa);
}

void FloatVectorList::crossCorrelation(const FloatVectorList& other, int32_t from, int32_t to,
                                       bool withOffsets, FloatVectorList* correlations,
                                       FloatVectorList* offsets) const {
  // The width is computed in 64 bits because to - from + 1 can exceed int32_t; a reversed range
  // gives empty results.
  const int32_t n = to >= from ? static_cast<int32_t>(std::min<int64_t>(int64_t{to} - from + 1, INT32_MAX)) : 0;
  FloatVectorList values(n);
  FloatVectorList shifts(withOffsets ? n : 1);
  // A 64-bit counter can step past to even when to is INT32_MAX, where a 32-bit one would
  // overflow.
  for (int64_t s = from; s <= to; ++s) {
    // Offset s lines up element i + s of this list with element i of other, with zeros beyond the
    // ends. For 0 0 1 0 against 1 0 0 0, offset 2 gives correlation 1.
    values.add(shifted(static_cast<int32_t>(s), 0.0f).pearsonCorrelation(other, other.count()));
    if (withOffsets) shifts.add(static_cast<float>(s));
  }
  // The outputs are written after all reading is done, so they may point to this list's operand
  // without disturbing the loop.
  if (correlations != nullptr) *correlations = std::move(values);
  if (offsets != nullptr) *offsets = withOffsets ? std::move(shifts) : FloatVectorList();
}

// The result has the length of the shorter list; surplus elements of the longer one are ignored.
template <typename F>
FloatVectorList FloatVectorList::pairwise(const FloatVectorList& other, F f) const {
  const int32_t n = std::min(count(), other.count());
  FloatVectorList result(n);
  for (int32_t i = 0; i < n; ++i) result.add(f(pointer()[i], other.pointer()[i]));
  return result;
}

template <typename F>
FloatVectorList FloatVectorList::elementwise(F f) const {
  FloatVectorList result(count());
  for (int32_t i = 0; i < count(); ++i) result.add(f(pointer()[i]));
  return result;
}

FloatVectorList FloatVectorList::operator+(const FloatVectorList& other) const {
  return pairwise(other, [](float a, float b) { return a + b; });
}
FloatVectorList FloatVectorList::operator-(const FloatVectorList& other) const {
  return pairwise(other, [](float a, float b) { return a - b; });
}
FloatVectorList FloatVectorList::operator*(const FloatVectorList& other) const {
  return pairwise(other, [](float a, float b) { return a * b; });
}
FloatVectorList FloatVectorList::operator/(const FloatVectorList& other) const {
  return pairwise(other, [](float a, float b) { return a / b; });
}
FloatVectorList FloatVectorList::eitherPositive(const FloatVectorList& other) const {
  return pairwise(other, [](float a, float b) { return (a > 0.0f || b > 0.0f) ? 1.0f : 0.0f; });
}
FloatVectorList FloatVectorList::operator+(float f) const {
  return elementwise([f](float a) { return a + f; });
}
FloatVectorList FloatVectorList::operator-(float f) const {
  return elementwise([f](float a) { return a - f; });
}
FloatVectorList FloatVectorList::operator*(float f) const {
  return elementwise([f](float a) { return a * f; });
}
FloatVectorList FloatVectorList::divide(float f) const {
  // Multiplying by the reciprocal can differ from a / f in the last bit. With f = 0 the reciprocal
  // is infinite, so zero elements become NaN.
  const float inverse = 1.0f / f;
  return elementwise([inverse](float a) { return a * inverse; });
}
FloatVectorList FloatVectorList::normalizedByMaximum() const {
  const float m = maximum();
  // A zero maximum has no usable reciprocal, so the values are returned unscaled. Otherwise 1 2 4
  // becomes 0.25 0.5 1.
  if (m == 0.0f) return copy();
  const float inverse = 1.0f / m;
  return elementwise([inverse](float a) { return a * inverse; });
}
FloatVectorList FloatVectorList::negated() const {
  return elementwise([](float a) { return -a; });
}
FloatVectorList FloatVectorList::absolute() const {
  return elementwise([](float a) { return std::fabs(a); });
}
FloatVectorList FloatVectorList::exp() const {
  return elementwise([](float a) { return std::exp(a); });
}
FloatVectorList FloatVectorList::clamped(float min, float max) const {
  // max is tested first, so it wins for values above it even if min > max. NaN fails both
  // comparisons and passes through.
  return elementwise([min, max](float a) { return a > max ? max : (a < min ? min : a); });
}

// A positive offset moves values towards the front: 1 2 3 with offset 1 and fill 0 becomes 2 3 0.
FloatVectorList FloatVectorList::shifted(int32_t offset, float fill) const {
  FloatVectorList result(count());
  for (int32_t i = 0; i < count(); ++i) {
    const int64_t j = int64_t{i} + offset;
    result.add(j >= 0 && j < count() ? pointer()[j] : fill);
  }
  return result;
}

// Where other is shorter, the remaining elements of this list stay as they are.
void FloatVectorList::addInPlace(const FloatVectorList& other) {
  const int32_t n = std::min(count(), other.count());
  for (int32_t i = 0; i < n; ++i) pointer()[i] = pointer()[i] + other.pointer()[i];
}

float FloatVectorList::convolveAt(int32_t index, const FloatVectorList& kernel) const {
  const int32_t m = kernel.count();
  if (m % 2 == 0 && m > 0) {
    // A window of 2k + 1 positions would need one weight more than an even kernel has.
    Debug::error(format("Kernel of even size %d in FloatVectorList convolveAt", m));
  }
  // Above 2^24 weights the float half width can round past the kernel's end.
  const int32_t k = std::min(windowHalfWidth(m), (m - 1) / 2);
  // An empty kernel has k = -1, which makes -k > k true; without this exit an empty list would
  // leave clampIndex no valid index.
  if (-k > k || count() == 0) return 0.0f;
  const float* a = pointer();
  const float* w = kernel.pointer();
  float s = 0.0f;
  // Weights are applied in stored order, not mirrored, which matters for one-sided kernels. For
  // the list 2 4 8, index 0 and weights 0.25 0.5 0.25, the positions -1 0 1 clamp to 0 0 1, giving
  // 0.5 + 1 + 1 = 2.5.
  for (int32_t j = 0; j <= 2 * k; ++j) s += a[clampIndex(int64_t{index} - k + j, count())] * w[j];
  return s;
}

FloatVectorList FloatVectorList::convolve(const FloatVectorList& kernel) const {
  // Writing to a new list lets each window read the unsmoothed values.
  FloatVectorList result(count());
  for (int32_t i = 0; i < count(); ++i) result.add(convolveAt(i, kernel));
  return result;
}

FloatVectorList FloatVectorList::gaussianKernel(int32_t size) {
  return gaussianKernel(size, static_cast<float>(size) / 3.0f);
}

FloatVectorList FloatVectorList::gaussianKernel(int32_t size, float sigma) {
  FloatVectorList kernel(size);
  if (size < 1) return kernel;
  const float c = 1.0f / (std::sqrt(kPi + kPi) * sigma);
  // Size 5 centres on index 2; an even size such as 4 centres on 1.5, so its two middle weights
  // are equal.
  const float center = (static_cast<float>(size) + (-1.0f)) * 0.5f;
  for (int32_t i = 0; i < size; ++i) {
    const float d = static_cast<float>(i) - center;
    kernel.add(c * std::pow(kE, -0.5f * (d * d) / (sigma * sigma)));
  }
  // The total must be taken before the division loop changes the weights. Scaling to a sum of 1
  // keeps a constant signal constant up to rounding: size 3 with sigma 1 gives about 0.274 0.452
  // 0.274.
  const float total = kernel.sum();
  for (float& v : kernel) v = v / total;
  return kernel;
}

FloatVectorList FloatVectorList::oneSidedGaussianKernel(int32_t size) {
  return oneSidedGaussianKernel(size, static_cast<float>(size) / 3.0f);
}

FloatVectorList FloatVectorList::oneSidedGaussianKernel(int32_t size, float sigma) {
  FloatVectorList kernel = gaussianKernel(size, sigma);
  if (size >= 3) {
    // Clears the weights before the centre: for size 5, indices 0 and 1 go and 2 to 4 stay. Under
    // convolveAt an odd kernel then covers the element itself and later ones; the reversed form
    // covers it and earlier ones.
    for (int32_t i = 0; i < (size - 1) / 2; ++i) kernel.pointer()[i] = 0.0f;
  }
  // Clearing removed part of the weight, so the sum has to be brought back to 1.
  const float total = kernel.sum();
  for (float& v : kernel) v = v / total;
  return kernel;
}

FloatVectorList FloatVectorList::reversedOneSidedGaussianKernel(int32_t size) {
  return oneSidedGaussianKernel(size).reversed();
}

FloatVectorList FloatVectorList::reversedOneSidedGaussianKernel(int32_t size, float sigma) {
  return oneSidedGaussianKernel(size, sigma).reversed();
}

FloatVectorList FloatVectorList::decayingGaussianKernel(int32_t size, float sigma) {
  FloatVectorList kernel(size);
  if (size < 1) return kernel;
  const float c = 1.0f / (std::sqrt(kPi + kPi) * sigma);
  for (int32_t i = 0; i < size; ++i) {
    // The distance is measured from index 0, so the first weight is the largest. Squaring in 64
    // bits avoids overflow for i above 46340.
    const float squared = static_cast<float>(int64_t{i} * i);
    kernel.add(c * std::pow(kE, -0.5f * squared / (sigma * sigma)));
  }
  const float total = kernel.sum();
  for (float& v : kernel) v = v / total;
  return kernel;
}

std::vector<FloatVectorList> FloatVectorList::differenceOfGaussians(int32_t levels) const {
  std::vector<FloatVectorList> bands;
  // Kernel sizes double per level; beyond 29 levels they no longer fit a list.
  if (levels > 29) Debug::error(format("Too many levels %d in FloatVectorList differenceOfGaussians", levels));
  FloatVectorList current = copy();
  for (int32_t l = 0; l < levels; ++l) {
    // The added 1 keeps the size odd, as convolve requires.
    const int32_t size = (1 << (l + 1)) + 1;
    const FloatVectorList kernel = gaussianKernel(size, static_cast<float>(size) / 3.0f);
    FloatVectorList smoothed = current.convolve(kernel);
    // Each band is what this smoothing removed, so it must be taken before smoothed is moved into
    // current. All bands plus the last smoothed list, which is not returned, add up to the input
    // apart from rounding.
    bands.push_back(current - smoothed);
    current = std::move(smoothed);
  }
  return bands;
}

FloatVectorList FloatVectorList::medianFilter(int32_t size) const {
  if (size < 1) Debug::error(format("Invalid size %d in FloatVectorList medianFilter", size));
  const int32_t half = (size - 1) / 2;
  FloatVectorList result(count());
  FloatVectorList window(size);
  for (int32_t i = 0; i < count(); ++i) {
    // Clamping both ends trims the window instead of repeating end values: size 5 at index 0
    // covers 0 to 2. Element i stays inside, so the window is not empty. An even size reaches one
    // further to the right: size 4 covers i - 1 to i + 2.
    const int32_t lo = clampIndex(int64_t{i} - half, count());
    const int32_t hi = clampIndex(int64_t{i} + size - 1 - half, count());
    window.clear();
    // The values are copied out because medianRange reorders its storage, and later windows still
    // need this list in order.
    for (int32_t j = lo; j <= hi; ++j) window.add(pointer()[j]);
    result.add(window.medianRange(0, -1));
  }
  return result;
}

FloatVectorList FloatVectorList::linearUpsample(int32_t k) const {
  if (k < 1 || count() < 2) return copy();
  FloatVectorList result(upsampledCapacity(count(), k));
  const float* a = pointer();
  const float steps = static_cast<float>(k + 1);
  for (int32_t i = 0; i + 1 < count(); ++i) {
    result.add(a[i]);
    for (int32_t j = 1; j <= k; ++j) {
      // With k = 3 the fractions are 1/4, 2/4 and 3/4, so 0 4 becomes 0 1 2 3 4.
      const float t = static_cast<float>(j) / steps;
      result.add((a[i + 1] - a[i]) * t + a[i]);
    }
  }
  // Each pass adds only the left end of its gap, so the final sample is appended here.
  result.add(a[count() - 1]);
  return result;
}

FloatVectorList FloatVectorList::cubicSplineUpsample(int32_t k) const {
  const int32_t n = count();
  if (k < 1 || n < 2) return copy();
  const float* y = pointer();
  FloatVectorList result(upsampledCapacity(n, k));
  FloatMatrix slopes;
  {
    // Sets up the natural cubic spline for unit spacing, with the slope at each sample as unknown.
    // The matrix is stored densely, so its memory grows with the square of n.
    FloatMatrix a = FloatMatrix::create(n, n);
    FloatMatrix r = FloatMatrix::create(1, n);
    for (int32_t i = 0; i < n; ++i) {
      FloatMatrix::set(a, i, i, (i == 0 || i == n - 1) ? 2.0f : 4.0f);
      if (i + 1 < n) {
        FloatMatrix::set(a, i + 1, i, 1.0f);
        FloatMatrix::set(a, i, i + 1, 1.0f);
      }
      // The clamped neighbours give the end rows a one-sided difference: row 0 uses 3 * (y[1] -
      // y[0]), inner rows 3 * (y[i + 1] - y[i - 1]).
      FloatMatrix::set(r, 0, i, (y[std::min(n - 1, i + 1)] - y[std::max(0, i - 1)]) * 3.0f);
    }
    slopes = FloatMatrix::solveTridiagonal(a, r);
  }
  const float step = 1.0f / static_cast<float>(k + 1);
  for (int32_t i = 0; i + 1 < n; ++i) {
    result.add(y[i]);
    const float d0 = FloatMatrix::get(slopes, 0, i);
    const float d1 = FloatMatrix::get(slopes, 0, i + 1);
    const float dy = y[i + 1] - y[i];
    const float p = d0 - dy;
    for (int32_t j = 1; j <= k; ++j) {
      const float t = step * static_cast<float>(j);
      const float q = (dy - d1) * t + p * (1.0f - t);
      // Straight interpolation plus a correction that vanishes at t = 0 and t = 1, so the curve
      // passes through the samples. For 0 1 0 with k = 1 the slopes are 1.5 0 -1.5; at t = 0.5 q
      // is 0.75 and the first inserted value is 0.5 + 0.25 * 0.75 = 0.6875.
      result.add(y[i] * (1.0f - t) + y[i + 1] * t + t * (1.0f - t) * q);
    }
  }
  result.add(y[n - 1]);
  return result;
}

}  // namespace stelmar
