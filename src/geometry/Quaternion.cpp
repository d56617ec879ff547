/*
 * Implements quaternion algebra and its use for rotations, with w as the real part, x, y, z as the
 * imaginary part and angles in radians. Composition and rotation rest on operator*, and power
 * works through log and exp. The readers of angles and axes expect a unit quaternion, while
 * rotate, slerp and the matrix conversion divide out the length themselves. The weighted mean is
 * found as an eigenvalue problem built from the rotated unit axes.
 */
#include "geometry/Quaternion.h"

#include <cfloat>
#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"
#include "math/FloatMatrix.h"
#include "math/Scalar.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.1415927f;

FloatVector3D imaginaryVector(Quaternion q) { return {q.x, q.y, q.z}; }

Quaternion fromParts(float w, FloatVector3D v) { return {w, v.x, v.y, v.z}; }

float imaginaryNorm(Quaternion q) { return FloatVector3D::norm(imaginaryVector(q)); }

}  // namespace

// Not commutative, because the cross product changes sign when the arguments are swapped. As a
// rotation, p * q applies q first and then p.
Quaternion operator*(Quaternion p, Quaternion q) {
  const FloatVector3D pv = imaginaryVector(p);
  const FloatVector3D qv = imaginaryVector(q);
  const float w = p.w * q.w - FloatVector3D::scalarProduct(pv, qv);
  const FloatVector3D v = qv * p.w + pv * q.w + FloatVector3D::crossProduct(pv, qv);
  return fromParts(w, v);
}

// Half the angle is used because rotate multiplies by q on both sides. A quarter turn about z
// gives w and z of about 0.7071. The axis may have any length above FLT_EPSILON.
Quaternion Quaternion::fromAxisAngle(FloatVector3D axis, float angle) {
  const FloatVector3D n = FloatVector3D::normalized(axis);
  const float s = std::sin(angle / 2.0f);
  return fromParts(std::cos(angle / 2.0f), n * s);
}

Quaternion Quaternion::fromRotationVector(FloatVector3D v) {
  // The length of v is the angle and its direction the axis, so a zero vector has no axis and
  // means no rotation.
  if (FloatVector3D::isZero(v)) return identity();
  return fromAxisAngle(FloatVector3D::normalized(v), FloatVector3D::norm(v));
}

Quaternion Quaternion::fromEulerAngles(float angleX, float angleY, float angleZ) {
  // The rightmost factor acts first: X, then Y, then Z. The three getAngle functions assume this
  // order, so the two sides must change together.
  return createRotationZ(angleZ) * createRotationY(angleY) * createRotationX(angleX);
}

Quaternion Quaternion::fromFloatTransform3D(FloatTransform3D m) {
  // R(row, column) of the column-major fields.
  const float r00 = m.a, r10 = m.b, r20 = m.c;
  const float r01 = m.e, r11 = m.f, r21 = m.g;
  const float r02 = m.i, r12 = m.j, r22 = m.k;
  const float t = r00 + r11 + r22;
  Quaternion q;
  // Each branch divides by one component, so the choice must avoid one near zero. A positive trace
  // means that w is large enough; otherwise the largest diagonal entry names the largest of x, y
  // and z. A half turn about z has the diagonal -1, -1, 1 and trace -1, so the last branch runs
  // with s = 2 and gives (0, 0, 0, 1).
  if (t > 0.0f) {
    const float s = std::sqrt(t + 1.0f);
    const float k = 0.5f / s;
    q = {s / 2.0f, (r21 - r12) * k, (r02 - r20) * k, (r10 - r01) * k};
  } else if (r00 > r11 && r00 > r22) {
    const float s = std::sqrt(1.0f + r00 - r11 - r22);
    const float k = 0.5f / s;
    q = {(r21 - r12) * k, s / 2.0f, (r01 + r10) * k, (r02 + r20) * k};
  } else if (r11 > r22) {
    const float s = std::sqrt(1.0f - r00 + r11 - r22);
    const float k = 0.5f / s;
    q = {(r02 - r20) * k, (r01 + r10) * k, s / 2.0f, (r12 + r21) * k};
  } else {
    const float s = std::sqrt(1.0f - r00 - r11 + r22);
    const float k = 0.5f / s;
    q = {(r10 - r01) * k, (r02 + r20) * k, (r12 + r21) * k, s / 2.0f};
  }
  return q;
}

float Quaternion::norm(Quaternion q) { return std::sqrt(squaredNorm(q)); }

float Quaternion::distance(Quaternion p, Quaternion q) { return norm(p - q); }

float Quaternion::angleBetween(Quaternion p, Quaternion q) {
  // q and -q describe the same rotation, so the sign of the dot product is dropped and the result
  // stays within 0..pi.
  const float angle = 2.0f * std::acos(std::fabs(dot(p, q)));
  // For equal rotations the dot product may round to just above 1, where acos gives NaN; that case
  // means an angle of 0.
  return std::isnan(angle) ? 0.0f : angle;
}

// Tests for the real part +1 only: -1 with no imaginary part describes the same rotation but is
// not accepted.
bool Quaternion::isIdentity(Quaternion q) {
  return scalar::equals(q.w, 1.0f) && imaginaryNorm(q) <= FLT_EPSILON;
}

bool Quaternion::isZero(Quaternion q) { return scalar::equals(q.w, 0.0f) && imaginaryNorm(q) <= FLT_EPSILON; }

bool Quaternion::isNumber(Quaternion q) {
  return !std::isnan(q.w) && !std::isnan(q.x) && !std::isnan(q.y) && !std::isnan(q.z);
}

float Quaternion::getAngleX(Quaternion q) {
  const float g = q.w * q.y - q.z * q.x;
  // For a unit q, g is half the sine of the Y angle. Near 0.5 in magnitude the X and Z turns share
  // an axis and can't be told apart, so X is reported as 0 and getAngleZ takes the whole turn. The
  // three functions must use the same test to give a consistent set.
  if (std::fabs(std::fabs(g) - 0.5f) < kGimbalThreshold) return 0.0f;
  return std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

float Quaternion::getAngleY(Quaternion q) {
  const float g = q.w * q.y - q.z * q.x;
  if (std::fabs(std::fabs(g) - 0.5f) < kGimbalThreshold) return (g >= 0.0f ? 1.0f : -1.0f) * (kPi / 2.0f);
  return std::asin(scalar::clamp(2.0f * g, -1.0f, 1.0f));
}

float Quaternion::getAngleZ(Quaternion q) {
  const float g = q.w * q.y - q.z * q.x;
  if (std::fabs(std::fabs(g) - 0.5f) < kGimbalThreshold) return 2.0f * std::atan2(q.z, q.w);
  return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}

void Quaternion::toAxisAngle(Quaternion q, FloatVector3D* axis, float* angle) {
  const float a = 2.0f * std::acos(q.w);
  // For a unit q this is sin(angle / 2), the length of the imaginary part. Near zero the axis is
  // undefined, and the x axis is returned in its place.
  const float s = std::sqrt(1.0f - q.w * q.w);
  if (axis != nullptr) {
    *axis = scalar::equals(s, 0.0f) ? FloatVector3D{1.0f, 0.0f, 0.0f} : FloatVector3D{q.x / s, q.y / s, q.z / s};
  }
  if (angle != nullptr) *angle = a;
}

FloatVector3D Quaternion::toRotationVector(Quaternion q) {
  FloatVector3D axis;
  float angle = 0.0f;
  toAxisAngle(q, &axis, &angle);
  return axis * angle;
}

// The logarithm keeps the direction of the imaginary part; without one the result is the zero
// vector.
FloatVector3D Quaternion::getAxis(Quaternion q) { return FloatVector3D::normalized(imaginaryVector(log(q))); }

FloatTransform3D Quaternion::toFloatTransform3D(Quaternion q) {
  const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  // Dividing by the squared norm lets a quaternion of another length give a pure rotation; the
  // zero quaternion gives the identity matrix.
  const float s = n == 0.0f ? 0.0f : 2.0f / n;
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  return FloatTransform3D::createAffine(
      1.0f - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y),
      s * (x * y - w * z), 1.0f - s * (x * x + z * z), s * (y * z + w * x),
      s * (x * z + w * y), s * (y * z - w * x), 1.0f - s * (x * x + y * y),
      0.0f, 0.0f, 0.0f);
}

std::string Quaternion::toString(Quaternion q, int32_t decimals) {
  // Under printf rules a negative precision counts as omitted and would print six decimals.
  const int d = decimals < 0 ? 0 : decimals;
  return format("Real: %.*f Imaginary: %.*f %.*f %.*f", d, static_cast<double>(q.w), d,
                static_cast<double>(q.x), d, static_cast<double>(q.y), d, static_cast<double>(q.z));
}

// For a unit quaternion this equals the conjugate. q must not be zero.
Quaternion Quaternion::inverse(Quaternion q) { return conjugate(q) / squaredNorm(q); }

Quaternion Quaternion::normalized(Quaternion q) { return q / norm(q); }

FloatPoint3D Quaternion::rotate(Quaternion q, FloatPoint3D v) {
  // Using the inverse and not the conjugate cancels the length of q. A quarter turn about z takes
  // (1, 0, 0) to (0, 1, 0).
  return imaginary(q * Quaternion{0.0f, v.x, v.y, v.z} * inverse(q));
}

Quaternion Quaternion::exp(Quaternion q) {
  const FloatVector3D v = imaginaryVector(q);
  const float a = FloatVector3D::norm(v);
  const float e = std::exp(q.w);
  // Without an imaginary part there is no direction to scale, and the result is the ordinary real
  // exponential.
  if (a == 0.0f) return {e, 0.0f, 0.0f, 0.0f};
  return fromParts(e * std::cos(a), FloatVector3D::normalized(v) * e * std::sin(a));
}

Quaternion Quaternion::log(Quaternion q) {
  const float n = norm(q);
  const FloatVector3D v = imaginaryVector(q);
  if (FloatVector3D::norm(v) == 0.0f) return {std::log(n), 0.0f, 0.0f, 0.0f};
  // For a unit q the real part is 0 and the imaginary part is the axis times half the rotation
  // angle. Scaling that by t in power scales the angle, so t = 0.5 gives half the rotation.
  return fromParts(std::log(n), FloatVector3D::normalized(v) * std::acos(q.w / n));
}

Quaternion Quaternion::power(Quaternion q, float t) { return exp(t * log(q)); }

Quaternion Quaternion::slerp(Quaternion p, Quaternion q, float t) {
  p = normalized(p);
  q = normalized(q);
  const float d = dot(p, q);
  const float angle = std::acos(scalar::clamp(std::fabs(d), -1.0f, 1.0f));
  float a;
  float b;
  // At angle 0 the general formula would divide by sin(0); linear weights are its limit.
  if (angle < 1e-8f) {
    a = 1.0f - t;
    b = t;
  } else {
    const float s = std::sin(angle);
    a = std::sin((1.0f - t) * angle) / s;
    b = std::sin(t * angle) / s;
  }
  // A negative dot product means that -q, the same rotation, lies nearer to p; flipping its weight
  // takes the shorter way round.
  if (d < 0.0f) b = -b;
  return {a * p.w + b * q.w, a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}

Quaternion Quaternion::weightedMean(VectorList<Quaternion>& list, const FloatVectorList& weights) {
  const int32_t n = list.count();
  if (n == 0) return identity();
  if (weights.count() < n) {
    Debug::error(format("Quaternion weightedMean: %d weights for %d rotations", weights.count(), n));
  }
  // Near 180 degrees the method is singular; work relative to the middle element.
  const Quaternion middle = list.get(n / 2);
  const bool preRotated = std::fabs(angleBetween(middle, identity()) - kPi) <= 0.5f;
  Quaternion* q = list.pointer();
  if (preRotated) {
    // Makes the middle element the identity; the final product with middle undoes this. The loop
    // writes through the list's own pointer, not into a separate array.
    const Quaternion back = inverse(middle);
    for (int32_t i = 0; i < n; ++i) q[i] = back * q[i];
  }

  // The rotated unit axes, three columns per element.
  FloatMatrix axes = FloatMatrix::create(3 * n, 3);
  for (int32_t i = 0; i < n; ++i) {
    const FloatPoint3D ex = rotate(q[i], {1.0f, 0.0f, 0.0f});
    const FloatPoint3D ey = rotate(q[i], {0.0f, 1.0f, 0.0f});
    const FloatPoint3D ez = rotate(q[i], {0.0f, 0.0f, 1.0f});
    FloatMatrix::setVertical(axes, 3 * i, 0, ex.x, ex.y, ex.z);
    FloatMatrix::setVertical(axes, 3 * i + 1, 0, ey.x, ey.y, ey.z);
    FloatMatrix::setVertical(axes, 3 * i + 2, 0, ez.x, ez.y, ez.z);
  }
  // The weights must not sum to zero. Scaled to a sum of 1 and split over three axes each, they
  // make 1 the starting bound for lambda.
  const FloatVectorList w = weights.divide(weights.sum());

  // Each reference vector is a unit axis, so its outer product with the rotated axis fills just
  // one column. For identity rotations b becomes a third of the identity matrix, and sigma is 1.
  FloatMatrix b = FloatMatrix::create(3, 3);
  for (int32_t i = 0; i < n; ++i) {
    const float factor = w.get(i) / 3.0f;
    for (int32_t column = 0; column < 3; ++column) {
      for (int32_t row = 0; row < 3; ++row) {
        FloatMatrix::set(b, column, row, FloatMatrix::get(b, column, row) + factor * FloatMatrix::get(axes, 3 * i + column, row));
      }
    }
  }
  // B(row, column) is FloatMatrix::get(b, column, row).
  auto at = [&b](int32_t row, int32_t column) { return FloatMatrix::get(b, column, row); };
  const FloatMatrix s = b + FloatMatrix::transpose(b);
  const float sigma = FloatMatrix::trace(b);
  FloatMatrix z = FloatMatrix::create(1, 3);
  FloatMatrix::setVertical(z, 0, 0, at(1, 2) - at(2, 1), at(2, 0) - at(0, 2), at(0, 1) - at(1, 0));
  const FloatMatrix zt = FloatMatrix::transpose(z);

  const float kappa = FloatMatrix::trace(FloatMatrix::adjugate(s));
  const float delta = FloatMatrix::determinant(s);
  // These are coefficients of the characteristic polynomial of a 4x4 matrix that is never built.
  // With identity rotations a = -1/3, bb = 1, c = 8/27 and d = 0, so f(1) = 0 and lambda stays 1.
  const float a = sigma * sigma - kappa;
  const float bb = sigma * sigma + FloatMatrix::get(zt * z, 0, 0);
  const float c = delta + FloatMatrix::get(zt * s * z, 0, 0);
  const float d = FloatMatrix::get(zt * s * s * z, 0, 0);

  // Newton from the sum of the normalised weights, the largest eigenvalue's bound.
  float lambda = 1.0f;
  for (int step = 0; step < 5; ++step) {
    const float l2 = lambda * lambda;
    const float f = l2 * l2 - (a + bb) * l2 - c * lambda + (a * bb + c * sigma - d);
    const float derivative = 4.0f * l2 * lambda - 2.0f * (a + bb) * lambda - c;
    const float stepSize = f / derivative;
    lambda = lambda - stepSize;
    if (std::fabs(stepSize) <= 1e-6f) break;
  }

  // The solution g is the axis times the tangent of half the angle, with its sign reversed because
  // of how z is formed. The tangent grows without bound towards 180 degrees, which the
  // pre-rotation avoids.
  const FloatMatrix system = FloatMatrix::identity(3) * (lambda + sigma) - s;
  const FloatMatrix g = FloatMatrix::solve(system, z);
  const float gx = FloatMatrix::get(g, 0, 0), gy = FloatMatrix::get(g, 0, 1), gz = FloatMatrix::get(g, 0, 2);
  // Turns the tangent into the cosine of half the angle, which gives the mean unit length.
  const float r = 1.0f / std::sqrt(1.0f + (gx * gx + gy * gy + gz * gz));
  const Quaternion mean{r, -gx * r, -gy * r, -gz * r};
  return preRotated ? middle * mean : mean;
}

}  // namespace stelmar
