#pragma once

#include "base/TimeSpan.h"

namespace stelmar {

class ExposureGainSchedule;
class LookupTable;

// The constants of a blur model. The library always uses the defaults; tests and
// future devices may tune them.
struct BlurModelParameters {
  // Read by nothing; kept with the other constants of the model.
  float auxiliaryRatio = 0.01f;
  // Seconds over which the blend may fall from 1 to 0 once the hold has ended; 0 lets
  // it fall at once.
  float blendDecayTime = 0.0f;
  // Seconds the motion schedule is held after the last blur-prone frame; 0 switches the
  // hold off.
  float holdTime = 1.0f;
  // The blur estimate uses this focal length whatever the camera reports.
  float focalLengthPixels = 1605.0f;
  // Converts the times above into per-call steps.
  int framesPerSecond = 30;
  // Blur, in pixels, that counts as visible.
  float blurLimitPixels = 2.0f;
  // Width of a soft transition around the limit; 0 gives a hard threshold.
  float transitionPixels = 0.0f;
};

// Proposes the exposure time and gain of the next frame. It keeps the light amount
// (exposure time in ms x gain) that the camera's own exposure control asked for and
// chooses between the still schedule (long exposures) and the motion schedule (short
// ones) by whether the still exposure would blur visibly at the measured shake, holding
// the motion schedule for a while after a shake.
class BlurModel {
 public:
  // The schedule must outlive the model; the table may be null (no brightness
  // correction) and must outlive it too.
  BlurModel(const ExposureGainSchedule* schedule, const LookupTable* lookupTable,
            BlurModelParameters parameters = {});

  // Gain in the schedule's units.
  void chooseExposure(float* outGain, TimeSpan* outExposureTime, float gain, TimeSpan exposureTime, float variance,
                      float drift);
  // Scales the light amount by the table's ratio between the target and the measured
  // brightness. Without a table (or where the table gives no finite positive ratio)
  // the light amount is kept.
  void chooseExposureFromImage(float* outGain, TimeSpan* outExposureTime, int targetBrightness,
                               int measuredBrightness, float gain, TimeSpan exposureTime, float variance,
                               float drift);
  // The step behind both: x is the light amount to split, reference the one whose still
  // exposure decides whether the shake would blur.
  void update(float* outGain, TimeSpan* outExposureTime, float x, float variance, float drift, float reference);

  // In [0, 1]: whether a shake of this variance (rad^2/s^2) and drift (rad/s) blurs an
  // exposure of this length by more than the limit.
  static float blurProbability(float limitPixels, float transitionPixels, float variance, float drift,
                               float focalLengthPixels, TimeSpan exposureTime);
  // The angular rate (rad/s) at which the image moves by that many pixels during the
  // exposure; infinite for an exposure of no length.
  static float angularBlur(float pixels, float focalLengthPixels, TimeSpan exposureTime);

  const BlurModelParameters& parameters() const { return parameters_; }
  const ExposureGainSchedule* schedule() const { return schedule_; }
  const LookupTable* lookupTable() const { return lookupTable_; }
  float holdLevel() const { return holdLevel_; }
  float lastBlend() const { return lastBlend_; }

 private:
  const ExposureGainSchedule* schedule_;
  const LookupTable* lookupTable_;
  BlurModelParameters parameters_;
  float lastBlend_ = 0.0f;
  float holdLevel_ = 0.0f;
};

}  // namespace stelmar
