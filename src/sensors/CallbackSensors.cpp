/*
 * Lets a given function supply samples on demand and translates between two clocks. A fetch shifts
 * the window by the sensor's time offset, calls the function, and copies what it delivers with the
 * offset taken off again. Logging follows that copy, so it sees the shifted-back timestamps, and
 * no samples are kept between fetches.
 */
#include "sensors/CallbackSensors.h"

#include <utility>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

template <typename Set>
std::unique_ptr<Set> fetchThrough(const SampleFunction<Set>& function, const MotionSensor& sensor, DateTime from,
                                  TimeSpan length, TimeSpan offset) {
  // The raw pointer is owned from here on, so the set is freed on each path, also when a later
  // step throws. With an offset of 5, a window from 100 is asked for from 105.
  const std::unique_ptr<Set> delivered(function(DateTime::add(from, offset), length));
  auto result = std::make_unique<Set>();
  // Null becomes an empty set, so the callers can dereference the result for logging without a
  // check.
  if (delivered == nullptr) {
    Debug::print(format("%s: the sample function returned no set", sensor.typeName().c_str()), 4);
    return result;
  }
  result->samples().reserve(delivered->count());
  for (const auto& record : delivered->samples()) {
    using Record = typename Set::RecordType;
    // Undoes the shift: with an offset of 5, a sample stamped 107 comes back as 102.
    result->add(Record::create(record.vector(), DateTime::subtract(record.timestamp(), offset)));
  }
  return result;
}

// Called from the constructors, so a missing function is reported there under the sensor's name;
// calling an empty std::function throws std::bad_function_call.
template <typename Function>
Function checked(Function function, const char* sensorName) {
  if (!function) {
    Debug::error(format("%s: no sample function", sensorName));
  }
  return function;
}

}  // namespace

GyroSensor::GyroSensor(SampleFunction<AngularVelocityMeasurements> function, TimeSpan samplingInterval)
    : AngularVelocitySensor(requirePositiveInterval(samplingInterval, "GyroSensor"), TimeSpan::zero(),
                            FloatVector3D::zero()),
      function_(checked(std::move(function), "GyroSensor")) {}

std::unique_ptr<AngularVelocityMeasurements> GyroSensor::fetchMeasurements(DateTime from, TimeSpan length) {
  std::unique_ptr<AngularVelocityMeasurements> result = fetchThrough(function_, *this, from, length, timeOffset());
  if (isLogging()) {
    logDelivered(*result);
  }
  return result;
}

Accelerometer::Accelerometer(SampleFunction<AccelerationMeasurements> function, TimeSpan samplingInterval)
    : AccelerationSensor(requirePositiveInterval(samplingInterval, "Accelerometer"), TimeSpan::zero()),
      function_(checked(std::move(function), "Accelerometer")) {}

std::unique_ptr<AccelerationMeasurements> Accelerometer::fetchMeasurements(DateTime from, TimeSpan length) {
  std::unique_ptr<AccelerationMeasurements> result = fetchThrough(function_, *this, from, length, timeOffset());
  if (isLogging()) {
    logDelivered(*result);
  }
  return result;
}

CallbackOrientationSensor::CallbackOrientationSensor(SampleFunction<OrientationMeasurements> function,
                                                     TimeSpan samplingInterval)
    : OrientationSensor(requirePositiveInterval(samplingInterval, "CallbackOrientationSensor"), TimeSpan::zero()),
      function_(checked(std::move(function), "CallbackOrientationSensor")) {}

std::unique_ptr<OrientationMeasurements> CallbackOrientationSensor::fetchMeasurements(DateTime from,
                                                                                      TimeSpan length) {
  std::unique_ptr<OrientationMeasurements> result = fetchThrough(function_, *this, from, length, timeOffset());
  if (isLogging()) {
    // Unlike logDelivered, logNewer also gets lastLoggedTicks_, a member that persists from one
    // fetch to the next.
    logNewer(*result, lastLoggedTicks_);
  }
  return result;
}

void CallbackOrientationSensor::save(const std::string& prefix) { writeLog(prefix + ".orientationData"); }

}  // namespace stelmar
