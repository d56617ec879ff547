#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "geometry/FloatTransform3D.h"
#include "geometry/Point3D.h"
#include "sensors/Measurements.h"
#include "sensors/SensorBase.h"

namespace stelmar {

// A gyroscope. Its samples are corrected by a bias that the calibration sets.
class AngularVelocitySensor : public MotionSensorBase {
 public:
  AngularVelocitySensor(TimeSpan samplingInterval, TimeSpan timeOffset, FloatVector3D bias);

  MotionSensorKind kind() const override { return MotionSensorKind::angularVelocity; }

  // The samples of the window [from, from + length] in frame time, as delivered
  // (without the bias correction).
  virtual std::unique_ptr<AngularVelocityMeasurements> fetchMeasurements(DateTime from, TimeSpan length) = 0;
  // The fetched samples with the bias subtracted from every vector.
  std::unique_ptr<AngularVelocityMeasurements> measurementsBetween(DateTime from, TimeSpan length);

  FloatVector3D getBias() const { return bias_; }
  void setBias(FloatVector3D bias) { bias_ = bias; }

  void save(const std::string& prefix) override;

 protected:
  // Call only while logging is on.
  void logDelivered(const AngularVelocityMeasurements& set) { logNewer(set, lastLoggedTicks_); }

 private:
  uint64_t lastLoggedTicks_ = 0;
  FloatVector3D bias_;
};

class AccelerationSensor : public MotionSensorBase {
 public:
  AccelerationSensor(TimeSpan samplingInterval, TimeSpan timeOffset);

  MotionSensorKind kind() const override { return MotionSensorKind::acceleration; }

  virtual std::unique_ptr<AccelerationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) = 0;
  // A plain copy of the fetched samples.
  std::unique_ptr<AccelerationMeasurements> measurementsBetween(DateTime from, TimeSpan length);

  void save(const std::string& prefix) override;

 protected:
  void logDelivered(const AccelerationMeasurements& set) { logNewer(set, lastLoggedTicks_); }

 private:
  uint64_t lastLoggedTicks_ = 0;
};

// The position of an optically stabilised lens. The lens-position transform maps its
// samples to lens translations; the calibration sets it.
class LensPositionSensor : public MotionSensorBase {
 public:
  LensPositionSensor(TimeSpan samplingInterval, TimeSpan timeOffset);

  MotionSensorKind kind() const override { return MotionSensorKind::lensPosition; }

  virtual std::unique_ptr<LensPositionMeasurements> fetchMeasurements(DateTime from, TimeSpan length) = 0;

  FloatTransform3D getLensPositionTransform() const { return transform_; }
  void setLensPositionTransform(FloatTransform3D transform) { transform_ = transform; }

  // The samples of the window in frame time, each mapped through the lens-position
  // transform (affine, without perspective division).
  std::unique_ptr<LensPositionMeasurements> fetchTransformed(DateTime from, TimeSpan length);
  // The position at t interpolated between the first pair of records around t. When
  // no pair covers t the answer is (0, 0, 0), found is false and a level-4 message
  // names the instant.
  static FloatVector3D positionIn(const LensPositionMeasurements& set, DateTime t, bool* found = nullptr);
  FloatVector3D positionAt(DateTime t);
  // count positions evenly spaced from t0 to t1 (count at least 2); an instant without
  // samples repeats the previous position, or (0, 0, 0) for the first.
  std::vector<FloatVector3D> samplePositions(DateTime t0, DateTime t1, size_t count);

  void save(const std::string& prefix) override;

 private:
  FloatTransform3D transform_ = FloatTransform3D::identity();
};

// Absolute orientations. Saving stays unimplemented for the kind itself.
class OrientationSensor : public MotionSensorBase {
 public:
  OrientationSensor(TimeSpan samplingInterval, TimeSpan timeOffset);

  MotionSensorKind kind() const override { return MotionSensorKind::orientation; }

  virtual std::unique_ptr<OrientationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) = 0;
};

}  // namespace stelmar
