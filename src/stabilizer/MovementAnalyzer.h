#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"
#include "graph/Node.h"
#include "stabilizer/MotionClassScores.h"

namespace stelmar {

class AngularVelocitySensor;
class Calibration;
class LensPositionSensor;
class MotionSensorSettings;
class RelativeOrientationProvider;

// Looks at the raw gyroscope samples around each frame: is the camera still (as on a
// tripod) or moving, how strong and how biased is the rate, and how far does the image
// centre travel during the exposure. The verdict goes into the frame's motion-class
// slot. While the camera is still it also estimates the gyroscope's bias and hands it
// to the sensor, which subtracts it for every other reader.
class MovementAnalyzer : public FilterNode {
 public:
  static constexpr float kDefaultHandshakeThreshold = 0.005f;
  static constexpr float kMaximumDrift = 0.05f;
  static constexpr float kBandLow = 1.0f;
  static constexpr float kBandHigh = 10.0f;
  static constexpr int64_t kMaximumWindow = 4000;
  static constexpr TimeSpan kGraphWindow = TimeSpan::fromTicks(TimeUnits::kTicksPerSecond);
  static constexpr TimeSpan kBiasBlock = TimeSpan::fromTicks(30 * TimeUnits::kTicksPerMillisecond);
  static constexpr TimeSpan kResamplingInterval = TimeSpan::fromTicks(6 * TimeUnits::kTicksPerMillisecond);

  // The root graph's analyzer: none unless the rotation provider integrates a
  // gyroscope. The threshold is the calibration's when it has one.
  static std::unique_ptr<MovementAnalyzer> create(MotionSensorSettings& sensors, const Calibration* calibration,
                                                  bool blurVectorEnabled, bool tripodDetection);
  // The motion blur reduction's own analyzer: no provider, no lens, no blur vector.
  static std::unique_ptr<MovementAnalyzer> createForAeblur(AngularVelocitySensor* gyroSensor, float handshakeThreshold,
                                                           TimeSpan window, bool tripodDetection);

  // None of the sensors is owned. A gyroscope whose interval is not positive is
  // reported and never read: its frames get zero scores.
  MovementAnalyzer(RelativeOrientationProvider* provider, AngularVelocitySensor* gyroSensor,
                   LensPositionSensor* lensPositionSensor, float handshakeThreshold, TimeSpan window,
                   bool blurVectorEnabled, bool tripodDetection);

  // A new verdict, owned by the caller.
  std::unique_ptr<MotionClassScores> analyze(DateTime time, TimeSpan rollingShutterTime, TimeSpan exposureTime,
                                             float focalLength, FloatVector2D frameSize);
  Frame apply(Frame frame) override;
  // Empties the sample lists and the bias samples; the next frame still continues from
  // the last sample taken.
  void flush() override { reset(); }
  void reset();

  // Values at 0, from, 2 from, ... linearly resampled at 0, to, 2 to, ... over the same
  // span; both spacings positive.
  static std::vector<float> resample(const std::vector<float>& values, TimeSpan from, TimeSpan to);
  // Magnitude spectra of the three lists (of one length) sampled at the interval.
  static std::unique_ptr<MotionSpectra> spectra(TimeSpan interval, const std::vector<float>& x,
                                                const std::vector<float>& y, const std::vector<float>& z);
  // 1 when the drift is small and the hand-shake band holds little energy, else 0.
  float tripodProbability(const MotionSpectra& spectra, float drift, size_t n) const;
  // The image-centre displacement in pixels from mid-readout over the exposure.
  FloatVector2D blurVector(DateTime time, TimeSpan rollingShutterTime, TimeSpan exposureTime, float focalLength);

  TimeSpan analysisInterval() const { return analysisInterval_; }
  int32_t xyWindow() const { return xyWindow_; }
  int32_t zWindow() const { return zWindow_; }
  int32_t biasCountdown() const { return biasCountdown_; }
  const std::vector<FloatVector3D>& biasSamples() const { return biasSamples_; }
  const std::vector<float>& xRates() const { return xRates_; }
  DateTime lastSampleTime() const { return lastSampleTime_; }
  float handshakeThreshold() const { return handshakeThreshold_; }

 private:
  void appendSamples(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z);
  void calibrateBias(MotionClass c);
  int32_t biasRestart() const;

  TimeSpan analysisInterval_;
  TimeSpan samplingInterval_;
  int32_t xyWindow_ = 0;
  int32_t zWindow_ = 0;
  AngularVelocitySensor* gyroSensor_;
  RelativeOrientationProvider* rotationProvider_;
  LensPositionSensor* lensPositionSensor_;
  std::vector<float> xRates_;
  std::vector<float> yRates_;
  std::vector<float> zRates_;
  std::vector<FloatVector3D> biasSamples_;
  int32_t biasCountdown_ = 0;
  float handshakeThreshold_;
  DateTime lastSampleTime_;
  bool blurVectorEnabled_;
  bool tripodDetection_;
};

}  // namespace stelmar
