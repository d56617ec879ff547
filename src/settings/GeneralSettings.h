#pragma once

#include <cstdint>

#include "settings/MotionSensorSettings.h"
#include "geometry/Point2D.h"

namespace stelmar {

// Pipeline-wide switches. The host has no access to them, so every pipeline runs with
// the defaults; the graph assembly and the nodes read them through the getters.
class GeneralSettings {
 public:
  GeneralSettings();
  GeneralSettings(const GeneralSettings&) = delete;
  GeneralSettings& operator=(const GeneralSettings&) = delete;

  uint8_t getFirstFlag() const { return firstFlag_; }
  void setFirstFlag(uint8_t value) { firstFlag_ = value; }
  IntVector2D getPyramidSize() const { return pyramidSize_; }
  void setPyramidSize(IntVector2D size) { pyramidSize_ = size; }
  int32_t getPyramidLevels() const { return pyramidLevels_; }
  void setPyramidLevels(int32_t levels) { pyramidLevels_ = levels; }
  uint8_t getMotionCsvEnabled() const { return motionCsvEnabled_; }
  void setMotionCsvEnabled(uint8_t on) { motionCsvEnabled_ = on; }
  MotionSensorSettings& getMotionSensorSettings() { return motionSensorSettings_; }
  const MotionSensorSettings& getMotionSensorSettings() const { return motionSensorSettings_; }
  uint8_t getDebugBoxesFlag() const { return debugBoxesFlag_; }
  void setDebugBoxesFlag(uint8_t on) { debugBoxesFlag_ = on; }
  uint8_t getDebugTracksFlag() const { return debugTracksFlag_; }
  void setDebugTracksFlag(uint8_t on) { debugTracksFlag_ = on; }
  // Zero means no processing chain at all; only zero versus non-zero matters.
  int32_t getFeatureFlags() const { return featureFlags_; }
  void setFeatureFlags(int32_t flags) { featureFlags_ = flags; }
  uint8_t getGyroRowsEnabled() const { return gyroRowsEnabled_; }
  void setGyroRowsEnabled(uint8_t on) { gyroRowsEnabled_ = on; }
  uint8_t getLensShiftRowsEnabled() const { return lensShiftRowsEnabled_; }
  void setLensShiftRowsEnabled(uint8_t on) { lensShiftRowsEnabled_ = on; }
  uint8_t getLastFlag() const { return lastFlag_; }
  void setLastFlag(uint8_t value) { lastFlag_ = value; }

 private:
  uint8_t firstFlag_ = 0;
  IntVector2D pyramidSize_{0, 0};
  int32_t pyramidLevels_ = 0;
  uint8_t motionCsvEnabled_ = 0;
  MotionSensorSettings motionSensorSettings_;
  uint8_t debugBoxesFlag_ = 0;
  uint8_t debugTracksFlag_ = 0;
  int32_t featureFlags_ = 0;
  uint8_t gyroRowsEnabled_ = 0;
  uint8_t lensShiftRowsEnabled_ = 0;
  uint8_t lastFlag_ = 0;
};

// Box drawing styles of the overlay module.
struct BoxStyle {
  static constexpr int32_t values[] = {0, 1, 2};
};
inline bool boxStyleHasCross(int32_t style) { return (style & 1) != 0; }
inline bool boxStyleHasOutline(int32_t style) { return (style & 2) != 0; }

}  // namespace stelmar
