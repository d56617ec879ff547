/*
 * Computes the lens correction that steadies a video frame while keeping the crop box inside the
 * source picture. Each call adds the sensor's motion to an accumulated path, works out which
 * correction would leave the virtual camera at its previous pose, and has a filter decide how much
 * of that correction to use. One filter uses it whole, one keeps only a limited rotation, and one
 * also limits translation and scaling by the room left after rotating. The limits come from the
 * margins between crop box and frame, and the speed of easing back from the box size and the frame
 * time.
 */
#include "stabilizer/PathFilter.h"

#include <cmath>

#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "math/Scalar.h"

namespace stelmar {

// The share of the excess correction given up in this frame. A box 0.8 of the frame width gives
// 2.25 * 0.8 - 1.725 = 0.075 at 1/30 s, and twice that at 1/15 s, so the pace follows time, not
// frame count. Below a ratio of about 0.79 the floor of 0.05 applies: larger margins allow a
// slower return.
float adaptationRate(float boxWidth, float frameWidth, TimeSpan dt) {
  const float seconds = static_cast<float>(dt.ticks()) / static_cast<float>(TimeUnits::kTicksPerSecond);
  const float rate = scalar::maximum(2.25f * boxWidth / frameWidth - 1.725f, 0.05f) * 30.0f * seconds;
  // A frame size of 0 makes the ratio infinite or NaN; neither may reach the angles.
  if (std::isnan(rate)) return 0.0f;
  return scalar::clamp(rate, 0.0f, 1.0f);
}

FloatVector3D cropAngularMargins(float frameWidth, float frameHeight, FloatBox2D box, float focalLength) {
  const float w = FloatBox2D::width(box);
  const float h = FloatBox2D::height(box);
  const float pitch = std::atan(frameHeight / (2.0f * focalLength)) - std::atan(h / (2.0f * focalLength));
  const float yaw = std::atan(frameWidth / (2.0f * focalLength)) - std::atan(w / (2.0f * focalLength));
  const float diagonal = std::sqrt(w * w + h * h);
  // A diagonal shorter than the frame height would put the ratio above 1, where asin has no
  // result; the clamp holds it at a quarter turn.
  const float roll = std::asin(scalar::clamp(frameHeight / diagonal, -1.0f, 1.0f)) - std::atan(h / w);
  // Written as a comparison so that NaN, which compares false, becomes 0 as well.
  auto atLeastZero = [](float v) { return v > 0.0f ? v : 0.0f; };
  return {atLeastZero(pitch), atLeastZero(yaw), atLeastZero(roll)};
}

// Leaves values under the threshold alone, pulls larger ones towards it by the share a, and never
// exceeds the limit. For x = -1, limit 1, rate 0.5 and a = 0.1 the threshold is 0.5, so 1 eases to
// 0.95; that is above 0.75, so a second pull of 0.2 gives 0.91, returned as -0.91. With
// absoluteThreshold set, rate is the threshold itself, not a fraction of the limit.
float softLimit(float x, float limit, float rate, float a, bool absoluteThreshold) {
  const float threshold = absoluteThreshold ? rate : limit * rate;
  float m = std::fabs(x);
  if (m > threshold) {
    m = m + (threshold - m) * a;
    const float upper = 0.75f * limit;
    if (m > upper) m = m + (upper - m) * scalar::minimum(2.0f * a, 1.0f);
  }
  return scalar::sign(x) * scalar::clamp(m, 0.0f, limit);
}

CameraWarp& PathFilter::apply(const CameraWarp& sensor, CameraWarp& lens, const CameraWarp& cameraModel,
                              float frameWidth, float frameHeight, FloatBox2D box, float focalLength, TimeSpan dt) {
  // Must be taken before path_ advances: it pairs the old path with cameraModel to give the pose
  // the filters try to hold.
  const FloatSimilarityTransform3D previousVirtual =
      FloatSimilarityTransform3D::compose(cameraModel.getSimilarity(), path_);
  path_ = FloatSimilarityTransform3D::compose(sensor.getSimilarity(), path_);
  // The filter sees lens before its pose is overwritten, because the crop-aware one reads the row
  // transforms from it.
  const FloatSimilarityTransform3D c = filter(previousVirtual, frameWidth, frameHeight, box, focalLength, dt, lens);
  lens.setRotation(c.rotation);
  lens.setTranslation(c.translation);
  lens.setScaling(c.scaling);
  return lens;
}

namespace {

// The correction that keeps the virtual camera where it was: inverse(P x inverse(V)).
FloatSimilarityTransform3D holdCorrection(FloatSimilarityTransform3D path, FloatSimilarityTransform3D previousVirtual) {
  return FloatSimilarityTransform3D::inverse(
      FloatSimilarityTransform3D::compose(path, FloatSimilarityTransform3D::inverse(previousVirtual)));
}

FloatSimilarityTransform3D rotationOnly(Quaternion q) {
  return FloatSimilarityTransform3D::create(FloatVector3D::zero(), q, 1.0f);
}

}  // namespace

FloatSimilarityTransform3D PassThroughPathFilter::filter(FloatSimilarityTransform3D previousVirtual, float, float,
                                                         FloatBox2D, float, TimeSpan, const CameraWarp&) {
  // No margin is applied, so a large motion can move the box past the frame's edge.
  return holdCorrection(path_, previousVirtual);
}

// The axes are limited separately as Euler angles, with roll on its own threshold and rate.
Quaternion SmoothingPathFilter::limitRotation(Quaternion r, FloatVector3D margins, float a) {
  const float ax = softLimit(Quaternion::getAngleX(r), kMarginFraction * margins.x, kHoldFraction, a, false);
  const float ay = softLimit(Quaternion::getAngleY(r), kMarginFraction * margins.y, kHoldFraction, a, false);
  const float az =
      softLimit(Quaternion::getAngleZ(r), kMarginFraction * margins.z, kRollHoldFraction, kRollRateFactor * a, false);
  return Quaternion::fromEulerAngles(ax, ay, az);
}

FloatSimilarityTransform3D SmoothingPathFilter::filter(FloatSimilarityTransform3D previousVirtual, float frameWidth,
                                                       float frameHeight, FloatBox2D box, float focalLength,
                                                       TimeSpan dt, const CameraWarp&) {
  const float a = adaptationRate(FloatBox2D::width(box), frameWidth, dt);
  const FloatVector3D margins = cropAngularMargins(frameWidth, frameHeight, box, focalLength);
  // The rotation part of holdCorrection; path translation and scaling are left uncorrected.
  const Quaternion r = Quaternion::inverse(path_.rotation * Quaternion::inverse(previousVirtual.rotation));
  return rotationOnly(limitRotation(r, margins, a));
}

CropAwarePathFilter::Room CropAwarePathFilter::translationRoom(Quaternion q, float focalLength, float frameWidth,
                                                               float frameHeight, FloatBox2D box,
                                                               FloatVector2D halfMargin, const CameraWarp& lens) {
  std::unique_ptr<CameraWarp> model = CameraWarp::fromSimilarity(FloatVector3D::zero(), q, 1.0f);
  // The row transforms bend the frame's outline too, so the room is measured with copies of them
  // in place.
  model->setRotationRows(TransformSequence::clone(lens.getRotationRows()));
  model->setTranslationRows(TransformSequence::clone(lens.getTranslationRows()));
  const FloatBox2D big = FloatBox2D::scaleAroundCenter(box, kRoomBoxScale);
  const VectorList<FloatPoint2D> corners =
      model->mapBoxCorners(FloatBox2D::createFromValues(-frameWidth / 2.0f, -frameHeight / 2.0f, frameWidth,
                                                        frameHeight),
                           focalLength);
  const FloatPoint2D leftTop = corners.get(0);
  const FloatPoint2D leftBottom = corners.get(1);
  const FloatPoint2D rightBottom = corners.get(2);
  const FloatPoint2D rightTop = corners.get(3);
  Room room;
  // A turned frame has slanted edges, so the nearer of a side's two corners decides: gaps of 160
  // and 140 leave 140. Y grows downwards here, hence the opposite signs for top and bottom.
  room.left = scalar::minimum(FloatBox2D::left(big) - leftTop.x, FloatBox2D::left(big) - leftBottom.x);
  room.right = scalar::minimum(rightBottom.x - FloatBox2D::right(big), rightTop.x - FloatBox2D::right(big));
  room.bottom = scalar::minimum(leftBottom.y - FloatBox2D::bottom(big), rightBottom.y - FloatBox2D::bottom(big));
  room.top = scalar::minimum(FloatBox2D::top(big) - leftTop.y, FloatBox2D::top(big) - rightTop.y);
  // A corner already inside the box gives a negative gap, which becomes no room; the upper bound
  // is the whole difference between frame and box.
  room.left = scalar::clamp(room.left, 0.0f, 2.0f * halfMargin.x);
  room.right = scalar::clamp(room.right, 0.0f, 2.0f * halfMargin.x);
  room.bottom = scalar::clamp(room.bottom, 0.0f, 2.0f * halfMargin.y);
  room.top = scalar::clamp(room.top, 0.0f, 2.0f * halfMargin.y);
  return room;
}

FloatSimilarityTransform3D CropAwarePathFilter::filter(FloatSimilarityTransform3D previousVirtual, float frameWidth,
                                                       float frameHeight, FloatBox2D box, float focalLength,
                                                       TimeSpan dt, const CameraWarp& lens) {
  const float a = adaptationRate(FloatBox2D::width(box), frameWidth, dt);
  const FloatVector3D margins = cropAngularMargins(frameWidth, frameHeight, box, focalLength);
  const FloatVector2D halfMargin{(frameWidth - FloatBox2D::width(box)) / 2.0f,
                                 (frameHeight - FloatBox2D::height(box)) / 2.0f};
  const FloatSimilarityTransform3D k = holdCorrection(path_, previousVirtual);
  // The rotation is settled first because the room for shifting depends on it.
  const Quaternion q = SmoothingPathFilter::limitRotation(k.rotation, margins, a);
  const Room room = translationRoom(q, focalLength, frameWidth, frameHeight, box, halfMargin, lens);
  // A shift to the left needs room on the right, a downward shift room at the top.
  const float tx = softLimit(k.translation.x, k.translation.x < 0.0f ? room.right : room.left,
                             kHoldFraction * halfMargin.x, a, true);
  const float ty = softLimit(k.translation.y, k.translation.y > 0.0f ? room.top : room.bottom,
                             kHoldFraction * halfMargin.y, a, true);
  // A threshold of 0 lets any zoom decay towards 1. For a box 0.8 of the frame width the limit is
  // 0.1, and with a = 0.075 a scaling of 1.08 becomes 1.074.
  const float sc = softLimit(k.scaling - 1.0f, (1.0f - FloatBox2D::width(box) / frameWidth) * 0.5f, 0.0f, a, true);
  return FloatSimilarityTransform3D::create({tx, ty, 0.0f}, q, sc + 1.0f);
}

}  // namespace stelmar
