#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/VectorList.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// Single-precision complex value, real part first. A plain value record.
struct FloatComplex {
  float real = 0.0f;
  float imaginary = 0.0f;

  static FloatComplex create(float real, float imaginary) { return {real, imaginary}; }
  static FloatComplex zero() { return {0.0f, 0.0f}; }
  // (cos x, sin x) with x = (k + k) * pi / n, all in float; the spectra of the motion
  // analysis were calibrated with this rounding.
  static FloatComplex rootOfUnity(int32_t n, int32_t k);
  static float abs(FloatComplex z);
  static FloatComplex conjugate(FloatComplex z) { return {z.real, -z.imaginary}; }
  static FloatComplex exponential(FloatComplex z);
  static FloatComplex logarithm(FloatComplex z);
  // "1.00 +2.00i", "1.00 -2.00i", "1.00 0.00i"; a negative decimals counts as 0.
  static std::string toString(FloatComplex z, int32_t decimals);
  // Split at "+" when there is one, else at blanks; the first two pieces are read as
  // floats, a missing piece reads as 0.
  static FloatComplex parse(std::string_view text);
};

inline FloatComplex operator-(FloatComplex z) { return {-z.real, -z.imaginary}; }
inline FloatComplex operator+(FloatComplex a, FloatComplex b) {
  return {a.real + b.real, a.imaginary + b.imaginary};
}
inline FloatComplex operator*(FloatComplex a, FloatComplex b) {
  return {a.real * b.real - a.imaginary * b.imaginary, a.real * b.imaginary + a.imaginary * b.real};
}
inline FloatComplex operator*(FloatComplex z, float f) { return {z.real * f, z.imaginary * f}; }
inline FloatComplex operator*(float f, FloatComplex z) { return {z.real * f, z.imaginary * f}; }
FloatComplex operator/(FloatComplex a, FloatComplex b);
inline FloatComplex operator/(FloatComplex z, float f) { return {z.real / f, z.imaginary / f}; }
FloatComplex operator/(float f, FloatComplex z);
bool operator==(FloatComplex a, FloatComplex b);
inline bool operator!=(FloatComplex a, FloatComplex b) { return !(a == b); }

// A list of complex values with the direct and the fast Fourier transform. The
// transforms return lists whose count equals their capacity from the start.
class FloatComplexVectorList : public VectorList<FloatComplex> {
 public:
  FloatComplexVectorList() = default;
  explicit FloatComplexVectorList(int32_t capacity) : VectorList<FloatComplex>(capacity, true) {}
  FloatComplexVectorList(FloatComplexVectorList&&) = default;
  FloatComplexVectorList& operator=(FloatComplexVectorList&&) = default;
  ~FloatComplexVectorList() override = default;

  static FloatComplexVectorList create() { return FloatComplexVectorList(); }
  static FloatComplexVectorList createWithCapacity(int32_t capacity) {
    return FloatComplexVectorList(capacity);
  }
  static FloatComplexVectorList createFilled(int32_t count, FloatComplex value);
  static FloatComplexVectorList zeros(int32_t count) { return createFilled(count, FloatComplex::zero()); }
  static FloatComplexVectorList of(std::initializer_list<FloatComplex> values);

  FloatComplexVectorList copy() const;

  virtual FloatComplex sum() const;
  virtual FloatVectorList reals() const;
  virtual FloatVectorList imaginaries() const;
  virtual FloatVectorList absolutes() const;
  virtual FloatComplex mean() const;

  void addInPlace(const FloatComplexVectorList& other);
  FloatComplexVectorList plus(FloatComplex c) const;
  FloatComplexVectorList minus(FloatComplex c) const;
  std::string toString(std::string_view separator, int32_t decimals) const;

  FloatComplexVectorList discreteFourierTransform() const;
  FloatComplexVectorList inverseDiscreteFourierTransform() const;
  // The fast transform is the DFT only for a count that is a power of two (see
  // fastFourierTransform). A scratch, when given, must hold scratchSize(count)
  // elements; without one a scratch is made and released per call.
  FloatComplexVectorList fourierTransform(FloatComplexVectorList* scratch = nullptr) const;
  // The output must hold at least count elements; positions the transform leaves
  // unwritten keep their values.
  void fourierTransformInto(FloatComplexVectorList& output, FloatComplexVectorList* scratch = nullptr) const;
  void fourierTransformInPlace(FloatComplexVectorList* scratch = nullptr);
  FloatComplexVectorList inverseFourierTransform() const;

  // floor(log2(n) + 1) * n in float; 0 for n below 1.
  static int32_t scratchSize(int32_t n);
  static FloatComplexVectorList createScratch(int32_t n);

 private:
  explicit FloatComplexVectorList(VectorList<FloatComplex>&& list)
      : VectorList<FloatComplex>(std::move(list)) {}
  // A zero-filled list whose count is its capacity.
  static FloatComplexVectorList filledWithZeros(int32_t n);
  void transformInto(FloatComplex* output, FloatComplexVectorList* scratch) const;
};

}  // namespace stelmar
