#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sensors/CallbackSensors.h"
#include "sensors/SensorKinds.h"

namespace stelmar {

// Sensors that replay a recorded sensor file ("<prefix>.angularVelocityData" and the
// like, one "ticks x y z" record per line, "ticks w x y z" for orientations). The whole
// file is loaded when the sensor is opened; a window answers the records inside it
// widened by one record on each side.
//
// Loading stops at the first line with too few fields (an empty line ends a
// recording); a line whose fields are not numbers is skipped with a level-4 message.
template <typename Record>
std::vector<Record> loadRecordedSamples(const std::string& path);

// Indices lo..hi of the window [from, from + length] over records in file order: lo
// is the last record before from (or the first), hi the first after the end (or the
// last). Empty when there are no records or the order leaves no such range.
template <typename Record>
std::vector<Record> selectRecordedWindow(const std::vector<Record>& records, DateTime from, TimeSpan length);

// The gyroscope and accelerometer replays answer through the callback path, the file's
// samples standing in for the host function.
class GyroFileSensor final : public GyroSensor {
 public:
  GyroFileSensor(std::vector<AngularVelocityMeasurement> samples, TimeSpan samplingInterval, TimeSpan timeOffset,
                 FloatVector3D bias);
  // Null, with a level-2 message, when the file cannot be opened.
  static std::unique_ptr<GyroFileSensor> open(const std::string& prefix, TimeSpan samplingInterval,
                                              TimeSpan timeOffset, FloatVector3D bias);
};

class AccelerometerFileSensor final : public Accelerometer {
 public:
  AccelerometerFileSensor(std::vector<AccelerationMeasurement> samples, TimeSpan samplingInterval,
                          TimeSpan timeOffset);
  static std::unique_ptr<AccelerometerFileSensor> open(const std::string& prefix, TimeSpan samplingInterval,
                                                       TimeSpan timeOffset);
};

class LensPositionFileSensor final : public LensPositionSensor {
 public:
  LensPositionFileSensor(std::vector<LensPositionMeasurement> samples, TimeSpan samplingInterval,
                         TimeSpan timeOffset);
  static std::unique_ptr<LensPositionFileSensor> open(const std::string& prefix, TimeSpan samplingInterval,
                                                      TimeSpan timeOffset);
  // In the sensor's own clock, like every lens-position fetch: fetchTransformed
  // applies the time offset once.
  std::unique_ptr<LensPositionMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;

 private:
  std::vector<LensPositionMeasurement> samples_;
};

// Keeps the raising save of its kind.
class OrientationFileSensor final : public OrientationSensor {
 public:
  OrientationFileSensor(std::vector<OrientationMeasurement> samples, TimeSpan samplingInterval, TimeSpan timeOffset);
  // Replays with a time offset of zero.
  static std::unique_ptr<OrientationFileSensor> open(const std::string& prefix, TimeSpan samplingInterval);
  std::unique_ptr<OrientationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;
  int32_t fetchCount() const { return fetchCount_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> fetchCount_{0};
  std::vector<OrientationMeasurement> samples_;
};

}  // namespace stelmar
