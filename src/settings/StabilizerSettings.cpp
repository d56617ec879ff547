/*
 * Translates between the interface's on/off switch and the internal modes, and keeps crop and
 * latency in step with the mode. The translation loses detail: each internal mode other than off
 * reads back as on, and an interface value other than 1 becomes off.
 */
#include "settings/StabilizerSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace stelmar {

bool stabilizeModeRequiresGyro(int32_t mode) {
  return mode == StabilizeMode::gyro || mode == StabilizeMode::gyroTranslation ||
         mode == StabilizeMode::gyroAlternate;
}

bool stabilizeModeUsesOpticalFlow(int32_t mode) { return mode == StabilizeMode::opticalFlow; }

bool stabilizeModeRegulatesTranslation(int32_t mode) {
  return mode == StabilizeMode::gyroTranslation || mode == StabilizeMode::translation;
}

int32_t stabilizeModeFromApi(int32_t apiMode) {
  return apiMode == ApiStabilizeMode::on ? StabilizeMode::gyro : StabilizeMode::off;
}

int32_t stabilizeModeToApi(int32_t mode) {
  return mode != StabilizeMode::off ? ApiStabilizeMode::on : ApiStabilizeMode::off;
}

bool stabilizerFlagsPassThrough(int32_t flags) { return (flags & StabilizerFlags::passThrough) != 0; }

bool stabilizerFlagsNoCropLimit(int32_t flags) { return (flags & StabilizerFlags::noCropLimit) != 0; }

StabilizerSettings::StabilizerSettings() {
  setMode(StabilizeMode::off);
  setLatency(0);
  setOverlay(0);
  setReduction(0.0f);
  setMotionBlurReduction(0);
}

// A crop of 0.9 survives a change from one active mode to another, but passing through off resets
// it, and the next active mode starts at 0.8.
void StabilizerSettings::setMode(int32_t mode) {
  mode_ = mode;
  if (mode == StabilizeMode::off) {
    cropFactor_ = 1.0f;
  } else if (std::fabs(cropFactor_ - 1.0f) <= FLT_EPSILON) {
    cropFactor_ = 0.8f;
  }
}

void StabilizerSettings::setLatency(int32_t frames) { latency_ = std::clamp(frames, 0, maximumLatency); }

// Latency 19 gives 0, latency 20 gives 17.
int32_t StabilizerSettings::getLookAheadCount() const {
  return latency_ < lookAheadThreshold ? 0 : latency_ - lookAheadPostDelay;
}

}  // namespace stelmar
