/*
 * Defines points and vectors in the plane, as pairs of floats or of 32-bit integers, with static
 * functions that take and return values. Most arithmetic goes through the shared templates
 * eachComponent and componentwise, which receive the operation as an object such as Add{}. Integer
 * sums and products written out here use the wrapping helpers, and floats reach integer types
 * through saturateToInt32. Functions that need a type defined further down are only declared in
 * their struct and get their bodies after the last one.
 */
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/Components.h"
#include "math/IntArithmetic.h"
#include "math/Saturate.h"
#include "math/Scalar.h"

namespace stelmar {

// The two-dimensional family: positions (points) and sizes or displacements (vectors),
// in a float and an integer flavour. All operations are static, take values and return
// new ones; a mixed operation returns the type of its left operand.
//
// Integer arithmetic wraps in 32 bits and integer division never traps (a zero divisor
// gives 0); every float-to-integer conversion saturates, with NaN giving 0.

struct FloatVector2D;
struct FloatPoint2D;
struct IntVector2D;
struct IntPoint2D;

// These specialisations stand ahead of the structs because a template must be specialised before
// the first use that would instantiate it, and the member functions below already call the shared
// templates.
template <>
inline constexpr bool kFloatComponents<FloatVector2D> = true;
template <>
inline constexpr bool kFloatComponents<FloatPoint2D> = true;
template <>
inline constexpr bool kIntComponents<IntVector2D> = true;
template <>
inline constexpr bool kIntComponents<IntPoint2D> = true;
// Set here for the vector but not for IntPoint2D, so a template can tell the two integer types
// apart.
template <>
inline constexpr bool kIntVectorComponents<IntVector2D> = true;

// A plain aggregate that starts at (0, 0). It checks nothing: negative sizes, infinities and NaN
// are all accepted and flow into the results.
struct FloatVector2D {
  float x = 0.0f;
  float y = 0.0f;

  static FloatVector2D create(float x, float y) { return {x, y}; }
  static FloatVector2D createUniform(float v) { return {v, v}; }
  static FloatVector2D zero() { return {0.0f, 0.0f}; }
  static FloatVector2D unitX() { return {1.0f, 0.0f}; }
  static FloatVector2D unitY() { return {0.0f, 1.0f}; }
  // Only declared here, because the point and integer types are still incomplete; a body that
  // builds one of them must come after its definition.
  static FloatPoint2D toFloatPoint2D(FloatVector2D v);
  static IntPoint2D toIntPoint2D(FloatVector2D v);
  static IntVector2D toIntVector2D(FloatVector2D v);

  // (3, 4) gives 5. The squares are formed in float, so a component beyond about 1.8e19 makes the
  // result infinite even though the true length would fit.
  static float norm(FloatVector2D v) { return std::sqrt(v.x * v.x + v.y * v.y); }
  static float distance(FloatVector2D a, FloatVector2D b) { return norm(componentwise(a, b, Subtract{})); }
  // (3, -4) gives 7 for p = 1 and 5 for p = 2. The absolute values are required, since std::pow of
  // a negative base with a fractional exponent is NaN. p must not be 0, because the last step
  // takes the power 1 / p.
  static float pNorm(FloatVector2D v, float p) {
    return std::pow(std::pow(scalar::absolute(v.x), p) + std::pow(scalar::absolute(v.y), p), 1.0f / p);
  }
  static float scalarProduct(FloatVector2D a, FloatVector2D b) { return a.x * b.x + a.y * b.y; }
  static float angle(FloatVector2D a, FloatVector2D b);
  // In radians from -pi to pi, counter-clockwise from the x axis when y points up. std::atan2
  // takes y first and returns 0 for (0, 0), so no zero test is needed.
  static float direction(FloatVector2D v) { return std::atan2(v.y, v.x); }
  static float area(FloatVector2D v) { return v.x * v.y; }
  // The limit applies to the product, not to the sides: 0.001 by 0.0001 counts as zero area
  // although neither side is zero. std::fabs is there because area is negative when just one side
  // is. A NaN product gives false.
  static bool hasZeroArea(FloatVector2D v) { return std::fabs(v.x * v.y) <= FLT_EPSILON; }
  // An absolute limit of about 1.2e-7, whatever scale the caller works in. A NaN component gives
  // false.
  static bool isZero(FloatVector2D v) { return norm(v) <= FLT_EPSILON; }

  static FloatVector2D swapped(FloatVector2D v) { return {v.y, v.x}; }
  // From here on, eachComponent applies one operation to x and to y, while componentwise pairs x
  // with x and y with y.
  static FloatVector2D negate(FloatVector2D v) { return eachComponent(v, Negate{}); }
  static FloatVector2D absolute(FloatVector2D v) { return eachComponent(v, Absolute{}); }
  static FloatVector2D sign(FloatVector2D v) { return eachComponent(v, Sign{}); }
  static FloatVector2D round(FloatVector2D v) { return eachComponent(v, Round{}); }
  static FloatVector2D ceil(FloatVector2D v) { return eachComponent(v, Ceil{}); }
  static FloatVector2D floor(FloatVector2D v) { return eachComponent(v, Floor{}); }
  static FloatVector2D minimum(FloatVector2D a, FloatVector2D b) { return componentwise(a, b, Minimum{}); }
  static FloatVector2D maximum(FloatVector2D a, FloatVector2D b) { return componentwise(a, b, Maximum{}); }
  // Applies one upper bound to both components: (3, 8) with s = 5 gives (3, 5). The maximum
  // overload below does the same with a lower bound.
  static FloatVector2D minimum(FloatVector2D a, float s) { return {scalar::minimum(a.x, s), scalar::minimum(a.y, s)}; }
  static FloatVector2D maximum(FloatVector2D a, float s) { return {scalar::maximum(a.x, s), scalar::maximum(a.y, s)}; }
  static FloatVector2D clamp(FloatVector2D v, FloatVector2D low, FloatVector2D high) {
    return {scalar::clamp(v.x, low.x, high.x), scalar::clamp(v.y, low.y, high.y)};
  }
  static FloatVector2D normalized(FloatVector2D v) {
    // A vector of almost no length has no usable direction and comes back unchanged, so callers
    // cannot rely on a result of length 1. Without this test (0, 0) would become NaN; (3, 4)
    // becomes (0.6, 0.8).
    if (isZero(v)) return v;
    const float n = norm(v);
    return {v.x / n, v.y / n};
  }
  static FloatVector2D clampNorm(FloatVector2D v, float maxNorm) {
    // Only longer vectors change: (6, 8) with maxNorm 5 becomes (3, 4), and the direction is kept.
    // A NaN norm fails the comparison, so that vector is returned as it is. maxNorm should not be
    // negative, since a negative one reverses the vector.
    if (norm(v) > maxNorm) {
      const FloatVector2D n = normalized(v);
      return {n.x * maxNorm, n.y * maxNorm};
    }
    return v;
  }
  // The counterpart of norm and direction: for a positive r, the result has length r and direction
  // angle, in radians, up to rounding.
  static FloatVector2D polar(float r, float angle) { return {r * std::cos(angle), r * std::sin(angle)}; }
  static FloatVector2D linearInterpolation(FloatVector2D a, FloatVector2D b, float t) {
    return {scalar::linearInterpolation(a.x, b.x, t), scalar::linearInterpolation(a.y, b.y, t)};
  }

  static FloatVector2D multiplyComponents(FloatVector2D a, FloatVector2D b) { return componentwise(a, b, Multiply{}); }
  static FloatVector2D divideComponents(FloatVector2D a, FloatVector2D b) { return componentwise(a, b, Divide{}); }
  static FloatVector2D addPoint(FloatVector2D a, FloatPoint2D b);
  static FloatVector2D subtractPoint(FloatVector2D a, FloatPoint2D b);
  static FloatVector2D multiplyByPoint(FloatVector2D a, FloatPoint2D b);
  static FloatVector2D divideByPoint(FloatVector2D a, FloatPoint2D b);
  // The factor is converted once and may be rounded: a float holds integers exactly only up to
  // 16777216, so 16777217 multiplies as 16777216.
  static FloatVector2D multiplyInt(FloatVector2D v, int32_t s) {
    const float f = static_cast<float>(s);
    return {v.x * f, v.y * f};
  }
  // This is a float division, so s = 0 gives infinities or NaN, unlike the integer types, where a
  // zero divisor gives 0.
  static FloatVector2D divideInt(FloatVector2D v, int32_t s) {
    const float f = static_cast<float>(s);
    return {v.x / f, v.y / f};
  }

  static bool equals(FloatVector2D a, FloatVector2D b) { return scalar::equals(a.x, b.x) && scalar::equals(a.y, b.y); }
  static bool notEquals(FloatVector2D a, FloatVector2D b) { return !equals(a, b); }
  static std::string toString(FloatVector2D v, int32_t decimals);
  static FloatVector2D parse(std::string_view text);
};

// Holds the same two floats as FloatVector2D but is a distinct type, so a position cannot be
// passed as a displacement without an explicit conversion such as toFloatVector2D.
struct FloatPoint2D {
  float x = 0.0f;
  float y = 0.0f;

  static FloatPoint2D create(float x, float y) { return {x, y}; }
  static FloatPoint2D createUniform(float v) { return {v, v}; }
  static FloatPoint2D zero() { return {0.0f, 0.0f}; }
  static FloatPoint2D unitX() { return {1.0f, 0.0f}; }
  static FloatPoint2D unitY() { return {0.0f, 1.0f}; }
  static FloatVector2D toFloatVector2D(FloatPoint2D p) { return {p.x, p.y}; }
  static IntPoint2D toIntPoint2D(FloatPoint2D p);
  static IntVector2D toIntVector2D(FloatPoint2D p);

  static float norm(FloatPoint2D p) { return std::sqrt(p.x * p.x + p.y * p.y); }
  static float distance(FloatPoint2D a, FloatPoint2D b) { return norm(componentwise(a, b, Subtract{})); }
  // Saves the square root when distances are only compared. The limit must then be squared too:
  // (0, 0) and (3, 4) give 25, to be tested against 5 * 5.
  static float squaredDistance(FloatPoint2D a, FloatPoint2D b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
  }
  static float pNorm(FloatPoint2D p, float q) { return FloatVector2D::pNorm(toFloatVector2D(p), q); }
  static float scalarProduct(FloatPoint2D a, FloatPoint2D b) { return a.x * b.x + a.y * b.y; }
  // Measured at the origin between the two position vectors, with the sign of
  // FloatVector2D::angle; it is not the angle at a third point.
  static float angle(FloatPoint2D a, FloatPoint2D b) { return FloatVector2D::angle(toFloatVector2D(a), toFloatVector2D(b)); }
  static float direction(FloatPoint2D p) { return std::atan2(p.y, p.x); }
  static bool isZero(FloatPoint2D p) { return norm(p) <= FLT_EPSILON; }
  // Strictly left of the line from a to b; collinear points are not.
  static bool isCounterClockwise(FloatPoint2D a, FloatPoint2D b, FloatPoint2D p) {
    // The cross product of b - a and p - a, written as a comparison of its two halves. For a = (0,
    // 0) and b = (1, 0), p = (0, 1) gives 1 > 0 and is left, while p = (0, -1) is not. In an image
    // frame with y pointing down, left appears as right.
    return (b.x - a.x) * (p.y - a.y) > (b.y - a.y) * (p.x - a.x);
  }

  static FloatPoint2D swapped(FloatPoint2D p) { return {p.y, p.x}; }
  static FloatPoint2D negate(FloatPoint2D p) { return eachComponent(p, Negate{}); }
  static FloatPoint2D absolute(FloatPoint2D p) { return eachComponent(p, Absolute{}); }
  static FloatPoint2D sign(FloatPoint2D p) { return eachComponent(p, Sign{}); }
  static FloatPoint2D round(FloatPoint2D p) { return eachComponent(p, Round{}); }
  static FloatPoint2D ceil(FloatPoint2D p) { return eachComponent(p, Ceil{}); }
  static FloatPoint2D floor(FloatPoint2D p) { return eachComponent(p, Floor{}); }
  static FloatPoint2D minimum(FloatPoint2D a, FloatPoint2D b) { return componentwise(a, b, Minimum{}); }
  static FloatPoint2D maximum(FloatPoint2D a, FloatPoint2D b) { return componentwise(a, b, Maximum{}); }
  static FloatPoint2D clamp(FloatPoint2D p, FloatPoint2D low, FloatPoint2D high) {
    return {scalar::clamp(p.x, low.x, high.x), scalar::clamp(p.y, low.y, high.y)};
  }
  // Follows FloatVector2D::normalized: a point within FLT_EPSILON of the origin is returned
  // unchanged instead of being divided by a length near zero.
  static FloatPoint2D normalized(FloatPoint2D p) {
    if (isZero(p)) return p;
    const float n = norm(p);
    return {p.x / n, p.y / n};
  }
  static FloatPoint2D polar(float r, float angle) { return {r * std::cos(angle), r * std::sin(angle)}; }
  static FloatPoint2D linearInterpolation(FloatPoint2D a, FloatPoint2D b, float t) {
    return {scalar::linearInterpolation(a.x, b.x, t), scalar::linearInterpolation(a.y, b.y, t)};
  }

  static FloatPoint2D multiplyComponents(FloatPoint2D a, FloatPoint2D b) { return componentwise(a, b, Multiply{}); }
  static FloatPoint2D divideComponents(FloatPoint2D a, FloatPoint2D b) { return componentwise(a, b, Divide{}); }
  static FloatPoint2D addVector(FloatPoint2D a, FloatVector2D b) { return componentwise(a, b, Add{}); }
  static FloatPoint2D subtractVector(FloatPoint2D a, FloatVector2D b) { return componentwise(a, b, Subtract{}); }
  static FloatPoint2D multiplyByVector(FloatPoint2D a, FloatVector2D b) { return componentwise(a, b, Multiply{}); }
  static FloatPoint2D divideByVector(FloatPoint2D a, FloatVector2D b) { return componentwise(a, b, Divide{}); }

  static bool equals(FloatPoint2D a, FloatPoint2D b) { return scalar::equals(a.x, b.x) && scalar::equals(a.y, b.y); }
  static bool notEquals(FloatPoint2D a, FloatPoint2D b) { return !equals(a, b); }
  static std::string toString(FloatPoint2D p, int32_t decimals);
  static FloatPoint2D parse(std::string_view text);
};

// The integer size or displacement. Sums and products wrap, so the caller has to keep them within
// 32 bits where the true value matters.
struct IntVector2D {
  int32_t x = 0;
  int32_t y = 0;

  static IntVector2D create(int32_t x, int32_t y) { return {x, y}; }
  static IntVector2D createUniform(int32_t v) { return {v, v}; }
  static IntVector2D zero() { return {0, 0}; }
  static IntVector2D unitX() { return {1, 0}; }
  static IntVector2D unitY() { return {0, 1}; }
  // Exact for magnitudes up to 16777216; larger integers are rounded to the nearest float.
  static FloatPoint2D toFloatPoint2D(IntVector2D v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
  static FloatVector2D toFloatVector2D(IntVector2D v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
  static IntPoint2D toIntPoint2D(IntVector2D v);

  // The sum of squares wraps in 32 bits before the one conversion, as documented.
  static float norm(IntVector2D v) {
    // The sum of squares must stay below 2^31. For (46341, 0) it is 2147488281, which wraps to
    // -2147479015, and the square root of that is NaN.
    return std::sqrt(static_cast<float>(wrappingAdd(wrappingMultiply(v.x, v.x), wrappingMultiply(v.y, v.y))));
  }
  // Has the range limit of norm above. IntPoint2D::distance squares in float and reaches further.
  static float distance(IntVector2D a, IntVector2D b) { return norm(componentwise(a, b, Subtract{})); }
  static int32_t scalarProduct(IntVector2D a, IntVector2D b) {
    return wrappingAdd(wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y));
  }
  // The product must fit in 32 bits: 50000 by 50000 is 2500000000 and wraps to -1794967296.
  // hasZeroArea tests this wrapped value.
  static int32_t area(IntVector2D v) { return wrappingMultiply(v.x, v.y); }
  static bool hasZeroArea(IntVector2D v) { return area(v) == 0; }
  // Compares the components directly, so the wrapping in norm and area has no influence here.
  static bool isZero(IntVector2D v) { return v.x == 0 && v.y == 0; }
  // Only equality is tested, so (0, 0) and two equal negative sides also count as square.
  static bool isSquare(IntVector2D v) { return v.x == v.y; }

  static IntVector2D swapped(IntVector2D v) { return {v.y, v.x}; }
  static IntVector2D negate(IntVector2D v) { return eachComponent(v, Negate{}); }
  static IntVector2D absolute(IntVector2D v) { return eachComponent(v, Absolute{}); }
  static IntVector2D sign(IntVector2D v) { return eachComponent(v, Sign{}); }
  static IntVector2D minimum(IntVector2D a, IntVector2D b) { return componentwise(a, b, Minimum{}); }
  static IntVector2D maximum(IntVector2D a, IntVector2D b) { return componentwise(a, b, Maximum{}); }
  static IntVector2D minimum(IntVector2D a, int32_t s) { return {scalar::minimum(a.x, s), scalar::minimum(a.y, s)}; }
  static IntVector2D maximum(IntVector2D a, int32_t s) { return {scalar::maximum(a.x, s), scalar::maximum(a.y, s)}; }
  static IntVector2D clamp(IntVector2D v, IntVector2D low, IntVector2D high) {
    return {scalar::clamp(v.x, low.x, high.x), scalar::clamp(v.y, low.y, high.y)};
  }
  static IntVector2D polar(float r, float angle) {
    // The products go to the conversion without a rounding step, unlike in
    // IntPoint2D::linearInterpolation. An infinite r at angle 0 gives (2147483647, 0), because
    // infinity times sin(0) is NaN and converts to 0.
    return {saturateToInt32(r * std::cos(angle)), saturateToInt32(r * std::sin(angle))};
  }

  static IntVector2D multiplyComponents(IntVector2D a, IntVector2D b) { return componentwise(a, b, Multiply{}); }
  // Each component is divided on its own, so a zero in b affects only its own side: (8, 5) by (2,
  // 0) gives (4, 0).
  static IntVector2D divideComponents(IntVector2D a, IntVector2D b) { return componentwise(a, b, Divide{}); }
  static IntVector2D addPoint(IntVector2D a, IntPoint2D b);
  static IntVector2D subtractPoint(IntVector2D a, IntPoint2D b);
  static IntVector2D multiplyByPoint(IntVector2D a, IntPoint2D b);
  static IntVector2D divideByPoint(IntVector2D a, IntPoint2D b);

  static bool equals(IntVector2D a, IntVector2D b) { return a.x == b.x && a.y == b.y; }
  static bool notEquals(IntVector2D a, IntVector2D b) { return !equals(a, b); }
  // Compares both members exactly, and C++20 derives != from it.
  bool operator==(const IntVector2D&) const = default;
  static std::string toString(IntVector2D v);
  static IntVector2D parse(std::string_view text);
};

struct IntPoint2D {
  int32_t x = 0;
  int32_t y = 0;

  static IntPoint2D create(int32_t x, int32_t y) { return {x, y}; }
  static IntPoint2D createUniform(int32_t v) { return {v, v}; }
  static IntPoint2D zero() { return {0, 0}; }
  static FloatPoint2D toFloatPoint2D(IntPoint2D p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
  static FloatVector2D toFloatVector2D(IntPoint2D p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
  static IntVector2D toIntVector2D(IntPoint2D p) { return {p.x, p.y}; }

  // Goes through IntVector2D::norm and so keeps its limit on the sum of squares, which distance
  // below does not have.
  static float norm(IntPoint2D p) { return IntVector2D::norm(toIntVector2D(p)); }
  // Differences are converted before squaring, so large coordinates do not wrap here.
  static float distance(IntPoint2D a, IntPoint2D b) {
    // The subtraction itself still wraps, so coordinates must lie less than 2^31 apart: 2000000000
    // and -2000000000 differ by 4000000000, which becomes -294967296.
    return FloatPoint2D::norm({static_cast<float>(wrappingSubtract(a.x, b.x)), static_cast<float>(wrappingSubtract(a.y, b.y))});
  }
  static int32_t scalarProduct(IntPoint2D a, IntPoint2D b) {
    return wrappingAdd(wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y));
  }
  static bool isZero(IntPoint2D p) { return p.x == 0 && p.y == 0; }

  static IntPoint2D swapped(IntPoint2D p) { return {p.y, p.x}; }
  static IntPoint2D negate(IntPoint2D p) { return eachComponent(p, Negate{}); }
  static IntPoint2D absolute(IntPoint2D p) { return eachComponent(p, Absolute{}); }
  static IntPoint2D sign(IntPoint2D p) { return eachComponent(p, Sign{}); }
  static IntPoint2D minimum(IntPoint2D a, IntPoint2D b) { return componentwise(a, b, Minimum{}); }
  static IntPoint2D maximum(IntPoint2D a, IntPoint2D b) { return componentwise(a, b, Maximum{}); }
  static IntPoint2D clamp(IntPoint2D p, IntPoint2D low, IntPoint2D high) {
    return {scalar::clamp(p.x, low.x, high.x), scalar::clamp(p.y, low.y, high.y)};
  }
  // Interpolates in float and rounds to nearest (halves away from zero).
  static IntPoint2D linearInterpolation(IntPoint2D a, IntPoint2D b, float t) {
    // The detour through float means that coordinates beyond 16777216 can shift slightly, even at
    // the end points.
    const FloatPoint2D p = FloatPoint2D::linearInterpolation(toFloatPoint2D(a), toFloatPoint2D(b), t);
    // Rounding comes before the conversion, so 2.5 becomes 3 and -2.5 becomes -3.
    return {saturateToInt32(std::round(p.x)), saturateToInt32(std::round(p.y))};
  }

  static IntPoint2D multiplyComponents(IntPoint2D a, IntPoint2D b) { return componentwise(a, b, Multiply{}); }
  static IntPoint2D divideComponents(IntPoint2D a, IntPoint2D b) { return componentwise(a, b, Divide{}); }
  static IntPoint2D addVector(IntPoint2D a, IntVector2D b) { return componentwise(a, b, Add{}); }
  static IntPoint2D subtractVector(IntPoint2D a, IntVector2D b) { return componentwise(a, b, Subtract{}); }
  static IntPoint2D multiplyByVector(IntPoint2D a, IntVector2D b) { return componentwise(a, b, Multiply{}); }
  static IntPoint2D divideByVector(IntPoint2D a, IntVector2D b) { return componentwise(a, b, Divide{}); }

  static bool equals(IntPoint2D a, IntPoint2D b) { return a.x == b.x && a.y == b.y; }
  static bool notEquals(IntPoint2D a, IntPoint2D b) { return !equals(a, b); }
  bool operator==(const IntPoint2D&) const = default;
  static std::string toString(IntPoint2D p);
  static IntPoint2D parse(std::string_view text);
};

// ---- Conversions and mixed operations ------------------------------------------------

inline FloatPoint2D FloatVector2D::toFloatPoint2D(FloatVector2D v) { return {v.x, v.y}; }
// A plain cast of a float outside the int32_t range is undefined behaviour, so the conversions go
// through saturateToInt32: 3e9 becomes 2147483647.
inline IntPoint2D FloatVector2D::toIntPoint2D(FloatVector2D v) { return {saturateToInt32(v.x), saturateToInt32(v.y)}; }
inline IntVector2D FloatVector2D::toIntVector2D(FloatVector2D v) { return {saturateToInt32(v.x), saturateToInt32(v.y)}; }
inline IntPoint2D FloatPoint2D::toIntPoint2D(FloatPoint2D p) { return {saturateToInt32(p.x), saturateToInt32(p.y)}; }
inline IntVector2D FloatPoint2D::toIntVector2D(FloatPoint2D p) { return {saturateToInt32(p.x), saturateToInt32(p.y)}; }
inline IntPoint2D IntVector2D::toIntPoint2D(IntVector2D v) { return {v.x, v.y}; }

// Here b only supplies numbers and the result is a vector. FloatPoint2D::addVector forms the same
// kind of sum but returns a point.
inline FloatVector2D FloatVector2D::addPoint(FloatVector2D a, FloatPoint2D b) { return componentwise(a, b, Add{}); }
inline FloatVector2D FloatVector2D::subtractPoint(FloatVector2D a, FloatPoint2D b) { return componentwise(a, b, Subtract{}); }
inline FloatVector2D FloatVector2D::multiplyByPoint(FloatVector2D a, FloatPoint2D b) { return componentwise(a, b, Multiply{}); }
inline FloatVector2D FloatVector2D::divideByPoint(FloatVector2D a, FloatPoint2D b) { return componentwise(a, b, Divide{}); }

inline IntVector2D IntVector2D::addPoint(IntVector2D a, IntPoint2D b) { return componentwise(a, b, Add{}); }
inline IntVector2D IntVector2D::subtractPoint(IntVector2D a, IntPoint2D b) { return componentwise(a, b, Subtract{}); }
inline IntVector2D IntVector2D::multiplyByPoint(IntVector2D a, IntPoint2D b) { return componentwise(a, b, Multiply{}); }
inline IntVector2D IntVector2D::divideByPoint(IntVector2D a, IntPoint2D b) { return componentwise(a, b, Divide{}); }

// ---- Operators ------------------------------------------------------------------------
// The shared operators are in geometry/Components.h.

inline FloatVector2D scalarTimesFloatVector2D(float s, FloatVector2D v) { return s * v; }
// A named form of s * p with the scalar first, which can be passed as a function pointer where an
// operator expression cannot.
inline FloatPoint2D scalarTimesFloatPoint2D(float s, FloatPoint2D p) { return s * p; }

}  // namespace stelmar
