#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace stelmar
