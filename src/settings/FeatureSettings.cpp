/*
 * Holds the range limits and the defaults of the feature settings; constructors and reset methods
 * go through the setters, so defaults obey the same limits as later values.
 */
#include "settings/FeatureSettings.h"

#include <algorithm>

#include "settings/Clamp.h"
#include "settings/StabilizerSettings.h"

namespace stelmar {

void LumaMappingSettings::setFirstFraction(float value) { firstFraction_ = clampSetting(value, 0.0f, 1.0f); }

void LumaMappingSettings::setSecondFraction(float value) { secondFraction_ = clampSetting(value, 0.0f, 1.0f); }

// Integers have no NaN, so std::clamp is enough here, unlike for the fractions.
void LumaMappingSettings::setCount(int32_t count) { count_ = std::clamp(count, 1, 10); }

InfoOverlaySettings::InfoOverlaySettings() { enableAll(); }

bool InfoOverlaySettings::isActive() const {
  // One non-zero source suffices, so clearing both bytes still leaves this true while the options
  // are active.
  return secondEnabled_ != 0 || firstEnabled_ != 0 || options_.isActive();
}

void InfoOverlaySettings::enableAll() {
  setFirstEnabled(1);
  setSecondEnabled(1);
}

void RadialCorrectionSettings::setStrength(float strength) { strength_ = clampSetting(strength, 0.0f, 10.0f); }

void RadialCorrectionSettings::reset() {
  setEnabled(0);
  setStrength(1.0f);
}

AutoZoomSettings::AutoZoomSettings() : interval_(TimeSpan::fromMilliseconds(500.0)) {
  // The fields without a call here, such as the third overlay, keep their member initialisers.
  setMode(0);
  setLatency(0);
  setByte17(0);
  setParameter1(0);
  setFirstOverlay(0);
  setSecondOverlay(0);
  setParameter2(1);
  setParameter3(1);
  setByte10(1);
  setParameter4(100);
  setFloat11(0.2f);
  setParameter5(0.5f);
  setParameter6(0.5f);
}

void AutoZoomSettings::setLatency(int32_t frames) {
  latency_ = std::clamp(frames, 0, StabilizerSettings::maximumLatency);
}

void PostStageSettings::reset() {
  setEnabled(0);
  setFirstFactor(2.0f);
  setSecondFactor(2.0f);
}

}  // namespace stelmar
