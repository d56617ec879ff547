/*
 * Holds plain value records, one class per optional feature, each usable right after construction.
 * Setters with a stated range clamp their input, while the others store what they are given.
 * Records with a reset method call it from their constructor, so a fresh object and a reset one
 * hold the same values. The small mode structs list mode numbers but are not consulted by the
 * setters.
 */
#pragma once

#include <cstdint>

#include "base/FloatTuple.h"
#include "base/TimeSpan.h"

namespace stelmar {

// Settings records of the optional features. Their nodes are never built, so apart
// from the overlay bytes, the tracker mode and the auto-zoom latency nothing reads
// these values; they are carried with their initial values and ranges.

struct LumaMappingMode {
  // setMode does not check against this list, so a caller has to pass a listed value itself.
  static constexpr int32_t values[] = {0, 1, 2};
};

class LumaMappingSettings {
 public:
  LumaMappingSettings() = default;

  int32_t getMode() const { return mode_; }
  void setMode(int32_t mode) { mode_ = mode; }
  float getFirstFraction() const { return firstFraction_; }
  // NaN becomes 0, because clampSetting sends it to the lower bound; 1.5 becomes 1.
  void setFirstFraction(float value);  // clamped to [0, 1]
  float getSecondFraction() const { return secondFraction_; }
  void setSecondFraction(float value);  // clamped to [0, 1]
  int32_t getCount() const { return count_; }
  // Out-of-range counts are pulled in rather than rejected: 0 becomes 1 and 25 becomes 10.
  void setCount(int32_t count);  // clamped to [1, 10]

 private:
  int32_t mode_ = 0;
  float firstFraction_ = 0.5f;
  float secondFraction_ = 0.5f;
  int32_t count_ = 2;
};

// The enabled byte is written directly by the sensor-logging context.
class InfoOverlayOptions {
 public:
  bool hasValue() const { return value != 0; }
  // A non-zero value makes the options active even while the enabled byte is 0.
  bool isActive() const { return enabled != 0 || hasValue(); }

  uint8_t enabled = 0;
  int32_t value = 0;
};

// Starts with both bytes on, since the constructor calls enableAll; the options start inactive.
class InfoOverlaySettings {
 public:
  InfoOverlaySettings();

  uint8_t getFirstEnabled() const { return firstEnabled_; }
  void setFirstEnabled(uint8_t on) { firstEnabled_ = on; }
  uint8_t getSecondEnabled() const { return secondEnabled_; }
  void setSecondEnabled(uint8_t on) { secondEnabled_ = on; }
  bool isActive() const;
  void enableAll();

  // Returns a reference into this object, so writes through it change the settings directly and
  // the reference must not outlive them.
  InfoOverlayOptions& getOptions() { return options_; }
  const InfoOverlayOptions& getOptions() const { return options_; }

 private:
  // The zeros here and below last only until the constructor body sets both bytes to 1.
  uint8_t firstEnabled_ = 0;
  uint8_t secondEnabled_ = 0;
  InfoOverlayOptions options_;
};

class RadialCorrectionSettings {
 public:
  RadialCorrectionSettings() { reset(); }

  float getStrength() const { return strength_; }
  // NaN and negative strengths become 0, and 12 becomes 10. The enabled byte is separate, so a
  // strength can be set while the correction is off.
  void setStrength(float strength);  // clamped to [0, 10]
  uint8_t getEnabled() const { return enabled_; }
  void setEnabled(uint8_t on) { enabled_ = on; }
  // Disabled, strength 1.0.
  void reset();

 private:
  float strength_ = 1.0f;
  uint8_t enabled_ = 0;
};

struct ParallelBranchMode {
  static constexpr int32_t values[] = {0, 1, 2, 3};
};

// Mode and flag are independent: setting one leaves the other as it was.
class ParallelBranchSettings {
 public:
  int32_t getMode() const { return mode_; }
  void setMode(int32_t mode) { mode_ = mode; }
  uint8_t getFlag() const { return flag_; }
  void setFlag(uint8_t flag) { flag_ = flag; }

 private:
  int32_t mode_ = 0;
  uint8_t flag_ = 0;
};

// Getters and setters of one field do not always share a name, so follow the member they touch
// before pairing them. Apart from the latency, no setter checks its range.
class AutoZoomSettings {
 public:
  AutoZoomSettings();

  // This value, the second float, the third byte and the interval have no setter, so they keep
  // what construction gave them.
  float getFirstFloat() const { return firstFloat_; }
  float getSecondFloat() const { return secondFloat_; }
  // The constants are static and hold no state, so they can be read without a settings object.
  static float constantA() { return 0.5f; }
  static float constantB() { return 0.1f; }
  static float constantC() { return 33.333332f; }
  uint8_t getThirdByte() const { return thirdByte_; }
  static constexpr FloatTuple2 constantRangeA() { return FloatTuple2{6.0f, 175.0f}; }
  static constexpr FloatTuple2 constantRangeB() { return FloatTuple2{6.0f, 10.0f}; }
  TimeSpan getInterval() const { return interval_; }

  int32_t getMode() const { return mode_; }
  void setMode(int32_t mode) { mode_ = mode; }
  uint8_t getSecondOverlay() const { return secondOverlay_; }
  void setSecondOverlay(uint8_t on) { secondOverlay_ = on; }
  uint8_t getByte8() const { return byte8_; }
  // Read back through getByte8; setParameter3 likewise pairs with getByte9.
  void setParameter2(uint8_t value) { byte8_ = value; }
  uint8_t getByte9() const { return byte9_; }
  void setParameter3(uint8_t value) { byte9_ = value; }
  uint8_t getByte10() const { return byte10_; }
  void setByte10(uint8_t value) { byte10_ = value; }
  float getFloat11() const { return float11_; }
  void setFloat11(float value) { float11_ = value; }
  float getFloat12() const { return float12_; }
  // Read back through getFloat12.
  void setParameter5(float value) { float12_ = value; }
  int32_t getInteger13() const { return integer13_; }
  // Stores into integer13_, so getInteger13 returns it.
  void setParameter4(int32_t value) { integer13_ = value; }
  uint8_t getByte14() const { return byte14_; }
  // Read back through getByte14, despite the low parameter number.
  void setParameter1(uint8_t value) { byte14_ = value; }
  uint8_t getFirstOverlay() const { return firstOverlay_; }
  void setFirstOverlay(uint8_t on) { firstOverlay_ = on; }
  uint8_t getThirdOverlay() const { return thirdOverlay_; }
  // The constructor does not call this setter, so the third overlay starts from its member
  // initialiser, 0.
  void setThirdOverlay(uint8_t on) { thirdOverlay_ = on; }
  uint8_t getByte17() const { return byte17_; }
  void setByte17(uint8_t value) { byte17_ = value; }
  // Frames the auto-zoom stage delays by; clamped like the stabilizer latency, so
  // the total latency stays bounded.
  int32_t getLatency() const { return latency_; }
  // A negative count becomes 0, and one above StabilizerSettings::maximumLatency becomes that
  // maximum.
  void setLatency(int32_t frames);
  float getFloat19() const { return float19_; }
  // Read back through getFloat19.
  void setParameter6(float value) { float19_ = value; }

  // The hook of the auto-zoom result getters; it does nothing.
  static void emptyHook() {}

 private:
  float firstFloat_ = 0.4f;
  float secondFloat_ = 1.0f;
  uint8_t thirdByte_ = 0;
  // Has no initialiser here, unlike its neighbours; the constructor sets it to 500 milliseconds.
  TimeSpan interval_;
  int32_t mode_ = 0;
  uint8_t secondOverlay_ = 0;
  uint8_t byte8_ = 1;
  uint8_t byte9_ = 1;
  uint8_t byte10_ = 1;
  float float11_ = 0.2f;
  float float12_ = 0.5f;
  int32_t integer13_ = 100;
  uint8_t byte14_ = 0;
  uint8_t firstOverlay_ = 0;
  uint8_t thirdOverlay_ = 0;
  uint8_t byte17_ = 0;
  int32_t latency_ = 0;
  float float19_ = 0.5f;
};

struct TrackerLinkedMode {
  static constexpr int32_t values[] = {0, 1};
};

class TrackerLinkedSettings {
 public:
  int32_t getMode() const { return mode_; }
  void setMode(int32_t mode) { mode_ = mode; }

 private:
  int32_t mode_ = 0;
};

// The enabled byte does not gate the factors: they can be set and read while the stage is off.
class PostStageSettings {
 public:
  PostStageSettings() { reset(); }

  uint8_t getEnabled() const { return enabled_; }
  void setEnabled(uint8_t on) { enabled_ = on; }
  float getFirstFactor() const { return firstFactor_; }
  // Stored as given, without a clamp, so NaN or a negative factor reaches the getter unchanged.
  void setFirstFactor(float value) { firstFactor_ = value; }
  float getSecondFactor() const { return secondFactor_; }
  void setSecondFactor(float value) { secondFactor_ = value; }
  // Disabled, both factors 2.0.
  void reset();

 private:
  uint8_t enabled_ = 0;
  float firstFactor_ = 2.0f;
  float secondFactor_ = 2.0f;
};

}  // namespace stelmar
