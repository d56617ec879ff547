/*
 * Checks the measurement records and the sets that collect them: the memory layout at compile
 * time, the values a record carries, and the life of a set from creation through growth to its
 * free. The death tests cover adding to a NULL set.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "HostLog.h"
#include "stelmar.h"

// Hosts see these records by value, so their layout is part of the interface. The three floats
// take 12 bytes, yet the timestamp starts at 16, a multiple of its 8 bytes, and ends at 24.
static_assert(sizeof(stelmar_angular_velocity_measurement) == 24);
static_assert(offsetof(stelmar_angular_velocity_measurement, timestamp) == 16);
static_assert(sizeof(stelmar_acceleration_measurement) == 24);
static_assert(sizeof(stelmar_lens_position_measurement) == 24);

TEST(SensorMeasurements, RecordsCarryTheirValues) {
  const stelmar_angular_velocity_measurement gyro =
      stelmar_angular_velocity_measurement_new(0.5f, -1.5f, 2.0f, stelmar_date_time{123});
  // Exact comparison is right here, because the values are only stored and never computed with.
  EXPECT_EQ(gyro.x, 0.5f);
  EXPECT_EQ(gyro.y, -1.5f);
  EXPECT_EQ(gyro.z, 2.0f);
  EXPECT_EQ(gyro.timestamp.ticks, 123u);

  // The largest 64-bit value shows that ticks are neither narrowed nor treated as signed on the
  // way.
  const stelmar_acceleration_measurement acc =
      stelmar_acceleration_measurement_new(9.81f, 0.0f, -0.25f, stelmar_date_time{UINT64_MAX});
  EXPECT_EQ(acc.x, 9.81f);
  EXPECT_EQ(acc.z, -0.25f);
  EXPECT_EQ(acc.timestamp.ticks, UINT64_MAX);

  // Unlike the other two, this constructor takes a point, whose coordinates must land in x, y and
  // z in that order.
  const stelmar_lens_position_measurement lens =
      stelmar_lens_position_measurement_new(stelmar_float_point_3d_new(1.0f, 2.0f, 3.0f), stelmar_date_time{9});
  EXPECT_EQ(lens.x, 1.0f);
  EXPECT_EQ(lens.y, 2.0f);
  EXPECT_EQ(lens.z, 3.0f);
  EXPECT_EQ(lens.timestamp.ticks, 9u);
}

TEST(SensorMeasurements, SetsAreCreatedFilledAndFreed) {
  stelmar_angular_velocity_measurements* gyro = stelmar_angular_velocity_measurements_new_v2();
  stelmar_acceleration_measurements* acc = stelmar_acceleration_measurements_new();
  stelmar_lens_position_measurements* lens = stelmar_lens_position_measurements_new_v2();
  ASSERT_NE(gyro, nullptr);
  ASSERT_NE(acc, nullptr);
  ASSERT_NE(lens, nullptr);
  // More than the initial capacity, so the list grows.
  for (uint64_t i = 1; i <= 100; ++i) {
    stelmar_angular_velocity_measurements_add(gyro, stelmar_angular_velocity_measurement_new(0, 0, 1, {i}));
    stelmar_acceleration_measurements_add(acc, stelmar_acceleration_measurement_new(0, 0, 1, {i}));
    stelmar_lens_position_measurements_add(lens, stelmar_lens_position_measurement_new({0, 0, 1}, {i}));
  }
  // These sets were never handed to a sensor, so the test frees them itself.
  stelmar_angular_velocity_measurements_free(gyro);
  stelmar_acceleration_measurements_free(acc);
  stelmar_lens_position_measurements_free(lens);
  stelmar_angular_velocity_measurements_free(nullptr);
  stelmar_acceleration_measurements_free(nullptr);
  stelmar_lens_position_measurements_free(nullptr);
}

using c_api_test::printToStderr;

TEST(SensorMeasurementsDeathTest, AddingToANullSetIsReported) {
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_angular_velocity_measurements_add(nullptr, stelmar_angular_velocity_measurement_new(0, 0, 0, {1}));
      },
      "stelmar_angular_velocity_measurements_add: set is NULL");
  // The message names the function that was called, so each one needs its own expectation.
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_lens_position_measurements_add(nullptr, stelmar_lens_position_measurement_new({0, 0, 0}, {1}));
      },
      "stelmar_lens_position_measurements_add: set is NULL");
}
