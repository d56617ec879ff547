/*
 * Moves points between their ideal and distorted places about a centre. Construction samples the
 * inverse of the radial polynomial into a table with Newton's method; undistort later interpolates
 * in that table, while distort evaluates the polynomial directly. The static point mappings hand
 * the work to the lens named in the correction. The scale they apply comes from the correction,
 * not from the one stored in the lens.
 */
#include "camera/LensDistortion.h"

#include <cfloat>
#include <cmath>

#include "math/Scalar.h"

namespace stelmar {

// Looks only at the lens: a correction with strength 0 still counts as active.
bool LensCorrection::isActive(LensCorrection correction) {
  return correction.lens != nullptr && !correction.lens->isZero();
}

bool LensCorrection::isPartial(LensCorrection correction) {
  return correction.lens != nullptr && correction.lens->isPartial();
}

// Stores a scale of 0 along with the autoScale flag, so isAutoScale() has to be asked before
// scale() is used as a divisor.
std::unique_ptr<LensDistortion> LensDistortion::create(float k1, float k2, float k3, float fisheye, bool partial) {
  return std::unique_ptr<LensDistortion>(new LensDistortion(k1, k2, k3, fisheye, partial, 0.0f, true));
}

std::unique_ptr<LensDistortion> LensDistortion::createWithScale(float k1, float k2, float k3, float fisheye,
                                                                bool partial, float scale) {
  return std::unique_ptr<LensDistortion>(new LensDistortion(k1, k2, k3, fisheye, partial, scale, false));
}

LensDistortion::LensDistortion(float k1, float k2, float k3, float fisheye, bool partial, float scale,
                               bool autoScale)
    : k1_(k1), k2_(k2), k3_(k3) {
  // The table is filled while the fisheye term and the scale still hold their
  // defaults (0 and 1), so it always inverts the pure polynomial.
  const LensCorrection unit = LensCorrection::create(this, 0.0f, 1.0f);
  // Entry i answers distorted radius i / 100, up to 1.5. With k1 = 0.1 and the other terms 0,
  // radius 1 distorts to 1.1, so entry 110 comes out close to 1.
  for (int32_t i = 0; i < kTableSize; ++i) {
    const FloatPoint2D radius{static_cast<float>(i) / static_cast<float>(kTableResolution), 0.0f};
    table_[static_cast<size_t>(i)] = solveInverse(unit, radius, FloatPoint2D::zero()).x;
  }
  partial_ = partial;
  fisheye_ = fisheye;
  scale_ = scale;
  autoScale_ = autoScale;
}

bool LensDistortion::isZero() const {
  return scalar::equals(k1_, 0.0f) && scalar::equals(k2_, 0.0f) && scalar::equals(k3_, 0.0f) &&
         scalar::equals(fisheye_, 0.0f);
}

FloatPoint2D LensDistortion::distortPoint(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre,
                                          float factor) {
  if (correction.lens == nullptr) return p;
  return correction.lens->distort(correction, p, centre, factor);
}

FloatPoint2D LensDistortion::undistortPoint(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre,
                                            float factor) {
  if (correction.lens == nullptr) return p;
  return correction.lens->undistort(correction, p, centre, factor);
}

FloatPoint2D LensDistortion::distort(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre,
                                     float factor) const {
  FloatPoint2D d = p - centre;
  if (fisheye_ > 0.0f) {
    d = FloatPoint2D::normalized(d) * (std::atan(FloatPoint2D::norm(d) * fisheye_) / fisheye_);
  }
  const float r = d.x * d.x + d.y * d.y;
  const FloatPoint2D q = centre + (d * correction.scale) * (1.0f + k1_ * r + k2_ * r * r + k3_ * r * r * r);
  return p + (q - p) * factor;
}

FloatPoint2D LensDistortion::undistort(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre,
                                       float factor) const {
  FloatPoint2D d = (p - centre) / correction.scale;
  if (fisheye_ > 0.0f) {
    d = FloatPoint2D::normalized(d) * (std::tan(FloatPoint2D::norm(d) * fisheye_) / fisheye_);
  }
  const float rho = FloatPoint2D::norm(d);
  FloatPoint2D offset = FloatPoint2D::zero();
  if (!(rho <= FLT_EPSILON)) {
    // Radii beyond the table extrapolate from its last two entries. A radius that is
    // no finite number (a zero scale, a point at infinity) takes that branch too
    // instead of becoming an index.
    const float position = rho * static_cast<float>(kTableResolution);
    constexpr int32_t kLastStart = kTableSize - 2;
    const int32_t j = position < static_cast<float>(kLastStart) ? static_cast<int32_t>(position) : kLastStart;
    const float low = table_[static_cast<size_t>(j)];
    const float high = table_[static_cast<size_t>(j + 1)];
    // Radius 0.255 gives position 25.5, halfway between entries 25 and 26. Radius 1.6 gives 160
    // and extends the last step, from entry 149 to 150, elevenfold.
    const float v = low + (high - low) * (position - static_cast<float>(j));
    offset = (d / rho) * v;
  }
  const FloatPoint2D q = centre + offset;
  return p + (q - p) * factor;
}

// Two rounds of dividing by 1 + k1 r^2, with k2 and k3 ignored, bring Newton's method near the
// root. For k1 = 0.1, a distorted radius of 1.1 and scale 1, they give 0.981 and then 1.003, where
// the root is 1.
FloatPoint2D LensDistortion::initialGuess(FloatPoint2D d, float scale) const {
  const FloatPoint2D u = d / scale;
  const FloatPoint2D e = u / (1.0f + k1_ * (u.x * u.x + u.y * u.y));
  return u / (1.0f + k1_ * (e.x * e.x + e.y * e.y));
}

FloatPoint2D LensDistortion::solveInverse(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre) const {
  const float scale = correction.scale;
  FloatPoint2D d = (p - centre) / scale;
  if (fisheye_ > 0.0f) {
    d = FloatPoint2D::normalized(d) * (std::tan(FloatPoint2D::norm(d) * fisheye_) / fisheye_);
  }
  FloatPoint2D x = initialGuess(d, scale);
  FloatPoint2D next = x;
  for (int32_t iteration = 0; iteration < kMaximumIterations; ++iteration) {
    float jxx = 0.0f;
    float jxy = 0.0f;
    float jyx = 0.0f;
    float jyy = 0.0f;
    inverseJacobian(x.x, x.y, k1_, k2_, k3_, &jxx, &jxy, &jyx, &jyy);
    // The loop solves for the offset from the centre, so distort runs about zero at full factor;
    // dividing by the scale brings the result back to the units of d.
    const FloatPoint2D y = distort(correction, x, FloatPoint2D::zero(), 1.0f) / scale;
    const FloatPoint2D residual = y - d;
    const FloatPoint2D step{jxx * residual.x + jxy * residual.y, jyx * residual.x + jyy * residual.y};
    next = x - step;
    // next already includes this last step. Without convergence, the value after the final round
    // is returned as it stands.
    if (FloatPoint2D::norm(step) < FLT_EPSILON) break;
    x = next;
  }
  return centre + next;
}

// With r the squared radius, the Jacobian is f on the diagonal plus g times the products of x and
// y; it is symmetric, so one off-diagonal term serves both. At (1, 0) with only k1 = 0.1, the
// diagonal is 1.3 and 1.1, and the inverse holds 0.769 and 0.909. The determinant must not be 0 at
// the point given.
void LensDistortion::inverseJacobian(float x, float y, float k1, float k2, float k3, float* xx, float* xy,
                                     float* yx, float* yy) {
  const float r = x * x + y * y;
  const float f = 1.0f + k1 * r + k2 * r * r + k3 * r * r * r;
  const float g = 2.0f * (k1 + 2.0f * k2 * r + 3.0f * k3 * r * r);
  const float jxx = f + x * x * g;
  const float jyy = f + y * y * g;
  const float jxy = x * y * g;
  const float det = jxx * jyy - jxy * jxy;
  if (xx != nullptr) *xx = jyy / det;
  if (xy != nullptr) *xy = -jxy / det;
  if (yx != nullptr) *yx = -jxy / det;
  if (yy != nullptr) *yy = jxx / det;
}

}  // namespace stelmar
