#pragma once

#include <cstdint>
#include <memory>

#include "base/TimeSpan.h"
#include "geometry/Box2D.h"
#include "geometry/FloatSimilarityTransform3D.h"

namespace stelmar {

class CameraWarp;
class CropLimiter;
class MotionClassScores;
class PathFilter;
class StabilizerFrameHistory;
class StabilizerSettings;
class TransformHistory;

// How many frame pixels one output pixel covers when the largest box of the output's
// aspect ratio is fitted into the frame: min(W / outW, H / outH). An output without
// size counts as the frame's own.
float outputScale(FloatVector2D frameSize, FloatVector2D outputSize);

// The part of the frame the output shows, centred on the origin in frame pixels: the
// largest output-shaped box scaled by crop factor x zoom.
FloatBox2D stabilizerCropBox(float cropFactor, float zoom, FloatVector2D frameSize, FloatVector2D outputSize);

// A zoom the crop can use: a value that is not a positive finite number counts as 1.
float usableZoom(float zoom);

// Turns one frame's camera model into the corrected model the warp renders: crop
// boxes, rolling-shutter rows, path filter, motion-adaptive reduction and crop limit,
// in this order. The correction of each frame is remembered for the next one.
class StabilizerCore {
 public:
  // The path filters never measure against a box smaller than this share of the
  // largest output-shaped box.
  static constexpr float kMinimumFilterBoxFactor = 0.6f;

  // The settings and the history belong to the caller and outlive the core.
  StabilizerCore(const StabilizerSettings& settings, int32_t meshColumns, int32_t meshRows, bool gpuRenderMode,
                 const StabilizerFrameHistory& history);
  StabilizerCore(const StabilizerCore&) = delete;
  StabilizerCore& operator=(const StabilizerCore&) = delete;
  ~StabilizerCore();

  // S is this frame's sensor model, L its lens model, which the call changes and
  // answers. scores may be none.
  CameraWarp& process(const CameraWarp& sensor, CameraWarp& lens, FloatVector2D frameSize, FloatVector2D outputSize,
                      float cropFactor, float scale, float zoom, float focalLength, TimeSpan dt,
                      const MotionClassScores* scores);
  // The path starts again from identity; the last correction stays.
  void reset();

  PathFilter& pathFilter() const { return *pathFilter_; }
  CropLimiter& cropLimiter() const { return *cropLimiter_; }
  const CameraWarp& cameraModel() const { return *cameraModel_; }
  // The boxes of the last frame processed.
  FloatBox2D lastCropBox() const { return lastCropBox_; }
  FloatBox2D lastFilterBox() const { return lastFilterBox_; }
  // The crop limiter's factor of the last frame, 1 when the limit is off.
  float lastLimitFactor() const { return lastLimitFactor_; }

 private:
  const StabilizerSettings& settings_;
  std::unique_ptr<PathFilter> pathFilter_;
  std::unique_ptr<CropLimiter> cropLimiter_;
  std::unique_ptr<CameraWarp> cameraModel_;
  std::unique_ptr<TransformHistory> transformHistory_;
  FloatBox2D lastCropBox_;
  FloatBox2D lastFilterBox_;
  float lastLimitFactor_ = 1.0f;
};

// Whether every value of the transform is a finite number.
bool isFinite(FloatSimilarityTransform3D transform);

}  // namespace stelmar
