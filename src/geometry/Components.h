#pragma once

#include <cmath>
#include <cstdint>

#include "math/IntArithmetic.h"
#include "math/Saturate.h"
#include "math/Scalar.h"

namespace stelmar {

// The per-component operations of the point and vector records, written once for the
// 2D and 3D, float and integer flavours. The records stay plain aggregates with their
// own members (a base class would break their brace initialisation), so the shared
// operations are free templates that the records' statics and operators call.

// One component's arithmetic: float as IEEE, integer wrapping in 32 bits with a
// division that never traps.
struct Add {
  float operator()(float a, float b) const { return a + b; }
  int32_t operator()(int32_t a, int32_t b) const { return wrappingAdd(a, b); }
};
struct Subtract {
  float operator()(float a, float b) const { return a - b; }
  int32_t operator()(int32_t a, int32_t b) const { return wrappingSubtract(a, b); }
};
struct Multiply {
  float operator()(float a, float b) const { return a * b; }
  int32_t operator()(int32_t a, int32_t b) const { return wrappingMultiply(a, b); }
};
struct Divide {
  float operator()(float a, float b) const { return a / b; }
  int32_t operator()(int32_t a, int32_t b) const { return truncatingDivide(a, b); }
};
struct Minimum {
  template <typename T>
  T operator()(T a, T b) const { return scalar::minimum(a, b); }
};
struct Maximum {
  template <typename T>
  T operator()(T a, T b) const { return scalar::maximum(a, b); }
};
struct Negate {
  float operator()(float a) const { return -a; }
  int32_t operator()(int32_t a) const { return wrappingNegate(a); }
};
struct Absolute {
  float operator()(float a) const { return scalar::absolute(a); }
  int32_t operator()(int32_t a) const { return wrappingAbsolute(a); }
};
struct Sign {
  template <typename T>
  T operator()(T a) const { return scalar::sign(a); }
};
struct Round {
  float operator()(float a) const { return std::round(a); }
};
struct Ceil {
  float operator()(float a) const { return std::ceil(a); }
};
struct Floor {
  float operator()(float a) const { return std::floor(a); }
};

// A record of a's type from f of each pair of components of a and b; the left operand's
// type is the result's, as in every mixed operation.
template <typename A, typename B, typename F>
A componentwise(A a, B b, F f) {
  if constexpr (requires { a.z; }) {
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
  } else {
    return {f(a.x, b.x), f(a.y, b.y)};
  }
}

template <typename A, typename F>
A eachComponent(A a, F f) {
  if constexpr (requires { a.z; }) {
    return {f(a.x), f(a.y), f(a.z)};
  } else {
    return {f(a.x), f(a.y)};
  }
}

// Whether f holds for every pair of components, tested in order x, y, z.
template <typename A, typename F>
bool everyComponent(A a, A b, F f) {
  if constexpr (requires { a.z; }) {
    return f(a.x, b.x) && f(a.y, b.y) && f(a.z, b.z);
  } else {
    return f(a.x, b.x) && f(a.y, b.y);
  }
}

// Which records the shared operators serve; each family's header marks its own.
template <typename T>
inline constexpr bool kFloatComponents = false;
template <typename T>
inline constexpr bool kIntComponents = false;
// The integer vectors also scale by a float on the right; the integer points do not.
template <typename T>
inline constexpr bool kIntVectorComponents = false;

template <typename T>
concept FloatComponents = kFloatComponents<T>;
template <typename T>
concept IntComponents = kIntComponents<T>;
template <typename T>
concept IntVectorComponents = kIntVectorComponents<T>;

// ---- Operators ------------------------------------------------------------------------
// Comparisons need their relation on every component: a partial order, and any NaN
// makes all four false.

template <FloatComponents T>
T operator+(T a, T b) { return componentwise(a, b, Add{}); }
template <FloatComponents T>
T operator-(T a, T b) { return componentwise(a, b, Subtract{}); }
template <FloatComponents T>
T operator*(T v, float s) { return eachComponent(v, [s](float c) { return c * s; }); }
template <FloatComponents T>
T operator/(T v, float s) { return eachComponent(v, [s](float c) { return c / s; }); }
template <FloatComponents T>
T operator*(float s, T v) { return eachComponent(v, [s](float c) { return s * c; }); }
template <FloatComponents T>
T operator/(float s, T v) { return eachComponent(v, [s](float c) { return s / c; }); }

// Integer values times or over a float are computed in f32 and truncated (saturating).
// The double overloads only keep literals like v * 0.5 unambiguous.
template <IntComponents T>
T operator+(T a, T b) { return componentwise(a, b, Add{}); }
template <IntComponents T>
T operator-(T a, T b) { return componentwise(a, b, Subtract{}); }
template <IntComponents T>
T operator*(T v, int32_t s) { return eachComponent(v, [s](int32_t c) { return wrappingMultiply(c, s); }); }
template <IntComponents T>
T operator/(T v, int32_t s) { return eachComponent(v, [s](int32_t c) { return truncatingDivide(c, s); }); }
template <IntComponents T>
T operator*(int32_t s, T v) { return eachComponent(v, [s](int32_t c) { return wrappingMultiply(s, c); }); }
template <IntComponents T>
T operator/(int32_t s, T v) { return eachComponent(v, [s](int32_t c) { return truncatingDivide(s, c); }); }
template <IntComponents T>
T operator*(float s, T v) {
  return eachComponent(v, [s](int32_t c) { return saturateToInt32(s * static_cast<float>(c)); });
}
template <IntComponents T>
T operator/(float s, T v) {
  return eachComponent(v, [s](int32_t c) { return saturateToInt32(s / static_cast<float>(c)); });
}
template <IntComponents T>
T operator*(double s, T v) { return static_cast<float>(s) * v; }
template <IntComponents T>
T operator/(double s, T v) { return static_cast<float>(s) / v; }

template <IntVectorComponents T>
T operator*(T v, float s) {
  return eachComponent(v, [s](int32_t c) { return saturateToInt32(static_cast<float>(c) * s); });
}
template <IntVectorComponents T>
T operator/(T v, float s) {
  return eachComponent(v, [s](int32_t c) { return saturateToInt32(static_cast<float>(c) / s); });
}
template <IntVectorComponents T>
T operator*(T v, double s) { return v * static_cast<float>(s); }
template <IntVectorComponents T>
T operator/(T v, double s) { return v / static_cast<float>(s); }

template <typename T>
  requires FloatComponents<T> || IntComponents<T>
bool operator<(T a, T b) { return everyComponent(a, b, [](auto p, auto q) { return p < q; }); }
template <typename T>
  requires FloatComponents<T> || IntComponents<T>
bool operator>(T a, T b) { return everyComponent(a, b, [](auto p, auto q) { return p > q; }); }
template <typename T>
  requires FloatComponents<T> || IntComponents<T>
bool operator<=(T a, T b) { return everyComponent(a, b, [](auto p, auto q) { return p <= q; }); }
template <typename T>
  requires FloatComponents<T> || IntComponents<T>
bool operator>=(T a, T b) { return everyComponent(a, b, [](auto p, auto q) { return p >= q; }); }

}  // namespace stelmar
