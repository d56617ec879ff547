/*
 * Creates callback-driven sensors and frees them without registering them, then checks that no
 * callback ran. The callbacks share one counter, and the creation of a sensor without a function
 * must end the process with a message.
 */
#include <gtest/gtest.h>

#include "HostLog.h"
#include "stelmar.h"

namespace {

// Raised by both callbacks, so a single check covers the gyroscope and the accelerometer.
int calls = 0;

using c_api_test::printToStderr;

stelmar_angular_velocity_measurements* gyroSamples(stelmar_date_time, stelmar_time_span, void*) {
  ++calls;
  return stelmar_angular_velocity_measurements_new_v2();
}

stelmar_acceleration_measurements* accelerationSamples(stelmar_date_time, stelmar_time_span, void*) {
  ++calls;
  return stelmar_acceleration_measurements_new();
}

}  // namespace

TEST(SensorCallback, UnregisteredSensorsAreFreedByTheHostWithoutCallingIt) {
  int userData = 0;
  stelmar_motion_sensor* gyro = stelmar_gyro_sensor_new(&gyroSamples, stelmar_time_span{50000}, &userData);
  stelmar_motion_sensor* acc = stelmar_accelerometer_new(&accelerationSamples, stelmar_time_span{100000}, nullptr);
  ASSERT_NE(gyro, nullptr);
  ASSERT_NE(acc, nullptr);
  stelmar_motion_sensor_free(gyro);
  stelmar_motion_sensor_free(acc);
  // Freeing NULL must pass without effect.
  stelmar_motion_sensor_free(nullptr);
  EXPECT_EQ(calls, 0);
  // Its address went in as the gyroscope's user data, so an unchanged 0 shows nothing wrote
  // through that pointer.
  EXPECT_EQ(userData, 0);
}

TEST(SensorCallbackDeathTest, NullFunctionIsReported) {
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_gyro_sensor_new(nullptr, stelmar_time_span{1}, nullptr);
      },
      "stelmar_gyro_sensor_new: function is NULL");
}
