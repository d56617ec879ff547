#include "stabilizer/BlurModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/Debug.h"
#include "camera/ExposureGainSchedule.h"
#include "camera/LookupTable.h"

namespace stelmar {
namespace {

// The model's notion of zero: the hold level reaches 0 only within rounding after its
// 1/30 steps.
bool isZero(float value) { return std::fabs(value) <= FLT_EPSILON; }

float milliseconds(TimeSpan span) {
  return static_cast<float>(static_cast<double>(span.ticks()) / static_cast<double>(TimeUnits::kTicksPerMillisecond));
}

// Whichever of the model's times is zero or not a number gives no step: the hold or
// decay it paces is then off rather than infinite.
float perCallStep(float seconds, int framesPerSecond) {
  const float frames = seconds * static_cast<float>(framesPerSecond);
  return frames > 0.0f && std::isfinite(frames) ? 1.0f / frames : 0.0f;
}

}  // namespace

BlurModel::BlurModel(const ExposureGainSchedule* schedule, const LookupTable* lookupTable,
                     BlurModelParameters parameters)
    : schedule_(schedule), lookupTable_(lookupTable), parameters_(parameters) {
  Debug::errorIf(schedule == nullptr, "BlurModel: an exposure-gain schedule is needed");
}

void BlurModel::chooseExposure(float* outGain, TimeSpan* outExposureTime, float gain, TimeSpan exposureTime,
                               float variance, float drift) {
  const float x = milliseconds(exposureTime) * gain;
  update(outGain, outExposureTime, x, variance, drift, x);
}

void BlurModel::chooseExposureFromImage(float* outGain, TimeSpan* outExposureTime, int targetBrightness,
                                        int measuredBrightness, float gain, TimeSpan exposureTime, float variance,
                                        float drift) {
  float ratio = 1.0f;
  if (lookupTable_ != nullptr) {
    const float r = lookupTable_->ratio(static_cast<float>(measuredBrightness), static_cast<float>(targetBrightness));
    if (r > 0.0f && std::isfinite(r)) ratio = r;
  }
  const float base = milliseconds(exposureTime) * gain;
  update(outGain, outExposureTime, ratio * base, variance, drift, base);
}

void BlurModel::update(float* outGain, TimeSpan* outExposureTime, float x, float variance, float drift,
                       float reference) {
  TimeSpan still;
  schedule_->evaluate(nullptr, &still, reference, 0.0f);
  const float p = blurProbability(parameters_.blurLimitPixels, parameters_.transitionPixels, variance, drift,
                                  parameters_.focalLengthPixels, still);

  float h = holdLevel_;
  if (!isZero(parameters_.holdTime)) {
    h = isZero(p) ? std::clamp(holdLevel_ - perCallStep(parameters_.holdTime, parameters_.framesPerSecond), 0.0f, 1.0f)
                  : 1.0f;
  }
  holdLevel_ = h;

  float blend = 1.0f;
  if (isZero(h)) {
    blend = p;
    if (!isZero(parameters_.blendDecayTime)) {
      const float step = perCallStep(parameters_.blendDecayTime, parameters_.framesPerSecond);
      if (lastBlend_ - p > step) blend = lastBlend_ - step;
      lastBlend_ = blend;
    }
  }
  schedule_->evaluate(outGain, outExposureTime, x, blend);
}

float BlurModel::blurProbability(float limitPixels, float transitionPixels, float variance, float drift,
                                 float focalLengthPixels, TimeSpan exposureTime) {
  // Four times the square of the variance itself, not of the standard deviation: the
  // thresholds were tuned against this figure.
  const float v = 4.0f * variance * variance;
  // NaN statistics compare false everywhere below and so count as no shake.
  if (isZero(transitionPixels)) {
    const float threshold = angularBlur(limitPixels, focalLengthPixels, exposureTime);
    const float a = drift > threshold ? 1.0f : 0.0f;
    const float b = v > threshold ? 1.0f : 0.0f;
    return std::max(b, a);
  }
  // The ramp rises from the rate that blurs by the lower edge of the transition to the
  // rate that blurs by its upper edge, so more shake never means less blur.
  const float lo = angularBlur(limitPixels - transitionPixels / 2.0f, focalLengthPixels, exposureTime);
  const float hi = angularBlur(limitPixels + transitionPixels / 2.0f, focalLengthPixels, exposureTime);
  const float width = hi - lo;
  auto ramp = [lo, width](float value) {
    if (!(width > 0.0f) || !std::isfinite(width)) return value > lo ? 1.0f : 0.0f;
    const float t = std::clamp((value - lo) / width, 0.0f, 1.0f);
    return t == t ? t * t : 0.0f;
  };
  return std::max(ramp(v), ramp(drift));
}

float BlurModel::angularBlur(float pixels, float focalLengthPixels, TimeSpan exposureTime) {
  const double seconds = static_cast<double>(exposureTime.ticks()) / static_cast<double>(TimeUnits::kTicksPerSecond);
  if (!(seconds > 0.0)) return std::numeric_limits<float>::infinity();
  return static_cast<float>(std::asin(static_cast<double>(pixels) / static_cast<double>(focalLengthPixels)) / seconds);
}

}  // namespace stelmar
