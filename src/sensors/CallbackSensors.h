#pragma once

#include <functional>
#include <memory>

#include "sensors/SensorKinds.h"

namespace stelmar {

// Sensors that ask a function for the samples of every window they read. The function
// is called synchronously on the thread that needs the samples, with the window in
// the sensor's own clock (frame time plus the time offset); it answers a new set (or
// null, taken as no samples), which the sensor takes over and frees. The returned
// samples come back stamped in frame time, unfiltered.
template <typename Set>
using SampleFunction = std::function<Set*(DateTime start, TimeSpan length)>;

class GyroSensor : public AngularVelocitySensor {
 public:
  GyroSensor(SampleFunction<AngularVelocityMeasurements> function, TimeSpan samplingInterval);
  std::unique_ptr<AngularVelocityMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;

 private:
  SampleFunction<AngularVelocityMeasurements> function_;
};

class Accelerometer : public AccelerationSensor {
 public:
  Accelerometer(SampleFunction<AccelerationMeasurements> function, TimeSpan samplingInterval);
  std::unique_ptr<AccelerationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;

 private:
  SampleFunction<AccelerationMeasurements> function_;
};

class CallbackOrientationSensor final : public OrientationSensor {
 public:
  CallbackOrientationSensor(SampleFunction<OrientationMeasurements> function, TimeSpan samplingInterval);
  std::unique_ptr<OrientationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;
  void save(const std::string& prefix) override;

 private:
  SampleFunction<OrientationMeasurements> function_;
  uint64_t lastLoggedTicks_ = 0;
};

}  // namespace stelmar
