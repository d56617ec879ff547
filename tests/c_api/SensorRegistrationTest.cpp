/*
 * Registers sensors of both styles with one settings object, including a repeated one and NULL,
 * and leaves every free to the settings. The host keeps only a borrowed pointer to its buffered
 * sensor and may push into it until the settings are freed.
 */
#include <gtest/gtest.h>

#include "stelmar.h"

namespace {

stelmar_angular_velocity_measurements* noGyroSamples(stelmar_date_time, stelmar_time_span, void*) {
  return stelmar_angular_velocity_measurements_new_v2();
}

}  // namespace

TEST(SensorRegistration, SettingsFreeEveryRegisteredSensor) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_motion_sensor* gyro = stelmar_gyro_sensor_new(&noGyroSamples, stelmar_time_span{50000}, nullptr);
  stelmar_motion_sensor* buffered = stelmar_buffered_gyro_sensor_new(stelmar_time_span{50000});
  stelmar_settings_register_motion_sensor(settings, gyro);
  // The same sensor a second time: it must still be freed only once.
  stelmar_settings_register_motion_sensor(settings, gyro);
  // A later gyroscope replaces the rotation source; both are freed with the settings.
  stelmar_settings_register_motion_sensor(settings, buffered);
  // No pointer is kept here, so the settings are the only way to free these two sensors.
  stelmar_settings_register_motion_sensor(settings, stelmar_buffered_acceleration_sensor_new(stelmar_time_span{1}));
  stelmar_settings_register_motion_sensor(settings, stelmar_buffered_lens_position_sensor_new(stelmar_time_span{1}));
  stelmar_settings_register_motion_sensor(settings, nullptr);

  // The host goes on pushing into its registered buffered sensor.
  stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
  stelmar_angular_velocity_measurements_add(set, stelmar_angular_velocity_measurement_new(0, 0, 1, {10}));
  // Has to come before the settings are freed, since the sensor goes with them.
  stelmar_buffered_gyro_sensor_update(buffered, set);
  stelmar_settings_free(settings);
}
