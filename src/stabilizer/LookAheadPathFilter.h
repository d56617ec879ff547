#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "camera/LensDistortion.h"
#include "math/FloatVectorList.h"
#include "stabilizer/PathFilter.h"

namespace stelmar {

class CameraWarp;
class InvertedRowsModel;
class StabilizerFrameHistory;

// The path filter of the gyro modes at a latency of 20 frames or more, when the
// history holds the frames around the current one. It blends two rotations: a follow
// correction toward a Gaussian mean of the orientations (the widest kernel whose result
// still keeps the crop inside the recent frames), and a hold correction that keeps the
// virtual camera still as long as the coming frames allow. A slowly moving weight
// chooses between them: following when the camera turns steadily or the margin is
// short, holding otherwise.
class LookAheadPathFilter : public PathFilter {
 public:
  static constexpr float kMaxSigmaRatio = 2.0f;
  static constexpr int32_t kSigmaSearchSteps = 7;
  static constexpr bool kUseMarginTerm = true;
  static constexpr float kFitCropScale = 1.02f;
  static constexpr float kMaxSigmaRatioRise = 0.008f;
  static constexpr int32_t kLongKernelSize = 31;
  static constexpr int32_t kShortFitHistoryLength = 17;
  // Windows longer than this use the long kernel.
  static constexpr int32_t kLongWindow = 48;
  static constexpr float kHoldMarginFraction = 0.7f;
  static constexpr float kHoldDistanceStart = 0.45f;
  static constexpr float kHoldWeightRate = 0.5f;
  static constexpr float kMotionLow = 0.0025f;
  static constexpr float kMotionHigh = 0.008f;
  static constexpr float kMarginTermStart = 0.9f;
  static constexpr float kFollowWeightRate = 0.08f;
  static constexpr int32_t kMotionWindow = 16;

  // The history belongs to the caller and outlives the filter.
  explicit LookAheadPathFilter(const StabilizerFrameHistory& history);

  FloatSimilarityTransform3D filter(FloatSimilarityTransform3D previousVirtual, float frameWidth, float frameHeight,
                                    FloatBox2D box, float focalLength, TimeSpan dt, const CameraWarp& lens) override;
  // Forgets the fit history and both weights; the sigma ratio keeps its value and the
  // next measurement replaces it at once.
  void reset() override;

  int32_t fitHistoryLength() const { return fitHistoryLength_; }
  int32_t kernelSize() const { return kernelSize_; }
  int32_t motionWindow() const { return motionWindow_; }
  // The newest history index whose whole kernel lies inside a full window.
  int32_t fitIndex() const;
  float sigmaRatio() const { return sigmaRatio_; }
  float followWeight() const { return followWeight_; }
  float holdWeight() const { return holdWeight_; }
  const FloatVectorList& fitHistory() const { return fitHistory_; }

  // The largest kernel-to-sigma ratio (2.0, or the best of a 7-step bisection, at least
  // its floor) whose smoothed orientation at index k keeps the crop inside the frame.
  float largestFittingSigmaRatio(int32_t k) const;
  // Whether the rotation q keeps the filter box (enlarged by 2 %) inside the frame
  // under the model's rows and lens.
  bool correctionFits(Quaternion q, CameraWarp& model) const;
  // The same for the rotation q on a history frame's inverted rows and the filter's lens.
  bool correctionFits(Quaternion q, InvertedRowsModel& rows) const;

 private:
  struct Geometry {
    float width = 0.0f;
    float height = 0.0f;
    FloatBox2D box;
    float focalLength = 1.0f;
  };

  Quaternion followCorrection(float* target);
  Quaternion holdOrFollowCorrection(Quaternion previousVirtual, Quaternion follow);
  float cameraMotion() const;
  bool fitsWithSigmaRatio(int32_t k, float ratio, InvertedRowsModel& scratch) const;
  // The frame's lens, or none before the first frame.
  LensCorrection lens() const;
  // The filter box enlarged by 2 %: its corners and edge centres.
  std::array<FloatPoint2D, 8> fitPoints() const;
  bool insideFrame(const std::vector<FloatPoint2D>& sources) const;

  const StabilizerFrameHistory& history_;
  int32_t fitHistoryLength_;
  int32_t kernelSize_;
  FloatVectorList fitHistory_;
  float sigmaRatio_ = 0.5f;
  bool sigmaRatioSet_ = false;
  float holdWeight_ = 0.0f;
  int32_t motionWindow_ = kMotionWindow;
  float followWeight_ = 0.0f;
  const CameraWarp* lensModel_ = nullptr;
  Geometry geometry_;
};

}  // namespace stelmar
