#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Quaternion.h"
#include "sensors/SensorKinds.h"

namespace stelmar {

// The rotation of the camera between instants, the rotation source of the stabilizer.
class RelativeOrientationProvider : public MotionSensorBase {
 public:
  using MotionSensorBase::MotionSensorBase;

  MotionSensorKind kind() const override { return MotionSensorKind::relativeOrientationProvider; }

  // The unit rotation from the orientation at t0 to the orientation at t1.
  virtual Quaternion getRelativeOrientation(DateTime t0, DateTime t1) = 0;
  // The rotations from r to the n instants s + i (e - s) / (n - 1), i = 0 .. n - 1
  // (the step truncated to whole ticks); n must be at least 2.
  virtual std::vector<Quaternion> getRelativeOrientations(DateTime r, DateTime s, DateTime e, int32_t n);

  // A gyro provider for an angular velocity sensor, a sensor provider for an orientation
  // sensor; both take the sensor over. Any other kind gives null and stays the caller's.
  static std::unique_ptr<RelativeOrientationProvider> forSensor(MotionSensor* sensor);

 protected:
  // The instants of getRelativeOrientations; raises for n below 2.
  static std::vector<DateTime> evenInstants(DateTime s, DateTime e, int32_t n);
};

// Integrates the bias-corrected angular velocity of a gyroscope.
class GyroOrientationProvider final : public RelativeOrientationProvider {
 public:
  explicit GyroOrientationProvider(std::unique_ptr<AngularVelocitySensor> sensor);

  Quaternion getRelativeOrientation(DateTime t0, DateTime t1) override;
  std::vector<Quaternion> getRelativeOrientations(DateTime r, DateTime s, DateTime e, int32_t n) override;

  // Logging and the saved file are the wrapped sensor's.
  bool isLogging() const override { return sensor_->isLogging(); }
  void setLogging(bool on) override { sensor_->setLogging(on); }
  void save(const std::string& prefix) override { sensor_->save(prefix); }

  AngularVelocitySensor& sensor() { return *sensor_; }

  // The rotation from t0 to t1 of the samples (in time order): the midpoints between
  // neighbouring samples split the window, each sample turning at its rate over its
  // part of [min(t0, t1), max(t0, t1)]; the inverse when t0 is later than t1.
  static Quaternion integrate(const std::vector<AngularVelocityMeasurement>& samples, DateTime t0, DateTime t1);

 private:
  std::unique_ptr<AngularVelocityMeasurements> samplesAround(DateTime a, DateTime b);

  std::unique_ptr<AngularVelocitySensor> sensor_;
};

// Reads absolute orientations and interpolates them.
class SensorOrientationProvider final : public RelativeOrientationProvider {
 public:
  explicit SensorOrientationProvider(std::unique_ptr<OrientationSensor> sensor);

  Quaternion getRelativeOrientation(DateTime t0, DateTime t1) override;
  std::vector<Quaternion> getRelativeOrientations(DateTime r, DateTime s, DateTime e, int32_t n) override;

  bool isLogging() const override { return sensor_->isLogging(); }
  void setLogging(bool on) override { sensor_->setLogging(on); }
  void save(const std::string& prefix) override { sensor_->save(prefix); }

  OrientationSensor& sensor() { return *sensor_; }

  // The orientation at t from the records within one sampling interval of it: the
  // nearest record at or before t and the nearest at or after it, interpolated (the
  // first and last records are candidates wherever they lie, so t outside the window
  // extrapolates); one record is used as it is, none gives the identity.
  static Quaternion orientationAt(OrientationSensor& sensor, DateTime t);

 private:
  std::unique_ptr<OrientationSensor> sensor_;
};

}  // namespace stelmar
