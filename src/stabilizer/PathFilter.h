#pragma once

#include <cstdint>

#include "base/TimeSpan.h"
#include "geometry/Box2D.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/Point3D.h"

namespace stelmar {

class CameraWarp;

// How fast the virtual camera follows the real one, per frame, in [0, 1]: faster the
// less margin the box leaves and the longer the frame interval. A zero or negative
// interval gives 0.
float adaptationRate(float boxWidth, float frameWidth, TimeSpan dt);

// The rotations (pitch about x, yaw about y, roll about z) the box can take before its
// edges or corners leave a W x H frame seen at focal length f; each at least 0.
FloatVector3D cropAngularMargins(float frameWidth, float frameHeight, FloatBox2D box, float focalLength);

// Passes |x| up to the threshold unchanged (the hold zone), pulls the excess back toward
// the threshold by a per frame (by 2a above three quarters of the limit) and never lets
// it exceed the limit. The threshold is rate itself when absoluteThreshold is set, else
// limit x rate.
float softLimit(float x, float limit, float rate, float a, bool absoluteThreshold);

// Decides per frame how far the virtual camera (the output) follows the real camera.
// It accumulates the real camera's inter-frame motion into a path P and, from where the
// virtual camera was on the previous frame, returns the correction that the warp
// applies to this frame.
class PathFilter {
 public:
  PathFilter() = default;
  PathFilter(const PathFilter&) = delete;
  PathFilter& operator=(const PathFilter&) = delete;
  virtual ~PathFilter() = default;

  // Advances the path by the sensor model's motion and stores the correction in the
  // lens model's similarity (its rows and lens stay); answers the lens model.
  // cameraModel holds the previous frame's correction.
  CameraWarp& apply(const CameraWarp& sensor, CameraWarp& lens, const CameraWarp& cameraModel, float frameWidth,
                    float frameHeight, FloatBox2D box, float focalLength, TimeSpan dt);

  // The correction for this frame from the previous virtual camera V; box is the filter
  // box centred on the origin.
  virtual FloatSimilarityTransform3D filter(FloatSimilarityTransform3D previousVirtual, float frameWidth,
                                            float frameHeight, FloatBox2D box, float focalLength, TimeSpan dt,
                                            const CameraWarp& lens) = 0;
  virtual void reset() { path_ = FloatSimilarityTransform3D::identity(); }

  FloatSimilarityTransform3D getPath() const { return path_; }

 protected:
  FloatSimilarityTransform3D path_ = FloatSimilarityTransform3D::identity();
};

// Keeps the virtual camera exactly where it was; only the crop limiter lets it move.
class PassThroughPathFilter : public PathFilter {
 public:
  FloatSimilarityTransform3D filter(FloatSimilarityTransform3D previousVirtual, float frameWidth, float frameHeight,
                                    FloatBox2D box, float focalLength, TimeSpan dt, const CameraWarp& lens) override;
};

// Rotation only: each Euler angle of the hold correction is held inside its hold zone
// and soft-limited to a fraction of its crop margin.
class SmoothingPathFilter : public PathFilter {
 public:
  static constexpr float kHoldFraction = 0.3f;
  static constexpr float kMarginFraction = 0.7f;
  // Roll has a narrower hold zone and follows faster.
  static constexpr float kRollHoldFraction = 0.06f;
  static constexpr float kRollRateFactor = 1.5f;

  FloatSimilarityTransform3D filter(FloatSimilarityTransform3D previousVirtual, float frameWidth, float frameHeight,
                                    FloatBox2D box, float focalLength, TimeSpan dt, const CameraWarp& lens) override;

  // The soft-limited rotation of a hold rotation r against the margins.
  static Quaternion limitRotation(Quaternion r, FloatVector3D margins, float a);
};

// Also corrects translation and scaling (the image-motion and translation modes), each
// limited by the room the rotated frame leaves around the crop.
class CropAwarePathFilter : public PathFilter {
 public:
  static constexpr float kHoldFraction = 0.3f;
  // The crop is enlarged by this much when the room is measured.
  static constexpr float kRoomBoxScale = 1.05f;

  struct Room {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
  };

  FloatSimilarityTransform3D filter(FloatSimilarityTransform3D previousVirtual, float frameWidth, float frameHeight,
                                    FloatBox2D box, float focalLength, TimeSpan dt, const CameraWarp& lens) override;

  // The distance on each side from the enlarged box out to the edge of the frame
  // rotated by q (with the lens model's rows), clamped to [0, 2 x half margin].
  static Room translationRoom(Quaternion q, float focalLength, float frameWidth, float frameHeight, FloatBox2D box,
                              FloatVector2D halfMargin, const CameraWarp& lens);
};

}  // namespace stelmar
