// The motion sensor exports.
#include "api/CRecords.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "sensors/CallbackSensors.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// The parameter type makes the conversion to MotionSensor happen before the cast. The free
// function casts back to that same type, so a handle must never be made from a derived pointer
// directly.
stelmar_motion_sensor* toHandle(MotionSensor* sensor) { return reinterpret_cast<stelmar_motion_sensor*>(sensor); }

}  // namespace
}  // namespace stelmar

using namespace stelmar;

extern "C" {

stelmar_motion_sensor* stelmar_gyro_sensor_new(stelmar_gyro_sensor_function function,
                                               stelmar_time_span sampling_interval, void* user_data) noexcept {
  if (function == nullptr) {
    Debug::error(format("%s: function is NULL", __func__));
  }
  // The host sees windows and sets in its C types; the sensor sees the library's.
  auto sample = [function, user_data](DateTime start, TimeSpan length) {
    // The host's set is reinterpreted in place, not converted, so it must really be a library set
    // of this kind. user_data is kept as a bare pointer and must stay valid as long as the sensor
    // can call the function.
    return reinterpret_cast<AngularVelocityMeasurements*>(function(toC(start), toC(length), user_data));
  };
  return toHandle(new GyroSensor(sample, fromC(sampling_interval)));
}

stelmar_motion_sensor* stelmar_accelerometer_new(stelmar_accelerometer_function function,
                                                 stelmar_time_span sampling_interval, void* user_data) noexcept {
  if (function == nullptr) {
    Debug::error(format("%s: function is NULL", __func__));
  }
  auto sample = [function, user_data](DateTime start, TimeSpan length) {
    return reinterpret_cast<AccelerationMeasurements*>(function(toC(start), toC(length), user_data));
  };
  return toHandle(new Accelerometer(sample, fromC(sampling_interval)));
}

void stelmar_motion_sensor_free(stelmar_motion_sensor* sensor) noexcept {
  // The virtual destructor runs the derived class's cleanup; a null handle does nothing.
  delete reinterpret_cast<MotionSensor*>(sensor);
}

}  // extern "C"
