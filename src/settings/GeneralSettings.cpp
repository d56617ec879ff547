/*
 * Replaces the zeroed member initialisers with the working defaults, non-zero feature flags among
 * them.
 */
#include "settings/GeneralSettings.h"

namespace stelmar {

GeneralSettings::GeneralSettings() {
  setFeatureFlags(127);
  setPyramidLevels(3);
  setPyramidSize(IntVector2D{768, 480});
  setMotionCsvEnabled(0);
  setGyroRowsEnabled(1);
  setLensShiftRowsEnabled(1);
  setLastFlag(0);
}

}  // namespace stelmar
