#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Point2D.h"

namespace stelmar {

class MotionClassScores;

// The motion-adaptive reduction: how much the motion blur of a frame's exposure exceeds
// the motion of the stabilized camera between frames, as a measure from 0 to 1 that
// rises at once and decays slowly, so that stabilization eases off while the blur
// would betray a steady output.
class TransformHistory {
 public:
  static constexpr float blurExcessLow = 0.0025f;
  static constexpr float blurExcessHigh = 0.02f;
  static constexpr float sigmaDivisorLow = 3.0f;
  static constexpr float sigmaDivisorHigh = 15.0f;
  static constexpr float measureDecay = 0.025f;

  // reduction from the stabilizer settings; length values are averaged (none below 1).
  TransformHistory(float reduction, int32_t length);

  // The measure of this frame: the excess of the blur (image widths) over the virtual
  // camera's inter-frame motion v (image widths), mapped to 0 .. 1, averaged over the
  // last `length` frames and falling by at most measureDecay per frame.
  float update(const MotionClassScores& scores, FloatVector2D v);
  // The core's pull toward identity: reduction x sqrt(measure); 0 (and no update) when
  // the reduction is off.
  float measure(const MotionClassScores& scores, FloatVector2D v);
  // Step two's kernel ratio, from 1 / 3 (no excess) to 1 / 15 (full measure and
  // reduction); 1 / 3 without an update when the reduction is off.
  float stepTwoSigmaRatio(const MotionClassScores& scores, FloatVector2D v);
  void reset();

  float reduction() const { return reduction_; }
  float lastValue() const { return lastValue_; }

 private:
  std::vector<float> values_;
  float reduction_;
  float lastValue_ = 0.0f;
  int32_t length_;
};

}  // namespace stelmar
