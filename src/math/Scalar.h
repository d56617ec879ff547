#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace stelmar::scalar {

// The scalar rules every geometry type is built on. Their branch order is part of the
// results: with a NaN first operand minimum and maximum return the second, clamp tests
// the upper bound first (so low > high gives high), and sign(-0) is 1.

// Absolute tolerance regardless of magnitude; false whenever either side is NaN.
inline bool equals(float a, float b) { return std::fabs(a - b) <= FLT_EPSILON; }
inline bool equals(float a, float b, float epsilon) { return std::fabs(a - b) <= epsilon; }

inline float minimum(float a, float b) { return a < b ? a : b; }
inline float maximum(float a, float b) { return a > b ? a : b; }
inline double minimum(double a, double b) { return a < b ? a : b; }
inline double maximum(double a, double b) { return a > b ? a : b; }
inline int32_t minimum(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t maximum(int32_t a, int32_t b) { return a > b ? a : b; }

inline float clamp(float v, float low, float high) { return v > high ? high : (v < low ? low : v); }
inline double clamp(double v, double low, double high) { return v > high ? high : (v < low ? low : v); }
inline int32_t clamp(int32_t v, int32_t low, int32_t high) { return v > high ? high : (v < low ? low : v); }

inline float absolute(float v) { return v >= 0.0f ? v : -v; }
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline int32_t sign(int32_t v) { return v >= 0 ? 1 : -1; }

// (b - a) t + a, in this order of operations.
inline float linearInterpolation(float a, float b, float t) { return (b - a) * t + a; }

inline float square(float v) { return v * v; }

}  // namespace stelmar::scalar
