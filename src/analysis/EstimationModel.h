#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/FloatTransform3D.h"
#include "geometry/Point2D.h"

namespace stelmar {

struct EstimationKind {
  static constexpr int32_t similarity2D = 0;
  static constexpr int32_t translation2D = 1;
  static constexpr int32_t perspectiveNPoint = 2;
  static constexpr int32_t meanEstimation = 3;
  static constexpr int32_t none = 4;
};

// A fitted motion with its inlier count (or pair count for the mean fallback) and the
// kind of model that made it.
struct EstimationResult {
  FloatSimilarityTransform3D transform{Quaternion::zero(), FloatVector3D::zero(), 0.0f};
  int32_t count = 0;
  int32_t kind = EstimationKind::none;

  // Zero translation, an all-zero quaternion, scaling 0, count 0, kind none.
  static EstimationResult none() { return EstimationResult{}; }
  static EstimationResult create(FloatSimilarityTransform3D transform, int32_t count, int32_t kind) {
    return EstimationResult{transform, count, kind};
  }
  static bool isValid(const EstimationResult& result) { return result.kind != EstimationKind::none; }
  // "Count: <count> Transform: <transform with 6 decimals>"
  static std::string toString(const EstimationResult& result);
};

// Fits a 2D motion to point pairs (previous point, current point), expressed as a
// similarity about the optical axis at the depth of the focal length.
class EstimationModel {
 public:
  virtual ~EstimationModel() = default;

  // The fit of n pairs, or none when the pairs determine no motion of the model.
  virtual std::optional<FloatSimilarityTransform3D> estimate(int32_t n, const FloatPoint2D* previous,
                                                             const FloatPoint2D* current, float focalLength) = 0;

  int32_t kind() const { return kind_; }
  int32_t minPoints() const { return minPoints_; }
  int32_t sampleSize() const { return sampleSize_; }
  float inlierThreshold() const { return inlierThreshold_; }
  void setMinPoints(int32_t value) { minPoints_ = value; }
  void setSampleSize(int32_t value) { sampleSize_ = value; }

  // The projection of p through the hypothesis m lies closer than the inlier threshold
  // to q.
  // Inline: RANSAC scores every pair of every hypothesis with it.
  bool isInlier(const FloatTransform3D& m, FloatPoint2D p, FloatPoint2D q, float focalLength) const {
    return FloatPoint2D::distance(FloatTransform3D::projectPoint2D(m, p, focalLength), q) < inlierThreshold_;
  }

  // "Similarity2D", "Translation2D", "PerspectiveNPoint", "MeanEstimation" for 0 to 3;
  // other kinds raise "Invalid model in Estimation.".
  static std::string kindName(int32_t kind);

 protected:
  EstimationModel(int32_t kind, int32_t minPoints, int32_t sampleSize, float inlierThreshold)
      : kind_(kind), minPoints_(minPoints), sampleSize_(sampleSize), inlierThreshold_(inlierThreshold) {}

 private:
  int32_t kind_;
  int32_t minPoints_;
  int32_t sampleSize_;
  float inlierThreshold_;
};

// Least-squares rotation, uniform scaling and translation: u = a x - b y + tx,
// v = b x + a y + ty. Pairs that fix no such motion (all previous points equal, or a
// fit with no scaling) give none.
class Similarity2D final : public EstimationModel {
 public:
  Similarity2D() : EstimationModel(EstimationKind::similarity2D, 3, 3, 1.0f) {}
  std::optional<FloatSimilarityTransform3D> estimate(int32_t n, const FloatPoint2D* previous,
                                                     const FloatPoint2D* current, float focalLength) override;
  // The plain path through FloatMatrix::solve that estimate reproduces to the bit.
  std::optional<FloatSimilarityTransform3D> estimateReference(int32_t n, const FloatPoint2D* previous,
                                                              const FloatPoint2D* current, float focalLength) const;
};

// The mean translation of the pairs.
class Translation2D final : public EstimationModel {
 public:
  Translation2D() : EstimationModel(EstimationKind::translation2D, 3, 3, 5.0f) {}
  std::optional<FloatSimilarityTransform3D> estimate(int32_t n, const FloatPoint2D* previous,
                                                     const FloatPoint2D* current, float focalLength) override;
};

// The camera turned about its centre: each point is a ray (x, y, f) through the
// principal point at the frame's origin, and the motion is the rotation that carries
// the previous rays onto the current ones in the least-squares sense, with translation
// 0 and scaling 1. A slight translation of the camera shows only as residual: pairs
// without depths give nothing to measure it against. Collinear points fix a rotation
// (the line and the camera centre span a plane, and two rays in it suffice); none for
// fewer than two pairs, a focal length that is no positive finite number, non-finite
// points, and previous or current points that all lie within the inlier distance of
// their mean, since then nothing fixes the turn about their common ray.
class PerspectiveNPoint final : public EstimationModel {
 public:
  PerspectiveNPoint() : EstimationModel(EstimationKind::perspectiveNPoint, 5, 5, 1.0f) {}
  std::optional<FloatSimilarityTransform3D> estimate(int32_t n, const FloatPoint2D* previous,
                                                     const FloatPoint2D* current, float focalLength) override;
};

// The translation sum(q - p) / n, identity rotation, scaling 1. n must be at least 1.
FloatSimilarityTransform3D meanEstimation(int32_t n, const FloatPoint2D* previous, const FloatPoint2D* current);

}  // namespace stelmar
