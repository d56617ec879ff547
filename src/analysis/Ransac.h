#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/EstimationModel.h"
#include "analysis/FeatureList.h"
#include "camera/TransformSequence.h"
#include "math/RandomGenerators.h"

namespace stelmar {

class CameraWarp;

// Work buffers of one RANSAC estimator and its random source; they grow to the largest
// pair count seen and are kept between frames.
struct RansacSamples {
  explicit RansacSamples(uint32_t seed);
  void reserve(int32_t n);

  int32_t count = 0;
  std::vector<uint8_t> chosen;
  std::vector<FloatPoint2D> selectedPrevious;
  std::vector<FloatPoint2D> selectedCurrent;
  std::vector<uint8_t> inliers;
  std::vector<uint8_t> bestInliers;
  IntUniformRandomGenerator random;
};

// Random minimal samples, the hypothesis with most inliers, then a refit on its inliers.
class Ransac {
 public:
  // Seeded from the clock (the microseconds within the current minute).
  Ransac(std::unique_ptr<EstimationModel> model, int32_t maxIterations, float confidence);
  Ransac(std::unique_ptr<EstimationModel> model, int32_t maxIterations, float confidence, uint32_t seed);

  EstimationResult run(int32_t n, const FloatPoint2D* previous, const FloatPoint2D* current, float focalLength);
  // Hypotheses needed for the confidence at inlier ratio w with samples of s pairs,
  // never more than maxIterations (and 0 once every pair is an inlier).
  int32_t updateIterations(double w, int32_t s, int32_t maxIterations) const;

  EstimationModel& model() const { return *model_; }
  int32_t maxIterations() const { return maxIterations_; }
  float confidence() const { return confidence_; }
  // Hypotheses drawn by the last run.
  int32_t lastHypotheses() const { return lastHypotheses_; }
  // The inlier mask of the last run's best hypothesis, one byte per pair of that run
  // (all zero when no hypothesis had enough inliers).
  std::vector<uint8_t> bestInliers() const;

 private:
  std::unique_ptr<EstimationModel> model_;
  int32_t maxIterations_;
  float confidence_;
  RansacSamples samples_;
  int32_t lastHypotheses_ = 0;
};

// The motion of one frame from its tracked features: the pairs of features followed for
// two steps or more, mapped into frame coordinates and through the frames' row
// corrections, tried against a cascade of models from the richest to the simplest. The
// first model whose inliers are half of all features wins; otherwise the mean
// translation of all pairs, unless strict.
class Estimation {
 public:
  static constexpr int32_t kMinFeatures = 3;
  static constexpr float kMinDiameter = 100.0f;

  // Level 2 and above: PerspectiveNPoint (threshold 1, 110 hypotheses, confidence
  // 0.99), then as level 1: Similarity2D (threshold 1, 110, 0.99), then Translation2D
  // (threshold 5, 80, 0.99); level 0 only the last.
  Estimation(bool strict, int32_t level);
  Estimation(bool strict, int32_t level, uint32_t seed);

  EstimationResult estimate(const FeatureList& features, FloatTransform2D previousTransform,
                            FloatTransform2D currentTransform, float focalLength, const CameraWarp& warp);

  bool isStrict() const { return strict_; }
  const std::vector<std::unique_ptr<Ransac>>& ransacs() const { return ransacs_; }

 private:
  bool strict_;
  int32_t level_;
  std::vector<std::unique_ptr<Ransac>> ransacs_;
  std::unique_ptr<TransformSequence> previousRows_;
  std::vector<FloatPoint2D> previousPoints_;
  std::vector<FloatPoint2D> currentPoints_;
};

}  // namespace stelmar
