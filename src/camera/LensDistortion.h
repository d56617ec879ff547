#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "geometry/Point2D.h"

namespace stelmar {

class LensDistortion;

// The lens part of one frame's camera model: which lens applies, how much of a partial
// lens's correction is applied (the strength, 0 to 1; read it through strength(),
// which answers 0 without a lens), and the scale of the offsets from the distortion
// centre. A plain value; it never owns the lens.
struct LensCorrection {
  const LensDistortion* lens = nullptr;
  float amount = 0.0f;
  float scale = 1.0f;

  static LensCorrection none() { return {nullptr, 0.0f, 1.0f}; }
  static LensCorrection forLens(const LensDistortion* lens) { return {lens, 0.0f, 1.0f}; }
  static LensCorrection create(const LensDistortion* lens, float strength, float scale) {
    return {lens, strength, scale};
  }

  // A lens is present and has some distortion.
  static bool isActive(LensCorrection correction);
  static float strength(LensCorrection correction) { return correction.lens == nullptr ? 0.0f : correction.amount; }
  static bool isPartial(LensCorrection correction);
};

// The radial lens model of one camera: D(v) = v (1 + k1 r^2 + k2 r^4 + k3 r^6), an
// optional fisheye term, a fixed or automatic scale, and a table that inverts the
// polynomial for distorted radii 0 to 1.5. Points handed to the mappings are
// normalised: relative to the distortion centre and divided by the focal depth.
// Immutable once built; owned by the calibration that created it and shared by
// reference from the camera models.
class LensDistortion {
 public:
  static constexpr int32_t kTableSize = 151;
  static constexpr int32_t kTableResolution = 100;
  static constexpr int32_t kMaximumIterations = 25;

  // The scale is left to the user of the lens (autoScale set).
  static std::unique_ptr<LensDistortion> create(float k1, float k2, float k3, float fisheye, bool partial);
  // The given scale applies.
  static std::unique_ptr<LensDistortion> createWithScale(float k1, float k2, float k3, float fisheye, bool partial,
                                                         float scale);

  LensDistortion(const LensDistortion&) = delete;
  LensDistortion& operator=(const LensDistortion&) = delete;
  virtual ~LensDistortion() = default;

  virtual float k1() const { return k1_; }
  virtual float k2() const { return k2_; }
  virtual float k3() const { return k3_; }
  virtual float fisheye() const { return fisheye_; }
  virtual bool isPartial() const { return partial_; }
  virtual bool isAutoScale() const { return autoScale_; }
  virtual float scale() const { return scale_; }
  // Every coefficient and the fisheye term within FLT_EPSILON of 0.
  virtual bool isZero() const;

  // Ideal to distorted, about the centre; the result moves from p (factor 0) to the
  // fully distorted point (factor 1). The correction's strength is not used here; a
  // correction without a lens leaves the point where it is.
  static FloatPoint2D distortPoint(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre, float factor);
  // Distorted to ideal through the inverse table, the same way round.
  static FloatPoint2D undistortPoint(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre, float factor);

  // The inverse of the Jacobian of D at (x, y), written through the pointers given.
  static void inverseJacobian(float x, float y, float k1, float k2, float k3, float* xx, float* xy, float* yx,
                              float* yy);

  // The undistorted radius of table entry i (distorted radius i / 100).
  float tableEntry(int32_t index) const { return table_[static_cast<size_t>(index)]; }

 private:
  LensDistortion(float k1, float k2, float k3, float fisheye, bool partial, float scale, bool autoScale);

  FloatPoint2D distort(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre, float factor) const;
  FloatPoint2D undistort(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre, float factor) const;
  // Newton's method for the point whose image under the polynomial is p.
  FloatPoint2D solveInverse(LensCorrection correction, FloatPoint2D p, FloatPoint2D centre) const;
  FloatPoint2D initialGuess(FloatPoint2D d, float scale) const;

  float k1_ = 0.0f;
  float k2_ = 0.0f;
  float k3_ = 0.0f;
  float scale_ = 1.0f;
  bool autoScale_ = false;
  float fisheye_ = 0.0f;
  bool partial_ = false;
  std::array<float, kTableSize> table_{};
};

}  // namespace stelmar
