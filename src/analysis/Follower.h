#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/FeatureHistory.h"
#include "analysis/FeatureList.h"
#include "analysis/PointGenerator.h"
#include "analysis/PyramidImage.h"
#include "analysis/Ransac.h"
#include "geometry/FloatSimilarityTransform3D.h"

namespace stelmar {

class CameraWarp;
class Settings;

// A detection cell of the follower, in level-0 pixels.
struct FeatureCell {
  IntBox2D box;
  int32_t capacity = 0;
  int32_t refillBelow = 0;
  int32_t request = 0;
  IntBox2D quadrant{};
  int32_t nextQuadrant = 0;

  // The next quarter of the box, in the order top-right, top-left, bottom-left,
  // bottom-right; also kept as quadrant.
  IntBox2D takeNextQuadrant();
};

// The pyramids of the last two frames, the history, the point generator and the live
// features.
class FeatureTrackerBase {
 public:
  FeatureTrackerBase(std::unique_ptr<FeatureHistory> history, std::unique_ptr<PointGenerator> generator,
                     Settings* settings);
  virtual ~FeatureTrackerBase() = default;
  FeatureTrackerBase(const FeatureTrackerBase&) = delete;
  FeatureTrackerBase& operator=(const FeatureTrackerBase&) = delete;

  // The pyramid becomes current and the current one previous; the first frame of a
  // track also sets the history up and runs detect.
  void setImage(Ref<PyramidImage> pyramid);
  virtual void detect() {}
  // The next frame starts a new track.
  virtual void reset();
  FeatureList& getFeatures() { return features_; }
  const FeatureList& getFeatures() const { return features_; }
  int32_t getFrameCount() const { return frameCount_; }
  FeatureHistory& history() const { return *history_; }
  PointGenerator& generator() const { return *generator_; }

 protected:
  Ref<PyramidImage> previous_;
  Ref<PyramidImage> current_;
  std::unique_ptr<FeatureHistory> history_;
  std::unique_ptr<PointGenerator> generator_;
  FeatureList features_;
  Settings* settings_;
  int32_t frameCount_ = 0;
};

// What one frame's tracking gives.
struct FollowerResult {
  FloatSimilarityTransform3D motion = FloatSimilarityTransform3D::identity();
  bool valid = false;
  // 1 when every feature moved alike, 0 once the spread reaches a tenth of the frame
  // diagonal.
  float consistency = 0.0f;
  // Features over maxFeatures().
  float fill = 0.0f;
};

// Debug shapes of the features, in frame coordinates.
struct FollowerShapes {
  std::vector<std::vector<FloatBox2D>> boxes;
  std::vector<std::vector<FloatPoint2D>> tracks;
};

// Keeps a small, evenly spread set of corners alive in five cells in the centre of the
// image (at most 7 a cell and 3 elsewhere in the central region, so a track never
// costs more than 38 features plus the 4 one frame adds), and turns their motion into
// one estimate per frame.
class Follower final : public FeatureTrackerBase {
 public:
  static constexpr int32_t kUnit = 2;

  Follower(std::unique_ptr<FeatureHistory> history, std::unique_ptr<Estimation> estimation,
           std::unique_ptr<PointGenerator> generator, Settings* settings);

  // setImage, replenish, the history's step, the estimate and the two scores. M maps
  // level-0 pyramid pixels to frame coordinates.
  FollowerResult track(Ref<PyramidImage> pyramid, FloatTransform2D m, float focalLength, float frameDiagonal,
                       const CameraWarp& warp);
  void detect() override;
  void reset() override;
  void replenish();
  // Drops, oldest kept first, what exceeds each cell's capacity, the outside limit of
  // the central region, and everything outside it.
  void keepInCells();
  // (consistency, fill).
  std::pair<float, float> flowMetrics(float frameDiagonal) const;
  FollowerShapes trackPolylines(FloatTransform2D m) const;
  void removeInBox(FloatBox2D box) { features_.removeInBox(box); }

  const std::vector<FeatureCell>& getCells() const { return cells_; }
  IntBox2D getRegion() const { return region_; }
  int32_t maxFeatures() const { return static_cast<int32_t>(cells_.size()) * (outsideLimit_ + cellRequest_); }
  int32_t outsideLimit() const { return outsideLimit_; }
  int32_t cellRequest() const { return cellRequest_; }
  Estimation& estimation() const { return *estimation_; }

 private:
  std::unique_ptr<Estimation> estimation_;
  std::vector<FeatureCell> cells_;
  IntBox2D region_{};
  int32_t outsideLimit_;
  int32_t cellRequest_;
  int32_t nextCandidate_ = 0;
};

}  // namespace stelmar
