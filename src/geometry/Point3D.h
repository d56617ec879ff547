#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "math/IntArithmetic.h"
#include "math/Saturate.h"
#include "math/Scalar.h"

namespace stelmar {

// The three-dimensional family, with the rules of the two-dimensional one: float
// equality within FLT_EPSILON, saturating truncation from float to integer, wrapping
// integer arithmetic and integer division that never traps.

struct FloatPoint3D;
struct IntVector3D;
struct IntPoint3D;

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
  static FloatPoint3D toFloatPoint3D(FloatVector3D v);
  static IntPoint3D toIntPoint3D(FloatVector3D v);
  static IntVector3D toIntVector3D(FloatVector3D v);

  static float norm(FloatVector3D v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  static float distance(FloatVector3D a, FloatVector3D b) { return norm({a.x - b.x, a.y - b.y, a.z - b.z}); }
  static float pNorm(FloatVector3D v, float p) {
    return std::pow(std::pow(scalar::absolute(v.x), p) + std::pow(scalar::absolute(v.y), p) +
                        std::pow(scalar::absolute(v.z), p),
                    1.0f / p);
  }
  static float scalarProduct(FloatVector3D a, FloatVector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static FloatVector3D crossProduct(FloatVector3D a, FloatVector3D b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float angle(FloatVector3D a, FloatVector3D b);
  static float direction(FloatVector3D v) { return std::atan2(v.y, v.x); }
  static float volume(FloatVector3D v) { return v.x * v.y * v.z; }
  static bool hasZeroVolume(FloatVector3D v) { return std::fabs(v.x * v.y * v.z) <= FLT_EPSILON; }
  static bool isZero(FloatVector3D v) { return norm(v) <= FLT_EPSILON; }
  // Raises "Index out of bounds in FloatVector3D" outside 0..2.
  static float get(FloatVector3D v, int32_t index);

  static FloatVector3D negate(FloatVector3D v) { return {-v.x, -v.y, -v.z}; }
  static FloatVector3D absolute(FloatVector3D v) {
    return {scalar::absolute(v.x), scalar::absolute(v.y), scalar::absolute(v.z)};
  }
  static FloatVector3D sign(FloatVector3D v) { return {scalar::sign(v.x), scalar::sign(v.y), scalar::sign(v.z)}; }
  static FloatVector3D round(FloatVector3D v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
  static FloatVector3D ceil(FloatVector3D v) { return {std::ceil(v.x), std::ceil(v.y), std::ceil(v.z)}; }
  static FloatVector3D floor(FloatVector3D v) { return {std::floor(v.x), std::floor(v.y), std::floor(v.z)}; }
  static FloatVector3D minimum(FloatVector3D a, FloatVector3D b) {
    return {scalar::minimum(a.x, b.x), scalar::minimum(a.y, b.y), scalar::minimum(a.z, b.z)};
  }
  static FloatVector3D maximum(FloatVector3D a, FloatVector3D b) {
    return {scalar::maximum(a.x, b.x), scalar::maximum(a.y, b.y), scalar::maximum(a.z, b.z)};
  }
  static FloatVector3D clamp(FloatVector3D v, FloatVector3D low, FloatVector3D high) {
    return {scalar::clamp(v.x, low.x, high.x), scalar::clamp(v.y, low.y, high.y), scalar::clamp(v.z, low.z, high.z)};
  }
  static FloatVector3D normalized(FloatVector3D v) {
    if (isZero(v)) return v;
    const float n = norm(v);
    return {v.x / n, v.y / n, v.z / n};
  }
  static FloatVector3D clampNorm(FloatVector3D v, float maxNorm) {
    if (norm(v) > maxNorm) {
      const FloatVector3D n = normalized(v);
      return {n.x * maxNorm, n.y * maxNorm, n.z * maxNorm};
    }
    return v;
  }
  static FloatVector3D linearInterpolation(FloatVector3D a, FloatVector3D b, float t) {
    return {scalar::linearInterpolation(a.x, b.x, t), scalar::linearInterpolation(a.y, b.y, t),
            scalar::linearInterpolation(a.z, b.z, t)};
  }

  static FloatVector3D multiplyComponents(FloatVector3D a, FloatVector3D b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static FloatVector3D divideComponents(FloatVector3D a, FloatVector3D b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
  static FloatVector3D addPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D subtractPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D multiplyByPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D divideByPoint(FloatVector3D a, FloatPoint3D b);
  static FloatVector3D multiplyInt(FloatVector3D v, int32_t s) {
    const float f = static_cast<float>(s);
    return {v.x * f, v.y * f, v.z * f};
  }
  static FloatVector3D divideInt(FloatVector3D v, int32_t s) {
    const float f = static_cast<float>(s);
    return {v.x / f, v.y / f, v.z / f};
  }

  static bool equals(FloatVector3D a, FloatVector3D b) {
    return scalar::equals(a.x, b.x) && scalar::equals(a.y, b.y) && scalar::equals(a.z, b.z);
  }
  static bool notEquals(FloatVector3D a, FloatVector3D b) { return !equals(a, b); }
  static std::string toString(FloatVector3D v, int32_t decimals);
  static FloatVector3D parse(std::string_view text);
};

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
    return {r * std::cos(theta) * std::sin(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(phi)};
  }

  static float norm(FloatPoint3D p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
  static float squaredNorm(FloatPoint3D p) { return p.x * p.x + p.y * p.y + p.z * p.z; }
  static float distance(FloatPoint3D a, FloatPoint3D b) { return norm({a.x - b.x, a.y - b.y, a.z - b.z}); }
  static float pNorm(FloatPoint3D p, float q) { return FloatVector3D::pNorm(toFloatVector3D(p), q); }
  static float scalarProduct(FloatPoint3D a, FloatPoint3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static FloatPoint3D crossProduct(FloatPoint3D a, FloatPoint3D b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float angle(FloatPoint3D a, FloatPoint3D b) { return FloatVector3D::angle(toFloatVector3D(a), toFloatVector3D(b)); }
  static float azimuth(FloatPoint3D p) { return std::atan2(p.y, p.x); }
  // Exactly 0 at the origin (compared exactly, not within epsilon).
  static float inclination(FloatPoint3D p) {
    const float n = norm(p);
    if (n == 0.0f) return 0.0f;
    return std::acos(scalar::clamp(p.z / n, -1.0f, 1.0f));
  }
  static bool isZero(FloatPoint3D p) { return norm(p) <= FLT_EPSILON; }
  static bool isNumber(FloatPoint3D p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z); }

  static FloatPoint3D negate(FloatPoint3D p) { return {-p.x, -p.y, -p.z}; }
  static FloatPoint3D absolute(FloatPoint3D p) {
    return {scalar::absolute(p.x), scalar::absolute(p.y), scalar::absolute(p.z)};
  }
  static FloatPoint3D sign(FloatPoint3D p) { return {scalar::sign(p.x), scalar::sign(p.y), scalar::sign(p.z)}; }
  static FloatPoint3D round(FloatPoint3D p) { return {std::round(p.x), std::round(p.y), std::round(p.z)}; }
  static FloatPoint3D ceil(FloatPoint3D p) { return {std::ceil(p.x), std::ceil(p.y), std::ceil(p.z)}; }
  static FloatPoint3D floor(FloatPoint3D p) { return {std::floor(p.x), std::floor(p.y), std::floor(p.z)}; }
  static FloatPoint3D minimum(FloatPoint3D a, FloatPoint3D b) {
    return {scalar::minimum(a.x, b.x), scalar::minimum(a.y, b.y), scalar::minimum(a.z, b.z)};
  }
  static FloatPoint3D maximum(FloatPoint3D a, FloatPoint3D b) {
    return {scalar::maximum(a.x, b.x), scalar::maximum(a.y, b.y), scalar::maximum(a.z, b.z)};
  }
  static FloatPoint3D clamp(FloatPoint3D p, FloatPoint3D low, FloatPoint3D high) {
    return {scalar::clamp(p.x, low.x, high.x), scalar::clamp(p.y, low.y, high.y), scalar::clamp(p.z, low.z, high.z)};
  }
  static FloatPoint3D clampScalar(FloatPoint3D p, float low, float high) {
    return {scalar::clamp(p.x, low, high), scalar::clamp(p.y, low, high), scalar::clamp(p.z, low, high)};
  }
  static FloatPoint3D normalized(FloatPoint3D p) {
    if (isZero(p)) return p;
    const float n = norm(p);
    return {p.x / n, p.y / n, p.z / n};
  }
  static FloatPoint3D linearInterpolation(FloatPoint3D a, FloatPoint3D b, float t) {
    return {scalar::linearInterpolation(a.x, b.x, t), scalar::linearInterpolation(a.y, b.y, t),
            scalar::linearInterpolation(a.z, b.z, t)};
  }

  static FloatPoint3D multiplyComponents(FloatPoint3D a, FloatPoint3D b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static FloatPoint3D divideComponents(FloatPoint3D a, FloatPoint3D b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
  static FloatPoint3D addVector(FloatPoint3D a, FloatVector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  static FloatPoint3D subtractVector(FloatPoint3D a, FloatVector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  static FloatPoint3D multiplyByVector(FloatPoint3D a, FloatVector3D b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static FloatPoint3D divideByVector(FloatPoint3D a, FloatVector3D b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

  static bool equals(FloatPoint3D a, FloatPoint3D b) {
    return scalar::equals(a.x, b.x) && scalar::equals(a.y, b.y) && scalar::equals(a.z, b.z);
  }
  static bool notEquals(FloatPoint3D a, FloatPoint3D b) { return !equals(a, b); }
  static std::string toString(FloatPoint3D p, int32_t decimals);
  static FloatPoint3D parse(std::string_view text);
};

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
  static FloatPoint3D toFloatPoint3D(IntVector3D v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  }
  static FloatVector3D toFloatVector3D(IntVector3D v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  }

  static float norm(IntVector3D v) {
    return std::sqrt(static_cast<float>(
        wrappingAdd(wrappingAdd(wrappingMultiply(v.x, v.x), wrappingMultiply(v.y, v.y)), wrappingMultiply(v.z, v.z))));
  }
  static float distance(IntVector3D a, IntVector3D b) {
    return norm({wrappingSubtract(a.x, b.x), wrappingSubtract(a.y, b.y), wrappingSubtract(a.z, b.z)});
  }
  static int32_t scalarProduct(IntVector3D a, IntVector3D b) {
    return wrappingAdd(wrappingAdd(wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y)), wrappingMultiply(a.z, b.z));
  }
  static int32_t volume(IntVector3D v) { return wrappingMultiply(wrappingMultiply(v.x, v.y), v.z); }
  static bool hasZeroVolume(IntVector3D v) { return volume(v) == 0; }
  static bool isZero(IntVector3D v) { return v.x == 0 && v.y == 0 && v.z == 0; }

  static IntVector3D negate(IntVector3D v) { return {wrappingNegate(v.x), wrappingNegate(v.y), wrappingNegate(v.z)}; }
  static IntVector3D absolute(IntVector3D v) {
    return {wrappingAbsolute(v.x), wrappingAbsolute(v.y), wrappingAbsolute(v.z)};
  }
  static IntVector3D sign(IntVector3D v) { return {scalar::sign(v.x), scalar::sign(v.y), scalar::sign(v.z)}; }
  static IntVector3D minimum(IntVector3D a, IntVector3D b) {
    return {scalar::minimum(a.x, b.x), scalar::minimum(a.y, b.y), scalar::minimum(a.z, b.z)};
  }
  static IntVector3D maximum(IntVector3D a, IntVector3D b) {
    return {scalar::maximum(a.x, b.x), scalar::maximum(a.y, b.y), scalar::maximum(a.z, b.z)};
  }
  static IntVector3D clamp(IntVector3D v, IntVector3D low, IntVector3D high) {
    return {scalar::clamp(v.x, low.x, high.x), scalar::clamp(v.y, low.y, high.y), scalar::clamp(v.z, low.z, high.z)};
  }

  static IntVector3D multiplyComponents(IntVector3D a, IntVector3D b) {
    return {wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y), wrappingMultiply(a.z, b.z)};
  }
  static IntVector3D divideComponents(IntVector3D a, IntVector3D b) {
    return {truncatingDivide(a.x, b.x), truncatingDivide(a.y, b.y), truncatingDivide(a.z, b.z)};
  }
  static IntVector3D addPoint(IntVector3D a, IntPoint3D b);
  static IntVector3D subtractPoint(IntVector3D a, IntPoint3D b);
  static IntVector3D multiplyByPoint(IntVector3D a, IntPoint3D b);
  static IntVector3D divideByPoint(IntVector3D a, IntPoint3D b);

  static bool equals(IntVector3D a, IntVector3D b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool notEquals(IntVector3D a, IntVector3D b) { return !equals(a, b); }
  bool operator==(const IntVector3D&) const = default;
  static std::string toString(IntVector3D v);
  static IntVector3D parse(std::string_view text);
};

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

  static float norm(IntPoint3D p) { return IntVector3D::norm(toIntVector3D(p)); }
  static float distance(IntPoint3D a, IntPoint3D b) {
    return FloatPoint3D::norm({static_cast<float>(wrappingSubtract(a.x, b.x)), static_cast<float>(wrappingSubtract(a.y, b.y)),
                               static_cast<float>(wrappingSubtract(a.z, b.z))});
  }
  static bool isZero(IntPoint3D p) { return p.x == 0 && p.y == 0 && p.z == 0; }

  static IntPoint3D negate(IntPoint3D p) { return {wrappingNegate(p.x), wrappingNegate(p.y), wrappingNegate(p.z)}; }
  static IntPoint3D absolute(IntPoint3D p) {
    return {wrappingAbsolute(p.x), wrappingAbsolute(p.y), wrappingAbsolute(p.z)};
  }
  static IntPoint3D sign(IntPoint3D p) { return {scalar::sign(p.x), scalar::sign(p.y), scalar::sign(p.z)}; }
  static IntPoint3D minimum(IntPoint3D a, IntPoint3D b) {
    return {scalar::minimum(a.x, b.x), scalar::minimum(a.y, b.y), scalar::minimum(a.z, b.z)};
  }
  static IntPoint3D maximum(IntPoint3D a, IntPoint3D b) {
    return {scalar::maximum(a.x, b.x), scalar::maximum(a.y, b.y), scalar::maximum(a.z, b.z)};
  }
  static IntPoint3D clamp(IntPoint3D p, IntPoint3D low, IntPoint3D high) {
    return {scalar::clamp(p.x, low.x, high.x), scalar::clamp(p.y, low.y, high.y), scalar::clamp(p.z, low.z, high.z)};
  }

  static IntPoint3D multiplyComponents(IntPoint3D a, IntPoint3D b) {
    return {wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y), wrappingMultiply(a.z, b.z)};
  }
  static IntPoint3D divideComponents(IntPoint3D a, IntPoint3D b) {
    return {truncatingDivide(a.x, b.x), truncatingDivide(a.y, b.y), truncatingDivide(a.z, b.z)};
  }
  static IntPoint3D addVector(IntPoint3D a, IntVector3D b) {
    return {wrappingAdd(a.x, b.x), wrappingAdd(a.y, b.y), wrappingAdd(a.z, b.z)};
  }
  static IntPoint3D subtractVector(IntPoint3D a, IntVector3D b) {
    return {wrappingSubtract(a.x, b.x), wrappingSubtract(a.y, b.y), wrappingSubtract(a.z, b.z)};
  }
  static IntPoint3D multiplyByVector(IntPoint3D a, IntVector3D b) {
    return {wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y), wrappingMultiply(a.z, b.z)};
  }
  static IntPoint3D divideByVector(IntPoint3D a, IntVector3D b) {
    return {truncatingDivide(a.x, b.x), truncatingDivide(a.y, b.y), truncatingDivide(a.z, b.z)};
  }

  static bool equals(IntPoint3D a, IntPoint3D b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool notEquals(IntPoint3D a, IntPoint3D b) { return !equals(a, b); }
  bool operator==(const IntPoint3D&) const = default;
  static std::string toString(IntPoint3D p);
  static IntPoint3D parse(std::string_view text);
};

// ---- Conversions and mixed operations ------------------------------------------------

inline FloatPoint3D FloatVector3D::toFloatPoint3D(FloatVector3D v) { return {v.x, v.y, v.z}; }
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
inline IntPoint3D IntVector3D::toIntPoint3D(IntVector3D v) { return {v.x, v.y, v.z}; }

inline FloatVector3D FloatVector3D::addPoint(FloatVector3D a, FloatPoint3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline FloatVector3D FloatVector3D::subtractPoint(FloatVector3D a, FloatPoint3D b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline FloatVector3D FloatVector3D::multiplyByPoint(FloatVector3D a, FloatPoint3D b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline FloatVector3D FloatVector3D::divideByPoint(FloatVector3D a, FloatPoint3D b) {
  return {a.x / b.x, a.y / b.y, a.z / b.z};
}

inline IntVector3D IntVector3D::addPoint(IntVector3D a, IntPoint3D b) {
  return {wrappingAdd(a.x, b.x), wrappingAdd(a.y, b.y), wrappingAdd(a.z, b.z)};
}
inline IntVector3D IntVector3D::subtractPoint(IntVector3D a, IntPoint3D b) {
  return {wrappingSubtract(a.x, b.x), wrappingSubtract(a.y, b.y), wrappingSubtract(a.z, b.z)};
}
inline IntVector3D IntVector3D::multiplyByPoint(IntVector3D a, IntPoint3D b) {
  return {wrappingMultiply(a.x, b.x), wrappingMultiply(a.y, b.y), wrappingMultiply(a.z, b.z)};
}
inline IntVector3D IntVector3D::divideByPoint(IntVector3D a, IntPoint3D b) {
  return {truncatingDivide(a.x, b.x), truncatingDivide(a.y, b.y), truncatingDivide(a.z, b.z)};
}

// ---- Operators ------------------------------------------------------------------------

inline FloatVector3D operator+(FloatVector3D a, FloatVector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline FloatVector3D operator-(FloatVector3D a, FloatVector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline FloatVector3D operator*(FloatVector3D v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline FloatVector3D operator/(FloatVector3D v, float s) { return {v.x / s, v.y / s, v.z / s}; }
inline FloatVector3D operator*(float s, FloatVector3D v) { return {s * v.x, s * v.y, s * v.z}; }
inline FloatVector3D operator/(float s, FloatVector3D v) { return {s / v.x, s / v.y, s / v.z}; }
inline bool operator<(FloatVector3D a, FloatVector3D b) { return a.x < b.x && a.y < b.y && a.z < b.z; }
inline bool operator>(FloatVector3D a, FloatVector3D b) { return a.x > b.x && a.y > b.y && a.z > b.z; }
inline bool operator<=(FloatVector3D a, FloatVector3D b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }
inline bool operator>=(FloatVector3D a, FloatVector3D b) { return a.x >= b.x && a.y >= b.y && a.z >= b.z; }
inline FloatVector3D scalarTimesFloatVector3D(float s, FloatVector3D v) { return s * v; }

inline FloatPoint3D operator+(FloatPoint3D a, FloatPoint3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline FloatPoint3D operator-(FloatPoint3D a, FloatPoint3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline FloatPoint3D operator*(FloatPoint3D p, float s) { return {p.x * s, p.y * s, p.z * s}; }
inline FloatPoint3D operator/(FloatPoint3D p, float s) { return {p.x / s, p.y / s, p.z / s}; }
inline FloatPoint3D operator*(float s, FloatPoint3D p) { return {s * p.x, s * p.y, s * p.z}; }
inline FloatPoint3D operator/(float s, FloatPoint3D p) { return {s / p.x, s / p.y, s / p.z}; }
inline FloatPoint3D operator-(float s, FloatPoint3D p) { return {s - p.x, s - p.y, s - p.z}; }
inline bool operator<(FloatPoint3D a, FloatPoint3D b) { return a.x < b.x && a.y < b.y && a.z < b.z; }
inline bool operator>(FloatPoint3D a, FloatPoint3D b) { return a.x > b.x && a.y > b.y && a.z > b.z; }
inline bool operator<=(FloatPoint3D a, FloatPoint3D b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }
inline bool operator>=(FloatPoint3D a, FloatPoint3D b) { return a.x >= b.x && a.y >= b.y && a.z >= b.z; }
inline FloatPoint3D scalarTimesFloatPoint3D(float s, FloatPoint3D p) { return s * p; }

inline IntVector3D operator+(IntVector3D a, IntVector3D b) {
  return {wrappingAdd(a.x, b.x), wrappingAdd(a.y, b.y), wrappingAdd(a.z, b.z)};
}
inline IntVector3D operator-(IntVector3D a, IntVector3D b) {
  return {wrappingSubtract(a.x, b.x), wrappingSubtract(a.y, b.y), wrappingSubtract(a.z, b.z)};
}
inline IntVector3D operator*(IntVector3D v, float s) {
  return {saturateToInt32(static_cast<float>(v.x) * s), saturateToInt32(static_cast<float>(v.y) * s),
          saturateToInt32(static_cast<float>(v.z) * s)};
}
inline IntVector3D operator/(IntVector3D v, float s) {
  return {saturateToInt32(static_cast<float>(v.x) / s), saturateToInt32(static_cast<float>(v.y) / s),
          saturateToInt32(static_cast<float>(v.z) / s)};
}
inline IntVector3D operator*(IntVector3D v, double s) { return v * static_cast<float>(s); }
inline IntVector3D operator/(IntVector3D v, double s) { return v / static_cast<float>(s); }
inline IntVector3D operator*(IntVector3D v, int32_t s) {
  return {wrappingMultiply(v.x, s), wrappingMultiply(v.y, s), wrappingMultiply(v.z, s)};
}
inline IntVector3D operator/(IntVector3D v, int32_t s) {
  return {truncatingDivide(v.x, s), truncatingDivide(v.y, s), truncatingDivide(v.z, s)};
}
inline IntVector3D operator*(float s, IntVector3D v) { return v * s; }
inline IntVector3D operator/(float s, IntVector3D v) {
  return {saturateToInt32(s / static_cast<float>(v.x)), saturateToInt32(s / static_cast<float>(v.y)),
          saturateToInt32(s / static_cast<float>(v.z))};
}
inline IntVector3D operator*(double s, IntVector3D v) { return static_cast<float>(s) * v; }
inline IntVector3D operator/(double s, IntVector3D v) { return static_cast<float>(s) / v; }
inline IntVector3D operator*(int32_t s, IntVector3D v) { return v * s; }
inline IntVector3D operator/(int32_t s, IntVector3D v) {
  return {truncatingDivide(s, v.x), truncatingDivide(s, v.y), truncatingDivide(s, v.z)};
}
inline bool operator<(IntVector3D a, IntVector3D b) { return a.x < b.x && a.y < b.y && a.z < b.z; }
inline bool operator>(IntVector3D a, IntVector3D b) { return a.x > b.x && a.y > b.y && a.z > b.z; }
inline bool operator<=(IntVector3D a, IntVector3D b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }
inline bool operator>=(IntVector3D a, IntVector3D b) { return a.x >= b.x && a.y >= b.y && a.z >= b.z; }

inline IntPoint3D operator+(IntPoint3D a, IntPoint3D b) {
  return {wrappingAdd(a.x, b.x), wrappingAdd(a.y, b.y), wrappingAdd(a.z, b.z)};
}
inline IntPoint3D operator-(IntPoint3D a, IntPoint3D b) {
  return {wrappingSubtract(a.x, b.x), wrappingSubtract(a.y, b.y), wrappingSubtract(a.z, b.z)};
}
inline IntPoint3D operator*(IntPoint3D p, int32_t s) {
  return {wrappingMultiply(p.x, s), wrappingMultiply(p.y, s), wrappingMultiply(p.z, s)};
}
inline IntPoint3D operator/(IntPoint3D p, int32_t s) {
  return {truncatingDivide(p.x, s), truncatingDivide(p.y, s), truncatingDivide(p.z, s)};
}
inline IntPoint3D operator*(float s, IntPoint3D p) {
  return {saturateToInt32(s * static_cast<float>(p.x)), saturateToInt32(s * static_cast<float>(p.y)),
          saturateToInt32(s * static_cast<float>(p.z))};
}
inline IntPoint3D operator/(float s, IntPoint3D p) {
  return {saturateToInt32(s / static_cast<float>(p.x)), saturateToInt32(s / static_cast<float>(p.y)),
          saturateToInt32(s / static_cast<float>(p.z))};
}
inline IntPoint3D operator*(double s, IntPoint3D p) { return static_cast<float>(s) * p; }
inline IntPoint3D operator/(double s, IntPoint3D p) { return static_cast<float>(s) / p; }
inline IntPoint3D operator*(int32_t s, IntPoint3D p) { return p * s; }
inline IntPoint3D operator/(int32_t s, IntPoint3D p) {
  return {truncatingDivide(s, p.x), truncatingDivide(s, p.y), truncatingDivide(s, p.z)};
}
inline bool operator<(IntPoint3D a, IntPoint3D b) { return a.x < b.x && a.y < b.y && a.z < b.z; }
inline bool operator>(IntPoint3D a, IntPoint3D b) { return a.x > b.x && a.y > b.y && a.z > b.z; }
inline bool operator<=(IntPoint3D a, IntPoint3D b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }
inline bool operator>=(IntPoint3D a, IntPoint3D b) { return a.x >= b.x && a.y >= b.y && a.z >= b.z; }

}  // namespace stelmar
