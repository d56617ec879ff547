#pragma once

#include <string>

namespace stelmar {

// The sensor families that the settings sort a registration by.
enum class MotionSensorKind {
  other,
  relativeOrientationProvider,
  angularVelocity,
  orientation,
  lensPosition,
  acceleration,
};

// The root of every motion sensor and orientation provider. It lives here, below the
// sensor layer, because the settings own the registered sensors; the sensor layer
// derives its kinds from it and supplies the behaviour. Only what the settings and the
// contexts need of a sensor is declared.
class MotionSensor {
 public:
  MotionSensor() = default;
  MotionSensor(const MotionSensor&) = delete;
  MotionSensor& operator=(const MotionSensor&) = delete;
  virtual ~MotionSensor() = default;

  virtual MotionSensorKind kind() const = 0;

  // The per-sample text log that the sensor-logging context saves.
  virtual bool isLogging() const = 0;
  virtual void setLogging(bool on) = 0;
  // Writes the logged lines to the prefix followed by the kind's file suffix.
  virtual void save(const std::string& prefix) = 0;

  // The run-time type name used in messages ("GyroSensor").
  virtual std::string typeName() const;
};

}  // namespace stelmar
