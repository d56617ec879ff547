#pragma once

#include <cstdint>

namespace stelmar {

// Internal stabilize modes. The C interface knows only off (0) and on (1), which maps
// to StabilizeMode::gyro.
struct StabilizeMode {
  static constexpr int32_t off = 0;
  static constexpr int32_t opticalFlow = 1;
  static constexpr int32_t gyro = 2;
  static constexpr int32_t gyroTranslation = 3;
  static constexpr int32_t gyroAlternate = 4;
  static constexpr int32_t translation = 5;
  static constexpr int32_t count = 6;
};

// The two modes of the C interface.
struct ApiStabilizeMode {
  static constexpr int32_t off = 0;
  static constexpr int32_t on = 1;
};

// Bits of StabilizerSettings::getFlags.
struct StabilizerFlags {
  static constexpr int32_t none = 0;
  static constexpr int32_t passThrough = 1;
  static constexpr int32_t noCropLimit = 2;
  static constexpr int32_t reserved4 = 4;
  static constexpr int32_t reserved8 = 8;
};

bool stabilizeModeRequiresGyro(int32_t mode);
bool stabilizeModeUsesOpticalFlow(int32_t mode);
bool stabilizeModeRegulatesTranslation(int32_t mode);
int32_t stabilizeModeFromApi(int32_t apiMode);
int32_t stabilizeModeToApi(int32_t mode);
bool stabilizerFlagsPassThrough(int32_t flags);
bool stabilizerFlagsNoCropLimit(int32_t flags);

// The stabilizer's part of the settings: mode, latency and the output crop.
class StabilizerSettings {
 public:
  // Latencies are clamped to [0, maximumLatency]. Every frame of latency is a frame
  // held in the delays (and in the proxy queues at twice the count), so the bound keeps
  // memory sane as well as every derived count (L + 4, 2L, 2(L - 3) + 1) far inside
  // 32 bits: 120 frames is four seconds at 30 fps.
  static constexpr int32_t maximumLatency = 120;

  // Below this latency the stabilizer smooths without looking ahead.
  static constexpr int32_t lookAheadThreshold = 20;
  // Frames kept behind the look-ahead delay for the second stabilizer step.
  static constexpr int32_t lookAheadPostDelay = 3;

  StabilizerSettings();

  int32_t getMode() const { return mode_; }
  // Mode 0 resets the crop factor to 1.0; any other mode gives an uncropped setting
  // the default crop 0.8.
  void setMode(int32_t mode);

  int32_t getFlags() const { return flags_; }
  void setFlags(int32_t flags) { flags_ = flags; }

  int32_t getLatency() const { return latency_; }
  void setLatency(int32_t frames);

  uint8_t getOverlay() const { return overlay_; }
  void setOverlay(uint8_t on) { overlay_ = on; }

  float getCropFactor() const { return cropFactor_; }
  void setCropFactor(float factor) { cropFactor_ = factor; }

  float getReduction() const { return reduction_; }
  void setReduction(float reduction) { reduction_ = reduction; }

  uint8_t getMotionBlurReduction() const { return motionBlurReduction_; }
  void setMotionBlurReduction(uint8_t on) { motionBlurReduction_ = on; }

  // 0 below a latency of 20, else latency - 3.
  int32_t getLookAheadCount() const;
  // latency - look-ahead count.
  int32_t getPostDelay() const { return latency_ - getLookAheadCount(); }

 private:
  int32_t mode_ = StabilizeMode::off;
  int32_t flags_ = StabilizerFlags::none;
  int32_t latency_ = 0;
  uint8_t overlay_ = 0;
  float cropFactor_ = 1.0f;
  float reduction_ = 0.0f;
  uint8_t motionBlurReduction_ = 0;
};

}  // namespace stelmar
