/*
 * Holds the tracker's options as plain values that are stored as given, except for the count,
 * which is clamped. The mode reaches beyond the tracker, since Settings::needsImageMotion reads
 * it.
 */
#pragma once

#include <cstdint>

#include "geometry/Box2D.h"

namespace stelmar {

struct TrackerMode {
  static constexpr int32_t values[] = {0, 1, 2, 3, 4};
};

// Object tracking. No tracker node exists; the mode still decides whether the image
// motion stages are built.
class TrackerSettings {
 public:
  TrackerSettings();

  int32_t getMode() const { return mode_; }
  // The value is not compared with TrackerMode::values; needsImageMotion tests for 2 alone.
  void setMode(int32_t mode) { mode_ = mode; }
  FloatBox2D getRegion() const { return region_; }
  void setRegion(FloatBox2D region) { region_ = region; }
  uint8_t getSpareSwitch() const { return spareSwitch_; }
  void setSpareSwitch(uint8_t on) { spareSwitch_ = on; }
  int32_t getCount() const { return count_; }
  void setCount(int32_t count);  // clamped to [1, 10]
  uint8_t getOverlay() const { return overlay_; }
  void setOverlay(uint8_t on) { overlay_ = on; }
  uint8_t getDrawFeatures() const { return drawFeatures_; }
  void setDrawFeatures(uint8_t on) { drawFeatures_ = on; }
  int32_t getFirstValue() const { return firstValue_; }
  void setFirstValue(int32_t value) { firstValue_ = value; }
  int32_t getSecondValue() const { return secondValue_; }
  void setSecondValue(int32_t value) { secondValue_ = value; }

 private:
  int32_t mode_ = 0;
  // The constructor replaces this with FloatBox2D::empty().
  FloatBox2D region_{};
  uint8_t spareSwitch_ = 0;
  // The constructor does not set the count, so this initializer decides the default; keep it
  // within the setter's range of 1 to 10.
  int32_t count_ = 5;
  uint8_t overlay_ = 0;
  uint8_t drawFeatures_ = 0;
  int32_t firstValue_ = 0;
  int32_t secondValue_ = 0;
};

}  // namespace stelmar
