#pragma once

#include <vector>

#include "sensors/MotionSensor.h"

namespace stelmar {

// The registry of the host's motion sensors. A registered sensor belongs to the
// settings from then on and is released with them.
class MotionSensorSettings {
 public:
  MotionSensorSettings() = default;
  MotionSensorSettings(const MotionSensorSettings&) = delete;
  MotionSensorSettings& operator=(const MotionSensorSettings&) = delete;
  ~MotionSensorSettings();

  // A null sensor is ignored. A relative orientation provider, a lens-position sensor
  // or an acceleration sensor takes its role (replacing the previous one); any other
  // kind raises an error and is not added. The sensor is then appended to the list,
  // so a sensor added twice is listed twice (and still released once).
  void add(MotionSensor* sensor);

  // Switches the per-sample log on for every sensor, in registration order.
  void enableLogging();

  MotionSensor* getRotationProvider() const { return rotationProvider_; }
  MotionSensor* getLensPositionSensor() const { return lensPositionSensor_; }
  MotionSensor* getAccelerationSensor() const { return accelerationSensor_; }
  const std::vector<MotionSensor*>& getSensors() const { return sensors_; }

 private:
  MotionSensor* rotationProvider_ = nullptr;
  MotionSensor* lensPositionSensor_ = nullptr;
  MotionSensor* accelerationSensor_ = nullptr;
  std::vector<MotionSensor*> sensors_;
};

}  // namespace stelmar
