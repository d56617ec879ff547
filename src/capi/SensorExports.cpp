// The motion sensor exports.
#include "capi/CRecords.h"
#include "capi/Handles.h"
#include "base/Debug.h"
#include "base/Format.h"
#include <memory>

#include "sensors/BufferedSensors.h"
#include "sensors/CallbackSensors.h"
#include "stelmar.h"

namespace stelmar {
namespace {

stelmar_motion_sensor* toHandle(MotionSensor* sensor) { return reinterpret_cast<stelmar_motion_sensor*>(sensor); }

// Checked here as well as by the sensor, so the message names the export the host called.
TimeSpan intervalOf(stelmar_time_span interval, const char* function) {
  if (interval.ticks <= 0) {
    Debug::error(format("%s: sampling interval must be positive, got %lld ticks", function,
                        static_cast<long long>(interval.ticks)));
  }
  return fromC(interval);
}

// The set is taken over first, so it is freed after the sensor has released its lock.
template <typename Sensor, typename Set, typename SetHandle>
void updateBuffered(stelmar_motion_sensor* handle, SetHandle* setHandle, const char* function, const char* kindName) {
  MotionSensor& given = objectOf<MotionSensor>(handle, function, "sensor is NULL");
  const std::unique_ptr<Set> set(&objectOf<Set>(setHandle, function, "set is NULL"));
  auto* sensor = dynamic_cast<Sensor*>(&given);
  if (sensor == nullptr) {
    Debug::error(format("%s: sensor is not a %s", function, kindName));
  }
  sensor->update(*set);
}

}  // namespace
}  // namespace stelmar

using namespace stelmar;

extern "C" {

stelmar_motion_sensor* stelmar_gyro_sensor_new(stelmar_gyro_sensor_function function,
                                               stelmar_time_span sampling_interval, void* user_data) noexcept {
  notNull(function, __func__, "function is NULL");
  // The host sees windows and sets in its C types; the sensor sees the library's.
  auto sample = [function, user_data](DateTime start, TimeSpan length) {
    return reinterpret_cast<AngularVelocityMeasurements*>(function(toC(start), toC(length), user_data));
  };
  return toHandle(new GyroSensor(sample, intervalOf(sampling_interval, __func__)));
}

stelmar_motion_sensor* stelmar_accelerometer_new(stelmar_accelerometer_function function,
                                                 stelmar_time_span sampling_interval, void* user_data) noexcept {
  notNull(function, __func__, "function is NULL");
  auto sample = [function, user_data](DateTime start, TimeSpan length) {
    return reinterpret_cast<AccelerationMeasurements*>(function(toC(start), toC(length), user_data));
  };
  return toHandle(new Accelerometer(sample, intervalOf(sampling_interval, __func__)));
}

void stelmar_motion_sensor_free(stelmar_motion_sensor* sensor) noexcept {
  delete reinterpret_cast<MotionSensor*>(sensor);
}

stelmar_motion_sensor* stelmar_buffered_gyro_sensor_new(stelmar_time_span sampling_interval) noexcept {
  return toHandle(new BufferedGyroSensor(intervalOf(sampling_interval, __func__)));
}

stelmar_motion_sensor* stelmar_buffered_acceleration_sensor_new(stelmar_time_span sampling_interval) noexcept {
  return toHandle(new BufferedAccelerationSensor(intervalOf(sampling_interval, __func__)));
}

stelmar_motion_sensor* stelmar_buffered_lens_position_sensor_new(stelmar_time_span sampling_interval) noexcept {
  return toHandle(new BufferedLensPositionSensor(intervalOf(sampling_interval, __func__)));
}

void stelmar_buffered_gyro_sensor_update(stelmar_motion_sensor* sensor,
                                         stelmar_angular_velocity_measurements* set) noexcept {
  updateBuffered<BufferedGyroSensor, AngularVelocityMeasurements>(sensor, set, __func__, "buffered gyro sensor");
}

void stelmar_buffered_acceleration_sensor_update(stelmar_motion_sensor* sensor,
                                                 stelmar_acceleration_measurements* set) noexcept {
  updateBuffered<BufferedAccelerationSensor, AccelerationMeasurements>(sensor, set, __func__,
                                                                       "buffered acceleration sensor");
}

void stelmar_buffered_lens_position_sensor_update(stelmar_motion_sensor* sensor,
                                                  stelmar_lens_position_measurements* set) noexcept {
  updateBuffered<BufferedLensPositionSensor, LensPositionMeasurements>(sensor, set, __func__,
                                                                       "buffered lens position sensor");
}

}  // extern "C"
