#pragma once

#include <cstdint>
#include <string>

#include "base/VectorList.h"
#include "geometry/FloatTransform3D.h"
#include "geometry/Point3D.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// A rotation as a quaternion: real part w, then the imaginary part (x, y, z). A unit
// quaternion rotates by 2 acos(w) about (x, y, z) / sin(angle / 2); q and -q are the
// same rotation. Hamilton's convention: rotate(p * q, v) = rotate(p, rotate(q, v)).
// Equality is exact, unlike the vector types.
struct Quaternion {
  float w = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Distance from the poles of the Euler angles at which getAngleX/Y/Z switch to
  // their gimbal form.
  static constexpr float kGimbalThreshold = 1e-6f;

  static Quaternion create(float w, float x, float y, float z) { return {w, x, y, z}; }
  static Quaternion zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static Quaternion identity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }
  // A zero axis (norm within FLT_EPSILON) is used as it is: (cos(angle / 2), 0, 0, 0).
  static Quaternion fromAxisAngle(FloatVector3D axis, float angle);
  static Quaternion createRotationX(float angle) { return fromAxisAngle({1.0f, 0.0f, 0.0f}, angle); }
  static Quaternion createRotationY(float angle) { return fromAxisAngle({0.0f, 1.0f, 0.0f}, angle); }
  static Quaternion createRotationZ(float angle) { return fromAxisAngle({0.0f, 0.0f, 1.0f}, angle); }
  static Quaternion fromRotationVector(FloatVector3D v);
  // Z(angleZ) * Y(angleY) * X(angleX): x is applied first.
  static Quaternion fromEulerAngles(float angleX, float angleY, float angleZ);
  // The rotation of the upper-left 3x3 block.
  static Quaternion fromFloatTransform3D(FloatTransform3D m);

  static float getW(Quaternion q) { return q.w; }
  static float getX(Quaternion q) { return q.x; }
  static float getY(Quaternion q) { return q.y; }
  static float getZ(Quaternion q) { return q.z; }
  static FloatPoint3D imaginary(Quaternion q) { return {q.x, q.y, q.z}; }
  static float norm(Quaternion q);
  static float squaredNorm(Quaternion q) { return q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z; }
  static float dot(Quaternion p, Quaternion q) { return p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z; }
  static float distance(Quaternion p, Quaternion q);
  // 2 acos(|dot|); 0 when that is not a number.
  static float angleBetween(Quaternion p, Quaternion q);
  static bool isIdentity(Quaternion q);
  static bool isZero(Quaternion q);
  static bool isNumber(Quaternion q);
  static bool equals(Quaternion p, Quaternion q) { return p.w == q.w && p.x == q.x && p.y == q.y && p.z == q.z; }
  static bool notEquals(Quaternion p, Quaternion q) { return !equals(p, q); }
  static float getAngleX(Quaternion q);
  static float getAngleY(Quaternion q);
  static float getAngleZ(Quaternion q);
  // Writes only through the pointers given. Not normalised first.
  static void toAxisAngle(Quaternion q, FloatVector3D* axis, float* angle);
  static FloatVector3D toRotationVector(Quaternion q);
  static FloatVector3D getAxis(Quaternion q);
  // The rotation matrix scaled by 2 / |q|^2, so a non-unit quaternion still rotates;
  // the zero quaternion gives the identity.
  static FloatTransform3D toFloatTransform3D(Quaternion q);
  // "Real: w Imaginary: x y z"
  static std::string toString(Quaternion q, int32_t decimals);

  static Quaternion negate(Quaternion q) { return {-q.w, -q.x, -q.y, -q.z}; }
  static Quaternion conjugate(Quaternion q) { return {q.w, -q.x, -q.y, -q.z}; }
  // No zero check: the zero quaternion gives NaN components.
  static Quaternion inverse(Quaternion q);
  static Quaternion normalized(Quaternion q);
  static FloatPoint3D rotate(Quaternion q, FloatPoint3D v);
  static Quaternion exp(Quaternion q);
  static Quaternion log(Quaternion q);
  static Quaternion power(Quaternion q, float t);
  // Along the shorter arc between the normalised inputs; the result is not normalised
  // again. Below an angle of 1e-8 the weights are (1 - t, t).
  static Quaternion slerp(Quaternion p, Quaternion q, float t);

  // The rotation that best fits the list, each element counted with its weight
  // (QUEST). When the middle element is near 180 degrees from the identity the list
  // is first rotated by its inverse, in the caller's list. The weights need not sum
  // to 1; fewer weights than quaternions raise; an empty list gives the identity. A
  // degenerate system raises the solver's stelmar::Exception.
  static Quaternion weightedMean(VectorList<Quaternion>& list, const FloatVectorList& weights);
};

Quaternion operator*(Quaternion p, Quaternion q);
inline Quaternion operator+(Quaternion p, Quaternion q) { return {p.w + q.w, p.x + q.x, p.y + q.y, p.z + q.z}; }
inline Quaternion operator-(Quaternion p, Quaternion q) { return {p.w - q.w, p.x - q.x, p.y - q.y, p.z - q.z}; }
inline Quaternion operator*(Quaternion q, float s) { return {q.w * s, q.x * s, q.y * s, q.z * s}; }
inline Quaternion operator*(float s, Quaternion q) { return {s * q.w, s * q.x, s * q.y, s * q.z}; }
inline Quaternion operator/(Quaternion q, float s) { return {q.w / s, q.x / s, q.y / s, q.z / s}; }

}  // namespace stelmar
