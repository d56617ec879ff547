#pragma once

#include <memory>

#include "geometry/Quaternion.h"
#include "graph/Node.h"
#include "stabilizer/WindowedSmoother.h"

namespace stelmar {

class CropLimiter;
class LookAheadFilter;
class Settings;
class TransformHistory;

// The second stabilization pass, behind the post delay: the frames of the delay's
// queue have passed the first step already, so each frame's zoom and virtual camera are
// smoothed over the 2n + 1 frames centred on it, and the smoothed correction is limited
// to the crop again. In stabilize mode 0 only the zoom is smoothed.
class StabilizerStepTwoNode : public FilterNode {
 public:
  static constexpr float kZoomSigmaRatio = 1.0f / 3.0f;

  // None without a post delay. The settings and the delay belong to the caller and
  // outlive the node.
  static std::unique_ptr<StabilizerStepTwoNode> create(Settings& settings, LookAheadFilter* postDelay);
  StabilizerStepTwoNode(Settings& settings, LookAheadFilter* postDelay);
  ~StabilizerStepTwoNode() override;

  Frame apply(Frame frame) override;
  void flush() override { reset(); }
  // Empties the smoothers and forgets the previous correction.
  void reset();

  int32_t getHalfWindow() const;
  // Fills the smoothers from the delay's queue (the frame and the ones after it, the
  // old end padded with the frame's own values) without touching any frame.
  void prime(const Frame& frame);

  const FloatWindowedSmoother& zoomSmoother() const { return zoomSmoother_; }
  // None in stabilize mode 0.
  const TransformWindowedSmoother* orientationSmoother() const { return orientationSmoother_.get(); }
  Quaternion previousRotation() const { return previousRotation_; }

 private:
  Frame finalCorrection(Frame frame, const Frame& newest);
  void pushVirtualCamera(const Frame& frame);

  Settings& settings_;
  LookAheadFilter* postDelay_;
  FloatWindowedSmoother zoomSmoother_;
  std::unique_ptr<TransformWindowedSmoother> orientationSmoother_;
  std::unique_ptr<CropLimiter> cropLimiter_;
  std::unique_ptr<TransformHistory> transformHistory_;
  Quaternion previousRotation_ = Quaternion::identity();
};

}  // namespace stelmar
