/*
 * Gives the tracker its starting values and bounds the count: 0 becomes 1 and 25 becomes 10.
 */
#include "settings/TrackerSettings.h"

#include <algorithm>

namespace stelmar {

TrackerSettings::TrackerSettings() {
  setMode(0);
  setRegion(FloatBox2D::empty());
  setSpareSwitch(0);
  setOverlay(0);
  setDrawFeatures(0);
  setFirstValue(0);
  setSecondValue(0);
}

void TrackerSettings::setCount(int32_t count) { count_ = std::clamp(count, 1, 10); }

}  // namespace stelmar
