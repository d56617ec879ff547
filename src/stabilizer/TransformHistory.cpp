/*
 * Turns the excess of motion blur over camera motion into a smoothed measure, which measure and
 * stepTwoSigmaRatio scale by the reduction. Each update call advances the history, so a frame
 * should reach it once per object.
 */
#include "stabilizer/TransformHistory.h"

#include <algorithm>
#include <cmath>

#include "stabilizer/MotionClassScores.h"

namespace stelmar {

TransformHistory::TransformHistory(float reduction, int32_t length) : reduction_(reduction), length_(length) {
  if (length_ >= 1) values_.reserve(static_cast<size_t>(length_));
}

float TransformHistory::update(const MotionClassScores& scores, FloatVector2D v) {
  const float blur = std::hypot(scores.blurVector.x, scores.blurVector.y);
  const float excess = blur - std::hypot(v.x, v.y);
  // Blur 0.02125 against motion 0.01 leaves 0.01125, which maps to 0.5.
  float x = (excess - blurExcessLow) / (blurExcessHigh - blurExcessLow);
  // A blur that is not a number counts as none rather than as the full measure.
  x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
  if (length_ >= 1) {
    if (values_.size() >= static_cast<size_t>(length_)) values_.erase(values_.begin());
    values_.push_back(x);
    float sum = 0.0f;
    for (float value : values_) sum += value;
    x = sum / static_cast<float>(values_.size());
  }
  // A fall from 1 to 0 takes at least 40 frames.
  x = std::max(x, lastValue_ - measureDecay);
  lastValue_ = x;
  return x;
}

float TransformHistory::measure(const MotionClassScores& scores, FloatVector2D v) {
  if (!(reduction_ > 0.0f)) return 0.0f;
  const float x = update(scores, v);
  return x <= 0.0f ? 0.0f : reduction_ * std::sqrt(x);
}

float TransformHistory::stepTwoSigmaRatio(const MotionClassScores& scores, FloatVector2D v) {
  if (!(reduction_ > 0.0f)) return 1.0f / sigmaDivisorLow;
  const float x = update(scores, v);
  // With x = 0.5 and reduction 1 the divisor is 3 + 12 x 0.5 = 9, so the ratio is 1 / 9.
  return 1.0f / (sigmaDivisorLow + (sigmaDivisorHigh - sigmaDivisorLow) * x * reduction_);
}

void TransformHistory::reset() {
  values_.clear();
  lastValue_ = 0.0f;
}

}  // namespace stelmar
