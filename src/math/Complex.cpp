/*
 * Does single-precision complex arithmetic and applies it element by element to lists. The value
 * functions work on plain copies. The list functions leave their list unchanged, except
 * addInPlace, which writes into its own elements. Text written by toString can be read back by
 * parse.
 */
#include "math/Complex.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Format.h"
#include "math/TextSplit.h"

namespace stelmar {

FloatComplex FloatComplex::rootOfUnity(int32_t n, int32_t k) {
  const float pi = 3.1415927f;
  // Doubling k as a float avoids integer overflow. For n = 4 and k = 1, x is about 1.5708 and the
  // result about (0, 1).
  const float kf = static_cast<float>(k);
  const float x = (kf + kf) * pi / static_cast<float>(n);
  return {std::cos(x), std::sin(x)};
}

float FloatComplex::abs(FloatComplex z) {
  return std::sqrt(z.real * z.real + z.imaginary * z.imaginary);
}

FloatComplex FloatComplex::exponential(FloatComplex z) {
  const float e = std::exp(z.real);
  return {e * std::cos(z.imaginary), e * std::sin(z.imaginary)};
}

// The imaginary part lies between -pi and pi; zero gives a real part of minus infinity.
FloatComplex FloatComplex::logarithm(FloatComplex z) {
  return {std::log(abs(z)), std::atan2(z.imaginary, z.real)};
}

std::string FloatComplex::toString(FloatComplex z, int32_t decimals) {
  const int precision = decimals < 0 ? 0 : decimals;
  return format("%.*f%s%.*fi", precision, static_cast<double>(z.real),
                z.imaginary > 0.0f ? " +" : " ", precision, static_cast<double>(z.imaginary));
}

FloatComplex FloatComplex::parse(std::string_view text) {
  // In "1.00 +2.00i" the plus is used up as the separator; in "1.00 -2.00i" the split at the blank
  // keeps the minus. strtof stops at the i.
  const bool plus = text.find('+') != std::string_view::npos;
  const std::vector<std::string> pieces = stelmar::text::splitAt(text, plus ? "+" : " ");
  FloatComplex z;
  if (!pieces.empty()) z.real = std::strtof(pieces[0].c_str(), nullptr);
  if (pieces.size() > 1) z.imaginary = std::strtof(pieces[1].c_str(), nullptr);
  return z;
}

FloatComplex operator/(FloatComplex a, FloatComplex b) {
  // Squaring the root again rounds differently from using the sum directly, so shortening this can
  // change the last bits. For (1 + 2i) / (3 + 4i), d is 25 and the result (0.44, 0.08).
  const float m = std::sqrt(b.real * b.real + b.imaginary * b.imaginary);
  const float d = m * m;
  return {(a.real * b.real + a.imaginary * b.imaginary) / d,
          (a.imaginary * b.real - a.real * b.imaginary) / d};
}

FloatComplex operator/(float f, FloatComplex z) {
  const float m = std::sqrt(z.real * z.real + z.imaginary * z.imaginary);
  const float d = m * m;
  // The conjugate over the squared magnitude: 1 / (2i) gives -0.5i.
  return {z.real * f / d, -(z.imaginary * f) / d};
}

// The tolerance is absolute and applies to each part separately; a NaN part makes the values
// unequal.
bool operator==(FloatComplex a, FloatComplex b) {
  return std::fabs(a.real - b.real) <= FLT_EPSILON && std::fabs(a.imaginary - b.imaginary) <= FLT_EPSILON;
}

}  // namespace stelmar

namespace stelmar {

FloatComplexVectorList FloatComplexVectorList::createFilled(int32_t count, FloatComplex value) {
  FloatComplexVectorList list(count);
  for (int32_t i = 0; i < count; ++i) list.add(value);
  return list;
}

FloatComplexVectorList FloatComplexVectorList::of(std::initializer_list<FloatComplex> values) {
  FloatComplexVectorList list(static_cast<int32_t>(values.size()));
  for (FloatComplex v : values) list.add(v);
  return list;
}

FloatComplexVectorList FloatComplexVectorList::copy() const {
  return FloatComplexVectorList(VectorList<FloatComplex>::copy());
}

FloatComplex FloatComplexVectorList::sum() const {
  FloatComplex s = FloatComplex::zero();
  for (const FloatComplex& z : *this) s = s + z;
  return s;
}

// An empty list divides zero by zero, so both parts are NaN.
FloatComplex FloatComplexVectorList::mean() const { return sum() / static_cast<float>(count()); }

FloatVectorList FloatComplexVectorList::reals() const {
  FloatVectorList list(count());
  for (const FloatComplex& z : *this) list.add(z.real);
  return list;
}

FloatVectorList FloatComplexVectorList::imaginaries() const {
  FloatVectorList list(count());
  for (const FloatComplex& z : *this) list.add(z.imaginary);
  return list;
}

FloatVectorList FloatComplexVectorList::absolutes() const {
  FloatVectorList list(count());
  for (const FloatComplex& z : *this) list.add(FloatComplex::abs(z));
  return list;
}

void FloatComplexVectorList::addInPlace(const FloatComplexVectorList& other) {
  // Elements beyond the shorter list keep their values.
  const int32_t n = std::min(count(), other.count());
  for (int32_t i = 0; i < n; ++i) pointer()[i] = pointer()[i] + other.pointer()[i];
}

FloatComplexVectorList FloatComplexVectorList::plus(FloatComplex c) const {
  FloatComplexVectorList list(count());
  for (const FloatComplex& z : *this) list.add(z + c);
  return list;
}

FloatComplexVectorList FloatComplexVectorList::minus(FloatComplex c) const {
  FloatComplexVectorList list(count());
  for (const FloatComplex& z : *this) list.add(z + (-c));
  return list;
}

std::string FloatComplexVectorList::toString(std::string_view separator, int32_t decimals) const {
  return text::join(count(), separator, [&](int32_t i) { return FloatComplex::toString(pointer()[i], decimals); });
}

}  // namespace stelmar
