#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

class BlurModel;
class Calibration;
class MovementAnalyzer;
class Settings;

// The exposure state of one frame as a camera host reports it to motion blur reduction.
// Times are stored as given, in 100 ns ticks. Each setter refuses a value that no camera
// can have (a negative time, a gain that is negative or not a number, an empty array):
// it prints a level-4 line naming the caller and keeps the field as it was.
class AeblurInput {
 public:
  void setTimestamp(DateTime value) { timestamp_ = value; }
  void setAbd50HzGap(int32_t value) { abd50HzGap_ = value; }
  void setSensorGain(float value, std::string_view caller);
  void setGain(float value, std::string_view caller);
  void setHdrShortGain(float value, std::string_view caller);
  void setHdrLongGain(float value, std::string_view caller);
  void setBrightness(int32_t value) { brightness_ = value; }
  void setTargetFps(float value, std::string_view caller);
  void setExposureTime(TimeSpan value, std::string_view caller);
  void setHdrShortExposureTime(TimeSpan value, std::string_view caller);
  void setHdrLongExposureTime(TimeSpan value, std::string_view caller);
  void setFocalLength(float value, std::string_view caller);
  void setPhysicalSize(FloatVector2D value, std::string_view caller);
  // Boxes are normalised like every box of the library (a negative size moves the edge).
  void setCropRegion(FloatBox2D value, std::string_view caller);
  void setActiveArraySize(FloatBox2D value, std::string_view caller);
  void setPixelArraySize(IntVector2D value, std::string_view caller);
  void setDebugPointer(IntVector2D value) { debugPointer_ = value; }

  DateTime timestamp() const { return timestamp_; }
  int32_t abd50HzGap() const { return abd50HzGap_; }
  float sensorGain() const { return sensorGain_; }
  float gain() const { return gain_; }
  float hdrShortGain() const { return hdrShortGain_; }
  float hdrLongGain() const { return hdrLongGain_; }
  int32_t brightness() const { return brightness_; }
  float targetFps() const { return targetFps_; }
  TimeSpan exposureTime() const { return exposureTime_; }
  TimeSpan hdrShortExposureTime() const { return hdrShortExposureTime_; }
  TimeSpan hdrLongExposureTime() const { return hdrLongExposureTime_; }
  float focalLength() const { return focalLength_; }
  FloatVector2D physicalSize() const { return physicalSize_; }
  FloatBox2D cropRegion() const { return cropRegion_; }
  FloatBox2D activeArraySize() const { return activeArraySize_; }
  IntVector2D pixelArraySize() const { return pixelArraySize_; }
  IntVector2D debugPointer() const { return debugPointer_; }

 private:
  DateTime timestamp_;
  int32_t abd50HzGap_ = 0;
  float sensorGain_ = 0.0f;
  float gain_ = 0.0f;
  float hdrShortGain_ = 0.0f;
  float hdrLongGain_ = 0.0f;
  int32_t brightness_ = 0;
  float targetFps_ = 30.0f;
  TimeSpan exposureTime_;
  TimeSpan hdrShortExposureTime_;
  TimeSpan hdrLongExposureTime_;
  float focalLength_ = 0.0f;
  FloatVector2D physicalSize_{0.0f, 0.0f};
  FloatBox2D cropRegion_{};
  FloatBox2D activeArraySize_{};
  IntVector2D pixelArraySize_{0, 0};
  IntVector2D debugPointer_{0, 0};
};

// The exposure to use instead; gains in the host's unit (1.0 = the schedule's lowest).
struct AeblurResult {
  float sensorGain = 0.0f;
  float gain = 0.0f;
  float hdrShortGain = 0.0f;
  float hdrLongGain = 0.0f;
  TimeSpan exposureTime;
  TimeSpan hdrShortExposureTime;
  TimeSpan hdrLongExposureTime;
};

// Motion blur reduction for a host that runs its own auto-exposure: one call per frame,
// in time order, on one thread at a time. The settings give the device calibration
// (chosen by the device name when they hold none) and the gyroscope.
class AeblurContext {
 public:
  explicit AeblurContext(std::unique_ptr<Settings> settings);
  ~AeblurContext();
  AeblurContext(const AeblurContext&) = delete;
  AeblurContext& operator=(const AeblurContext&) = delete;

  AeblurResult process(const AeblurInput& input);

  const Settings& settings() const { return *settings_; }
  const BlurModel* blurModel() const { return blurModel_.get(); }
  const MovementAnalyzer* movementAnalyzer() const { return movementAnalyzer_.get(); }

  // The window of gyro samples the analyzer looks at, and the readout it assumes.
  static constexpr TimeSpan kAnalyzerWindow = TimeSpan::fromTicks(130 * TimeUnits::kTicksPerMillisecond);
  static constexpr TimeSpan kRollingShutterTime = TimeSpan::fromTicks(33 * TimeUnits::kTicksPerMillisecond);

 private:
  // Declared first: the model and the analyzer read what the settings own.
  std::unique_ptr<Settings> settings_;
  const Calibration* calibration_ = nullptr;
  std::unique_ptr<BlurModel> blurModel_;
  std::unique_ptr<MovementAnalyzer> movementAnalyzer_;
  // The schedule's lowest gain, the host's gain unit.
  float gainUnit_ = 1.0f;
};

}  // namespace stelmar
