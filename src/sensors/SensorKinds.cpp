#include "sensors/SensorKinds.h"


namespace stelmar {

AngularVelocitySensor::AngularVelocitySensor(TimeSpan samplingInterval, TimeSpan timeOffset, FloatVector3D bias)
    : MotionSensorBase(samplingInterval, timeOffset) {
  setBias(bias);
}

std::unique_ptr<AngularVelocityMeasurements> AngularVelocitySensor::measurementsBetween(DateTime from,
                                                                                        TimeSpan length) {
  const std::unique_ptr<AngularVelocityMeasurements> fetched = fetchMeasurements(from, length);
  auto result = std::make_unique<AngularVelocityMeasurements>();
  result->samples().reserve(fetched->count());
  const FloatVector3D bias = bias_;
  for (const AngularVelocityMeasurement& record : fetched->samples()) {
    result->add(AngularVelocityMeasurement::create(
        {record.x - bias.x, record.y - bias.y, record.z - bias.z}, record.timestamp()));
  }
  return result;
}

void AngularVelocitySensor::save(const std::string& prefix) { writeLog(prefix + ".angularVelocityData"); }

AccelerationSensor::AccelerationSensor(TimeSpan samplingInterval, TimeSpan timeOffset)
    : MotionSensorBase(samplingInterval, timeOffset) {}

std::unique_ptr<AccelerationMeasurements> AccelerationSensor::measurementsBetween(DateTime from, TimeSpan length) {
  const std::unique_ptr<AccelerationMeasurements> fetched = fetchMeasurements(from, length);
  auto result = std::make_unique<AccelerationMeasurements>();
  result->samples() = fetched->samples();
  return result;
}

void AccelerationSensor::save(const std::string& prefix) { writeLog(prefix + ".accelerationData"); }

LensPositionSensor::LensPositionSensor(TimeSpan samplingInterval, TimeSpan timeOffset)
    : MotionSensorBase(samplingInterval, timeOffset) {}

void LensPositionSensor::save(const std::string& prefix) { writeLog(prefix + ".lensPositionData"); }

OrientationSensor::OrientationSensor(TimeSpan samplingInterval, TimeSpan timeOffset)
    : MotionSensorBase(samplingInterval, timeOffset) {}

}  // namespace stelmar
