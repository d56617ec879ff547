/*
 * Defines four small value types, a vector and a point in float and in int32_t, whose operations
 * are static functions that take and return copies. Most component-wise work goes through
 * eachComponent or componentwise with a functor such as Add or Floor, so the arithmetic rules live
 * in those functors and not in the structs. Vector and point stay separate types, and a mixed
 * operation returns the type of its first argument. Members that need a struct still incomplete at
 * their declaration are only declared there and get inline bodies after the last struct.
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

// The three-dimensional family, with the rules of the two-dimensional one: float
// equality within FLT_EPSILON, saturating truncation from float to integer, wrapping
// integer arithmetic and integer division that never traps.

struct FloatVector3D;
struct FloatPoint3D;
struct IntVector3D;
struct IntPoint3D;

// A variable template must be specialised before a use would instantiate its primary, so these
// flags stand ahead of the struct bodies that call the shared helpers. The forward declarations
// are enough, because an incomplete type is allowed as a template argument.
template <>
inline constexpr bool kFloatComponents<FloatVector3D> = true;
template <>
inline constexpr bool kFloatComponents<FloatPoint3D> = true;
template <>
inline constexpr bool kIntComponents<IntVector3D> = true;
template <>
inline constexpr bool kIntComponents<IntPoint3D> = true;
// IntVector3D alone gets this second flag; IntPoint3D has just kIntComponents, so code that tests
// the flag can tell the two integer types apart.
template <>
inline constexpr bool kIntVectorComponents<IntVector3D> = true;

// An aggregate with no constructors: the braces {x, y, z} used throughout fill the fields in
// declaration order, so reordering the fields would silently change those initialisers.
struct FloatVector3D {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static FloatVector3D create(float x, float y, float z) { return {x, y, z}; }
  static FloatVector3D createUniform(float v) { return {v, v, v}; }
  static FloatVector3D zero() { return {0.0f, 0.0f, 0.0f}; }
  static FloatVector3D unitX() { return {1.0f, 0.0f, 0.0f}; }
  static FloatVector3D unitY() { return {0.0f, 1.0f, 0.0f}; }
  static FloatVector3D unitZ() { return {0.0f, 0.0f, 1.0f}; }
  // The result types of these conversions are still incomplete here, and a body that returns one
  // by value needs the full definition.
  static FloatPoint3D toFloatPoint3D(FloatVector3D v);
  static IntPoint3D toIntPoint3D(FloatVector3D v);
  static IntVector3D toIntVector3D(FloatVector3D v);

  // The squares are formed before the root, so a component above about 1.8e19 overflows to
  // infinity even though the length itself would fit a float. (2, 3, 6) gives sqrt(49) = 7.
  static float norm(FloatVector3D v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  static float distance(FloatVector3D a, FloatVector3D b) { return norm(componentwise(a, b, Subtract{})); }
  // For (1, 2, 2), p = 1 gives the sum 5 and p = 2 the usual length 3. The absolute values keep a
  // negative base away from pow, which returns NaN for one when p is not a whole number. p must
  // not be zero, because the outer exponent is 1 / p.
  static float pNorm(FloatVector3D v, float p) {
    return std::pow(std::pow(scalar::absolute(v.x), p) + std::pow(scalar::absolute(v.y), p) +
                        std::pow(scalar::absolute(v.z), p),
                    1.0f / p);
  }
  static float scalarProduct(FloatVector3D a, FloatVector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments matters: unitX with unitY gives unitZ, and swapping them gives its
  // negative.
  static FloatVector3D crossProduct(FloatVector3D a, FloatVector3D b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Signed angle in radians between -pi and pi. Swapping a and b flips the sign unless the z
  // component of their cross product is zero.
  static float angle(FloatVector3D a, FloatVector3D b);
  // Angle in the x-y plane, measured from the x axis; z has no influence, so (0, 2, 5) gives pi/2.
  static float direction(FloatVector3D v) { return std::atan2(v.y, v.x); }
  // The product keeps its sign: (-2, 3, 4) gives -24.
  static float volume(FloatVector3D v) { return v.x * v.y * v.z; }
  // The tolerance applies to the product, not to each side: a cube with sides of 0.001 has a
  // volume of about 1e-9 and counts as zero, although isZero is false for it.
  static bool hasZeroVolume(FloatVector3D v) { return std::fabs(v.x * v.y * v.z) <= FLT_EPSILON; }
  // Tests the length, not each component. A NaN component makes the comparison false, so such a
  // vector is not reported as zero.
  static bool isZero(FloatVector3D v) { return norm(v) <= FLT_EPSILON; }
  // Raises "Index out of bounds in FloatVector3D" outside 0..2.
  static float get(FloatVector3D v, int32_t index);

  static FloatVector3D negate(FloatVector3D v) { return eachComponent(v, Negate{}); }
  static FloatVector3D absolute(FloatVector3D v) { return eachComponent(v, Absolute{}); }
  static FloatVector3D sign(FloatVector3D v) { return eachComponent(v, Sign{}); }
  static FloatVector3D round(FloatVector3D v) { return eachComponent(v, Round{}); }
  static FloatVector3D ceil(FloatVector3D v) { return eachComponent(v, Ceil{}); }
  static FloatVector3D floor(FloatVector3D v) { return eachComponent(v, Floor{}); }
  static FloatVector3D minimum(FloatVector3D a, FloatVector3D b) { return componentwise(a, b, Minimum{}); }
  static FloatVector3D maximum(FloatVector3D a, FloatVector3D b) { return componentwise(a, b, Maximum{}); }
  // Each component has its own limits: (5, -1, 2) between (0, 0, 0) and (3, 3, 3) becomes (3, 0,
  // 2).
  static FloatVector3D clamp(FloatVector3D v, FloatVector3D low, FloatVector3D high) {
    return {scalar::clamp(v.x, low.x, high.x), scalar::clamp(v.y, low.y, high.y), scalar::clamp(v.z, low.z, high.z)};
  }
  static FloatVector3D normalized(FloatVector3D v) {
    // Avoids dividing by a zero length. The input comes back as it is, so a caller can't assume
    // that the result has length 1 when v may be this short.
    if (isZero(v)) return v;
    const float n = norm(v);
    return {v.x / n, v.y / n, v.z / n};
  }
  static FloatVector3D clampNorm(FloatVector3D v, float maxNorm) {
    // Only shortens: (0, 6, 8) with maxNorm 5 has length 10 and becomes (0, 3, 4), while a vector
    // already within the limit is returned unchanged, without rounding from a needless rescale.
    if (norm(v) > maxNorm) {
      const FloatVector3D n = normalized(v);
      return {n.x * maxNorm, n.y * maxNorm, n.z * maxNorm};
    }
    return v;
  }
  // t goes to the scalar function as it is, so what happens outside 0..1 is decided there and is
  // the same for the three components.
  static FloatVector3D linearInterpolation(FloatVector3D a, FloatVector3D b, float t) {
    return {scalar::linearInterpolation(a.x, b.x, t), scalar::linearInterpolation(a.y, b.y, t),
            scalar::linearInterpolation(a.z, b.z, t)};
  }

  static FloatVector3D multiplyComponents(FloatVector3D a, FloatVector3D b) { return componentwise(a, b, Multiply{}); }
  static FloatVector3D divideComponents(FloatVector3D a, FloatVector3D b) { return componentwise(a, b, Divide{}); }
  // The result is a vector because the first argument is one; the point versions named addVector,
  // subtractVector and so on give a point.
  static FloatVector3D addPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D subtractPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D multiplyByPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D divideByPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D multiplyInt(FloatVector3D v, int32_t s) {
    // A float holds whole numbers exactly only up to 2^24, so a factor of 16777217 is applied as
    // 16777216.
    const float f = static_cast<float>(s);
    return {v.x * f, v.y * f, v.z * f};
  }
  static FloatVector3D divideInt(FloatVector3D v, int32_t s) {
    // Dividing in float keeps the fraction, so (1, 0, 0) divided by 2 gives 0.5 in x. A zero
    // divisor gives infinities or NaN instead of a trap.
    const float f = static_cast<float>(s);
    return {v.x / f, v.y / f, v.z / f};
  }

  // Equality with a tolerance is not transitive: 0 matches 1e-7 and 1e-7 matches 2e-7, but 0 does
  // not match 2e-7. It therefore can't serve as the equality of a hashed or sorted key.
  static bool equals(FloatVector3D a, FloatVector3D b) {
    return scalar::equals(a.x, b.x) && scalar::equals(a.y, b.y) && scalar::equals(a.z, b.z);
  }
  static bool notEquals(FloatVector3D a, FloatVector3D b) { return !equals(a, b); }
  static std::string toString(FloatVector3D v, int32_t decimals);
  static FloatVector3D parse(std::string_view text);
};

// Has the same fields as FloatVector3D but no implicit conversion to or from it, so passing a
// point to a vector function takes an explicit toFloatVector3D.
struct FloatPoint3D {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static FloatPoint3D create(float x, float y, float z) { return {x, y, z}; }
  static FloatPoint3D createUniform(float v) { return {v, v, v}; }
  static FloatPoint3D zero() { return {0.0f, 0.0f, 0.0f}; }
  static FloatVector3D toFloatVector3D(FloatPoint3D p) { return {p.x, p.y, p.z}; }
  static IntPoint3D toIntPoint3D(FloatPoint3D p);
  static IntVector3D toIntVector3D(FloatPoint3D p);
  // (r cos theta sin phi, r sin theta sin phi, r cos phi)
  static FloatPoint3D fromSpherical(float r, float theta, float phi) {
    // phi is measured from the z axis and theta around it, both in radians: r = 2, theta = 0, phi
    // = pi/2 gives about (2, 0, 0). For positive r and phi strictly between 0 and pi, the
    // functions norm, azimuth and inclination recover the three inputs up to rounding and full
    // turns of theta.
    return {r * std::cos(theta) * std::sin(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(phi)};
  }

  static float norm(FloatPoint3D p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
  // Orders points by length just as norm does, without the root; a limit compared against it must
  // be squared too.
  static float squaredNorm(FloatPoint3D p) { return p.x * p.x + p.y * p.y + p.z * p.z; }
  static float distance(FloatPoint3D a, FloatPoint3D b) { return norm(componentwise(a, b, Subtract{})); }
  static float pNorm(FloatPoint3D p, float q) { return FloatVector3D::pNorm(toFloatVector3D(p), q); }
  static float scalarProduct(FloatPoint3D a, FloatPoint3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static FloatPoint3D crossProduct(FloatPoint3D a, FloatPoint3D b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float angle(FloatPoint3D a, FloatPoint3D b) { return FloatVector3D::angle(toFloatVector3D(a), toFloatVector3D(b)); }
  // Ranges from -pi to pi. On the z axis, where x and y are both zero, the direction is undefined
  // and atan2 still returns a value without failing.
  static float azimuth(FloatPoint3D p) { return std::atan2(p.y, p.x); }
  // Exactly 0 at the origin (compared exactly, not within epsilon).
  static float inclination(FloatPoint3D p) {
    const float n = norm(p);
    // At the origin p.z / n would be 0 / 0, which is NaN.
    if (n == 0.0f) return 0.0f;
    // Rounding may push the quotient just outside -1..1, where acos has no value. (0, 0, -3) gives
    // acos(-1) = pi, the far end of the range 0..pi.
    return std::acos(scalar::clamp(p.z / n, -1.0f, 1.0f));
  }
  static bool isZero(FloatPoint3D p) { return norm(p) <= FLT_EPSILON; }
  // Rejects NaN alone; an infinite component still passes.
  static bool isNumber(FloatPoint3D p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z); }

  static FloatPoint3D negate(FloatPoint3D p) { return eachComponent(p, Negate{}); }
  static FloatPoint3D absolute(FloatPoint3D p) { return eachComponent(p, Absolute{}); }
  static FloatPoint3D sign(FloatPoint3D p) { return eachComponent(p, Sign{}); }
  static FloatPoint3D round(FloatPoint3D p) { return eachComponent(p, Round{}); }
  static FloatPoint3D ceil(FloatPoint3D p) { return eachComponent(p, Ceil{}); }
  static FloatPoint3D floor(FloatPoint3D p) { return eachComponent(p, Floor{}); }
  static FloatPoint3D minimum(FloatPoint3D a, FloatPoint3D b) { return componentwise(a, b, Minimum{}); }
  static FloatPoint3D maximum(FloatPoint3D a, FloatPoint3D b) { return componentwise(a, b, Maximum{}); }
  static FloatPoint3D clamp(FloatPoint3D p, FloatPoint3D low, FloatPoint3D high) {
    return {scalar::clamp(p.x, low.x, high.x), scalar::clamp(p.y, low.y, high.y), scalar::clamp(p.z, low.z, high.z)};
  }
  // Applies one pair of limits to the three components, where clamp takes a pair for each.
  static FloatPoint3D clampScalar(FloatPoint3D p, float low, float high) {
    return {scalar::clamp(p.x, low, high), scalar::clamp(p.y, low, high), scalar::clamp(p.z, low, high)};
  }
  static FloatPoint3D normalized(FloatPoint3D p) {
    // As with the vector version, a point within FLT_EPSILON of the origin is returned unscaled;
    // (0, 3, 4) becomes (0, 0.6, 0.8).
    if (isZero(p)) return p;
    const float n = norm(p);
    return {p.x / n, p.y / n, p.z / n};
  }
  static FloatPoint3D linearInterpolation(FloatPoint3D a, FloatPoint3D b, float t) {
    return {scalar::linearInterpolation(a.x, b.x, t), scalar::linearInterpolation(a.y, b.y, t),
            scalar::linearInterpolation(a.z, b.z, t)};
  }

  static FloatPoint3D multiplyComponents(FloatPoint3D a, FloatPoint3D b) { return componentwise(a, b, Multiply{}); }
  static FloatPoint3D divideComponents(FloatPoint3D a, FloatPoint3D b) { return componentwise(a, b, Divide{}); }
  // Moving a point by a vector gives a point again, so such calls can be chained without a
  // conversion.
  static FloatPoint3D addVector(FloatPoint3D a, FloatVector3D b) { return componentwise(a, b, Add{}); }
  static FloatPoint3D subtractVector(FloatPoint3D a, FloatVector3D b) { return componentwise(a, b, Subtract{}); }
  static FloatPoint3D multiplyByVector(FloatPoint3D a, FloatVector3D b) { return componentwise(a, b, Multiply{}); }
  static FloatPoint3D divideByVector(FloatPoint3D a, FloatVector3D b) { return componentwise(a, b, Divide{}); }

  static bool equals(FloatPoint3D a, FloatPoint3D b) {
    return scalar::equals(a.x, b.x) && scalar::equals(a.y, b.y) && scalar::equals(a.z, b.z);
  }
  static bool notEquals(FloatPoint3D a, FloatPoint3D b) { return !equals(a, b); }
  static std::string toString(FloatPoint3D p, int32_t decimals);
  static FloatPoint3D parse(std::string_view text);
};

// Integer counterpart of FloatVector3D. It has no rounding or normalising functions, since a unit
// vector in a general direction has no integer components.
struct IntVector3D {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;

  static IntVector3D create(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }
  static IntVector3D createUniform(int32_t v) { return {v, v, v}; }
  static IntVector3D zero() { return {0, 0, 0}; }
  static IntVector3D unitX() { return {1, 0, 0}; }
  static IntVector3D unitY() { return {0, 1, 0}; }
  static IntVector3D unitZ() { return {0, 0, 1}; }
  static IntPoint3D toIntPoint3D(IntVector3D v);
  // Components beyond 2^24 in magnitude may be rounded to the nearest float, so converting there
  // and back need not restore them.
  static FloatPoint3D toFloatPoint3D(IntVector3D v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  }
  static FloatVector3D toFloatVector3D(IntVector3D v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  }

  // The sum of squares is formed in int32_t and wraps, and only then becomes a float. The length
  // is right while that sum stays below 2^31, which holds for components up to 26754 in magnitude:
  // 3 * 26754 * 26754 = 2147329548.
  static float norm(IntVector3D v) {
    return std::sqrt(static_cast<float>(
        wrappingAdd(wrappingAdd(wrappingMultiply(v.x, v.x), wrappingMultiply(v.y, v.y)), wrappingMultiply(v.z, v.z))));
  }
  // The range of norm applies to the differences here, not to the coordinates.
  static float distance(IntVector3D a, IntVector3D b) { return norm(componentwise(a, b, Subtract{})); }
  // Exact as long as the true sum fits in int32_t; beyond that it is reduced modulo 2^32.
  static int32_t scalarProduct(IntVector3D a, IntVector3D b) {
    return wrappingAdd(wrappingAdd(wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y)), wrappingMultiply(a.z, b.z));
  }
  // Exact while the product fits in int32_t: (1000, 1000, 1000) gives 1000000000. As with the
  // float version, an odd number of negative components gives a negative result.
  static int32_t volume(IntVector3D v) { return wrappingMultiply(wrappingMultiply(v.x, v.y), v.z); }
  static bool hasZeroVolume(IntVector3D v) { return volume(v) == 0; }
  // Compares the components directly and not through norm, so no wrapped sum can affect the
  // answer.
  static bool isZero(IntVector3D v) { return v.x == 0 && v.y == 0 && v.z == 0; }

  static IntVector3D negate(IntVector3D v) { return eachComponent(v, Negate{}); }
  static IntVector3D absolute(IntVector3D v) { return eachComponent(v, Absolute{}); }
  static IntVector3D sign(IntVector3D v) { return eachComponent(v, Sign{}); }
  static IntVector3D minimum(IntVector3D a, IntVector3D b) { return componentwise(a, b, Minimum{}); }
  static IntVector3D maximum(IntVector3D a, IntVector3D b) { return componentwise(a, b, Maximum{}); }
  static IntVector3D clamp(IntVector3D v, IntVector3D low, IntVector3D high) {
    return {scalar::clamp(v.x, low.x, high.x), scalar::clamp(v.y, low.y, high.y), scalar::clamp(v.z, low.z, high.z)};
  }

  static IntVector3D multiplyComponents(IntVector3D a, IntVector3D b) { return componentwise(a, b, Multiply{}); }
  static IntVector3D divideComponents(IntVector3D a, IntVector3D b) { return componentwise(a, b, Divide{}); }
  static IntVector3D addPoint(IntVector3D a, IntPoint3D b);
  static IntVector3D subtractPoint(IntVector3D a, IntPoint3D b);
  static IntVector3D multiplyByPoint(IntVector3D a, IntPoint3D b);
  static IntVector3D divideByPoint(IntVector3D a, IntPoint3D b);

  static bool equals(IntVector3D a, IntVector3D b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool notEquals(IntVector3D a, IntVector3D b) { return !equals(a, b); }
  // Exact member-wise comparison with the same answer as equals; the compiler also derives != from
  // it.
  bool operator==(const IntVector3D&) const = default;
  static std::string toString(IntVector3D v);
  static IntVector3D parse(std::string_view text);
};

// Integer counterpart of FloatPoint3D, with the fields of IntVector3D but a type of its own.
struct IntPoint3D {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;

  static IntPoint3D create(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }
  static IntPoint3D createUniform(int32_t v) { return {v, v, v}; }
  static IntPoint3D zero() { return {0, 0, 0}; }
  static IntVector3D toIntVector3D(IntPoint3D p) { return {p.x, p.y, p.z}; }
  static FloatPoint3D toFloatPoint3D(IntPoint3D p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
  }
  static FloatVector3D toFloatVector3D(IntPoint3D p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
  }

  // Goes through the vector version and so shares its limit on the sum of squares.
  static float norm(IntPoint3D p) { return IntVector3D::norm(toIntVector3D(p)); }
  // Unlike IntVector3D::distance, this squares in float: only the differences can wrap, not the
  // squares. Between (0, 0, 0) and (60000, 0, 0) the square is 3600000000, too large for int32_t,
  // yet the result is 60000.
  static float distance(IntPoint3D a, IntPoint3D b) {
    return FloatPoint3D::norm({static_cast<float>(wrappingSubtract(a.x, b.x)), static_cast<float>(wrappingSubtract(a.y, b.y)),
                               static_cast<float>(wrappingSubtract(a.z, b.z))});
  }
  static bool isZero(IntPoint3D p) { return p.x == 0 && p.y == 0 && p.z == 0; }

  static IntPoint3D negate(IntPoint3D p) { return eachComponent(p, Negate{}); }
  static IntPoint3D absolute(IntPoint3D p) { return eachComponent(p, Absolute{}); }
  static IntPoint3D sign(IntPoint3D p) { return eachComponent(p, Sign{}); }
  static IntPoint3D minimum(IntPoint3D a, IntPoint3D b) { return componentwise(a, b, Minimum{}); }
  static IntPoint3D maximum(IntPoint3D a, IntPoint3D b) { return componentwise(a, b, Maximum{}); }
  static IntPoint3D clamp(IntPoint3D p, IntPoint3D low, IntPoint3D high) {
    return {scalar::clamp(p.x, low.x, high.x), scalar::clamp(p.y, low.y, high.y), scalar::clamp(p.z, low.z, high.z)};
  }

  static IntPoint3D multiplyComponents(IntPoint3D a, IntPoint3D b) { return componentwise(a, b, Multiply{}); }
  static IntPoint3D divideComponents(IntPoint3D a, IntPoint3D b) { return componentwise(a, b, Divide{}); }
  // As in the float types, the first argument decides the result type: point plus vector gives a
  // point.
  static IntPoint3D addVector(IntPoint3D a, IntVector3D b) { return componentwise(a, b, Add{}); }
  static IntPoint3D subtractVector(IntPoint3D a, IntVector3D b) { return componentwise(a, b, Subtract{}); }
  static IntPoint3D multiplyByVector(IntPoint3D a, IntVector3D b) { return componentwise(a, b, Multiply{}); }
  static IntPoint3D divideByVector(IntPoint3D a, IntVector3D b) { return componentwise(a, b, Divide{}); }

  static bool equals(IntPoint3D a, IntPoint3D b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool notEquals(IntPoint3D a, IntPoint3D b) { return !equals(a, b); }
  bool operator==(const IntPoint3D&) const = default;
  static std::string toString(IntPoint3D p);
  static IntPoint3D parse(std::string_view text);
};

// ---- Conversions and mixed operations ------------------------------------------------

inline FloatPoint3D FloatVector3D::toFloatPoint3D(FloatVector3D v) { return {v.x, v.y, v.z}; }
// Truncates towards zero and does not round: 2.9 becomes 2 and -2.9 becomes -2, while 1e10 becomes
// the largest int32_t. Apply round, floor or ceil first where another rule is wanted.
inline IntPoint3D FloatVector3D::toIntPoint3D(FloatVector3D v) {
  return {saturateToInt32(v.x), saturateToInt32(v.y), saturateToInt32(v.z)};
}
inline IntVector3D FloatVector3D::toIntVector3D(FloatVector3D v) {
  return {saturateToInt32(v.x), saturateToInt32(v.y), saturateToInt32(v.z)};
}
inline IntPoint3D FloatPoint3D::toIntPoint3D(FloatPoint3D p) {
  return {saturateToInt32(p.x), saturateToInt32(p.y), saturateToInt32(p.z)};
}
inline IntVector3D FloatPoint3D::toIntVector3D(FloatPoint3D p) {
  return {saturateToInt32(p.x), saturateToInt32(p.y), saturateToInt32(p.z)};
}
// A plain copy of the components; no value is changed or lost in either direction between the two
// integer types.
inline IntPoint3D IntVector3D::toIntPoint3D(IntVector3D v) { return {v.x, v.y, v.z}; }

// The point's components are used as plain numbers, and the result takes the type of a.
inline FloatVector3D FloatVector3D::addPoint(FloatVector3D a, FloatPoint3D b) { return componentwise(a, b, Add{}); }
inline FloatVector3D FloatVector3D::subtractPoint(FloatVector3D a, FloatPoint3D b) {
  return componentwise(a, b, Subtract{});
}
inline FloatVector3D FloatVector3D::multiplyByPoint(FloatVector3D a, FloatPoint3D b) {
  return componentwise(a, b, Multiply{});
}
inline FloatVector3D FloatVector3D::divideByPoint(FloatVector3D a, FloatPoint3D b) {
  return componentwise(a, b, Divide{});
}

// The integer versions pair with IntPoint3D only; an operand of a float type has to be converted
// first.
inline IntVector3D IntVector3D::addPoint(IntVector3D a, IntPoint3D b) { return componentwise(a, b, Add{}); }
inline IntVector3D IntVector3D::subtractPoint(IntVector3D a, IntPoint3D b) { return componentwise(a, b, Subtract{}); }
inline IntVector3D IntVector3D::multiplyByPoint(IntVector3D a, IntPoint3D b) { return componentwise(a, b, Multiply{}); }
inline IntVector3D IntVector3D::divideByPoint(IntVector3D a, IntPoint3D b) { return componentwise(a, b, Divide{}); }

// ---- Operators ------------------------------------------------------------------------
// The shared operators are in geometry/Components.h.

inline FloatPoint3D operator-(float s, FloatPoint3D p) { return eachComponent(p, [s](float c) { return s - c; }); }
inline FloatVector3D scalarTimesFloatVector3D(float s, FloatVector3D v) { return s * v; }
inline FloatPoint3D scalarTimesFloatPoint3D(float s, FloatPoint3D p) { return s * p; }

}  // namespace stelmar
