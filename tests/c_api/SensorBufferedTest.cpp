/*
 * Drives the three buffered motion sensors from the host's side, where samples are pushed in
 * rather than fetched through a callback. Batches are filled, handed to the sensor of the same
 * kind and replaced by new ones, then the sensors are freed. A second test pairs a sensor with the
 * wrong update function and expects the process to end with a message.
 */
#include <gtest/gtest.h>

#include "HostLog.h"
#include "stelmar.h"

namespace {

using c_api_test::printToStderr;

}  // namespace

TEST(SensorBuffered, HostPushesBatchesAndFreesTheSensor) {
  stelmar_motion_sensor* gyro = stelmar_buffered_gyro_sensor_new(stelmar_time_span{50000});
  stelmar_motion_sensor* acc = stelmar_buffered_acceleration_sensor_new(stelmar_time_span{100000});
  stelmar_motion_sensor* lens = stelmar_buffered_lens_position_sensor_new(stelmar_time_span{20000});
  // More samples than the buffer holds, and a batch larger than it: the oldest go.
  for (uint64_t batch = 0; batch < 3; ++batch) {
    stelmar_angular_velocity_measurements* g = stelmar_angular_velocity_measurements_new_v2();
    stelmar_acceleration_measurements* a = stelmar_acceleration_measurements_new();
    stelmar_lens_position_measurements* l = stelmar_lens_position_measurements_new_v2();
    for (uint64_t i = 1; i <= 600; ++i) {
      // Ticks rise across batches with a gap between them: 1 to 600, then 1001 to 1600, then 2001
      // to 2600.
      const stelmar_date_time t{batch * 1000 + i};
      stelmar_angular_velocity_measurements_add(g, stelmar_angular_velocity_measurement_new(0, 0, 1, t));
      stelmar_acceleration_measurements_add(a, stelmar_acceleration_measurement_new(0, 9.8f, 0, t));
      stelmar_lens_position_measurements_add(l, stelmar_lens_position_measurement_new({1, 2, 3}, t));
    }
    // A set is handed over here and not freed by the test; the next batch starts with new ones.
    stelmar_buffered_gyro_sensor_update(gyro, g);
    stelmar_buffered_acceleration_sensor_update(acc, a);
    stelmar_buffered_lens_position_sensor_update(lens, l);
  }
  stelmar_motion_sensor_free(gyro);
  stelmar_motion_sensor_free(acc);
  stelmar_motion_sensor_free(lens);
}

TEST(SensorBufferedDeathTest, UpdateOfAnotherKindIsReported) {
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_motion_sensor* acc = stelmar_buffered_acceleration_sensor_new(stelmar_time_span{1});
        stelmar_buffered_gyro_sensor_update(acc, stelmar_angular_velocity_measurements_new_v2());
      },
      "stelmar_buffered_gyro_sensor_update: sensor is not a buffered gyro sensor");
}
