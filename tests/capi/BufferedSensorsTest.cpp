/*
 * Pushes small batches of timestamped samples into buffered sensors and checks which of them a
 * later window read returns. The sensor's buffer is the shared state: update fills it,
 * fetchMeasurements and measurementsBetween read it, and the helpers reduce the resulting sets to
 * tick lists that can be compared. Other tests switch logging on, save to a temporary directory
 * and compare the raw file's text. The last two go through the C exports, including calls that
 * must end the process on a bad argument.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "sensors/BufferedSensors.h"
#include "TempDir.h"
#include "stelmar.h"

namespace stelmar {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The samples share one x and have zero y and z, so a test tells them apart by tick. Ticks are
// added in the given order with repeats kept, because unsorted and duplicate input is part of what
// the tests push.
AngularVelocityMeasurements& batch(const std::vector<uint64_t>& ticks, float x = 1.0f) {
  // Lives until the next call: every update copies what it keeps.
  static std::unique_ptr<AngularVelocityMeasurements> set;
  set = std::make_unique<AngularVelocityMeasurements>();
  for (uint64_t t : ticks) set->add(AngularVelocityMeasurement::create({x, 0.0f, 0.0f}, DateTime::fromTicks(t)));
  return *set;
}

std::vector<uint64_t> ticksOf(const AngularVelocityMeasurements& set) {
  std::vector<uint64_t> ticks;
  for (const auto& r : set.samples()) ticks.push_back(r.timestamp().ticks());
  return ticks;
}

std::vector<uint64_t> range(uint64_t first, uint64_t count, uint64_t step = 1) {
  std::vector<uint64_t> ticks;
  for (uint64_t i = 0; i < count; ++i) ticks.push_back(first + i * step);
  return ticks;
}

std::vector<uint64_t> everything(BufferedGyroSensor& sensor) {
  return ticksOf(*sensor.fetchMeasurements(DateTime::fromTicks(0), TimeSpan::maximum()));
}

TEST(BufferedSensors, KeepsTheNewestFiveHundred) {
  BufferedGyroSensor sensor(TimeSpan::fromTicks(50000));
  for (uint64_t b = 0; b < 6; ++b) sensor.update(batch(range(1 + 100 * b, 100)));
  EXPECT_EQ(sensor.bufferedCount(), 500u);
  EXPECT_EQ(everything(sensor), range(101, 500));
}

TEST(BufferedSensors, BatchLargerThanTheBufferKeepsItsNewestSamples) {
  BufferedGyroSensor sensor(TimeSpan::fromTicks(50000));
  sensor.update(batch(range(1, 100)));
  // This batch alone holds 700 samples, ticks 101 to 800. The newest 500 are 301 to 800, so the
  // earlier batch and the first 200 samples of this one are gone.
  sensor.update(batch(range(101, 700)));
  EXPECT_EQ(everything(sensor), range(301, 500));
}

TEST(BufferedSensors, OnlyNewerSamplesAreAcceptedAndTheBufferStaysSorted) {
  struct Case {
    const char* name;
    std::vector<uint64_t> second;
    std::vector<uint64_t> expected;
  };
  // The second batch meets a buffer holding 5 and 10, so a sample needs a tick above 10 to get in.
  // In the mixed case 11 is expected although it arrives after 40: comparing in arrival order with
  // the latest accepted sample would lose it. Repeats within a batch collapse to one sample.
  const std::vector<Case> cases = {
      {"older and equal only", {5, 10, 1}, {5, 10}},
      {"reordered batch", {30, 20, 25}, {5, 10, 20, 25, 30}},
      {"repeated timestamps", {20, 20, 15, 15}, {5, 10, 15, 20}},
      {"mixed old and new", {7, 40, 10, 11}, {5, 10, 11, 40}},
      {"empty batch", {}, {5, 10}},
  };
  for (const Case& c : cases) {
    BufferedGyroSensor sensor(TimeSpan::fromTicks(1));
    sensor.update(batch({5, 10}));
    sensor.update(batch(c.second));
    EXPECT_EQ(everything(sensor), c.expected) << c.name;
  }
}

TEST(BufferedSensors, WindowsIncludeBothEnds) {
  BufferedGyroSensor sensor(TimeSpan::fromTicks(1));
  sensor.update(batch({10, 20, 30, 40}));
  struct Case {
    uint64_t from;
    int64_t length;
    std::vector<uint64_t> expected;
  };
  // Both ends count: 20 with length 10 finds 20 and 30, while 0 with length 9 stops one tick short
  // of 10. Length 0 still matches a sample exactly at the start, and a negative length finds
  // nothing.
  const std::vector<Case> cases = {
      {20, 10, {20, 30}}, {21, 9, {30}},     {0, 10, {10}},    {0, 9, {}},
      {41, 100, {}},      {25, -10, {}},     {40, 0, {40}},    {0, INT64_MAX, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticksOf(*sensor.fetchMeasurements(DateTime::fromTicks(c.from), TimeSpan::fromTicks(c.length))),
              c.expected)
        << c.from << " " << c.length;
  }
}

TEST(BufferedSensors, FetchIgnoresTheTimeOffsetWhileTheBiasStillApplies) {
  BufferedGyroSensor sensor(TimeSpan::fromTicks(1));
  sensor.setTimeOffset(TimeSpan::fromTicks(1000));
  sensor.setBias({0.25f, 0.0f, 0.0f});
  sensor.update(batch({10, 20}, 1.0f));
  // Had the offset been applied, the window would be 1010 to 1020 and come back empty. The bias is
  // taken off on this read: 1.0 - 0.25 = 0.75.
  const auto set = sensor.measurementsBetween(DateTime::fromTicks(10), TimeSpan::fromTicks(10));
  EXPECT_EQ(ticksOf(*set), (std::vector<uint64_t>{10, 20}));
  EXPECT_FLOAT_EQ(set->samples()[0].x, 0.75f);
}

TEST(BufferedSensors, RawLogHoldsEveryPushedSampleWithItsUpdateNumber) {
  BufferedGyroSensor sensor(TimeSpan::fromTicks(1));
  sensor.update(batch({1}));  // not logged, and not counted
  sensor.setLogging(true);
  AngularVelocityMeasurements first;
  first.add(AngularVelocityMeasurement::create({0.5f, -0.25f, 2.0f}, DateTime::fromTicks(10)));
  sensor.update(first);
  sensor.update(batch({5, 10}));  // rejected, still logged
  // Reading neither logs nor changes the log.
  sensor.fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(100));
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("buffered_gyro");
  sensor.save(prefix);
  // The first column numbers the updates from 0, starting with the first one made while logging
  // was on. Both samples of the rejected batch carry 1 because they came in the same update.
  EXPECT_EQ(readFile(prefix + ".rawAngularVelocityData"),
            "0 10 0.500000 -0.250000 2.000000\n"
            "1 5 1.000000 0.000000 0.000000\n"
            "1 10 1.000000 0.000000 0.000000\n");
  sensor.save(prefix);
  EXPECT_EQ(readFile(prefix + ".rawAngularVelocityData"), "");
}

TEST(BufferedSensors, LensPositionLogOmitsZAndEmptyWindowsAreReported) {
  LogCapture log;
  BufferedLensPositionSensor sensor(TimeSpan::fromTicks(1));
  EXPECT_EQ(sensor.kind(), MotionSensorKind::lensPosition);
  sensor.setLogging(true);
  LensPositionMeasurements set;
  // The non-zero z separates the two paths: a fetch returns 7.0, while the raw file shows 0.000000
  // in that column.
  set.add(LensPositionMeasurement::create({1.5f, -2.0f, 7.0f}, DateTime::fromTicks(42)));
  sensor.update(set);
  const auto window = sensor.fetchMeasurements(DateTime::fromTicks(40), TimeSpan::fromTicks(5));
  ASSERT_EQ(window->count(), 1u);
  EXPECT_EQ(window->samples()[0].z, 7.0f);
  EXPECT_FALSE(log.contains("LensPositionSensor returned 0 samples!"));
  EXPECT_TRUE(sensor.fetchMeasurements(DateTime::fromTicks(43), TimeSpan::fromTicks(5))->isEmpty());
  EXPECT_TRUE(log.contains("LensPositionSensor returned 0 samples!"));
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("buffered_lens");
  sensor.save(prefix);
  EXPECT_EQ(readFile(prefix + ".rawLensPositionData"), "0 42 1.500000 -2.000000 0.000000\n");
}

TEST(BufferedSensors, AccelerationSensorThroughTheExports) {
  std::unique_ptr<MotionSensor> owner(
      reinterpret_cast<MotionSensor*>(stelmar_buffered_acceleration_sensor_new(stelmar_time_span{100})));
  auto* sensor = dynamic_cast<BufferedAccelerationSensor*>(owner.get());
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(sensor->samplingInterval().ticks(), 100);
  EXPECT_EQ(sensor->timeOffset().ticks(), 0);
  stelmar_acceleration_measurements* set = stelmar_acceleration_measurements_new();
  stelmar_acceleration_measurements_add(set, stelmar_acceleration_measurement_new(0.0f, 9.81f, 0.0f, {50}));
  stelmar_buffered_acceleration_sensor_update(reinterpret_cast<stelmar_motion_sensor*>(owner.get()), set);
  const auto window = sensor->measurementsBetween(DateTime::fromTicks(0), TimeSpan::fromTicks(100));
  ASSERT_EQ(window->count(), 1u);
  EXPECT_FLOAT_EQ(window->samples()[0].y, 9.81f);
  // Logging starts after the update, so the sample sits in the buffer but was not recorded, and
  // the saved file has no lines.
  sensor->setLogging(true);
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("buffered_acc");
  sensor->save(prefix);
  EXPECT_EQ(readFile(prefix + ".rawAccelerationData"), "");
}

TEST(BufferedSensorsDeathTest, UpdatesCheckTheirArguments) {
  // The EXPECT_DEATH statements run in a child process, so this handle stays valid here and is
  // freed at the end.
  stelmar_motion_sensor* gyro = stelmar_buffered_gyro_sensor_new(stelmar_time_span{1});
  EXPECT_DEATH((printToStderr(), stelmar_buffered_gyro_sensor_update(gyro, nullptr)),
               "stelmar_buffered_gyro_sensor_update: set is NULL");
  EXPECT_DEATH(
      (printToStderr(), stelmar_buffered_gyro_sensor_update(nullptr, stelmar_angular_velocity_measurements_new_v2())),
      "stelmar_buffered_gyro_sensor_update: sensor is NULL");
  // Gyro and lens position sensors share one handle type in the C interface, so this compiles and
  // the mismatch has to be caught at run time.
  EXPECT_DEATH((printToStderr(),
                stelmar_buffered_lens_position_sensor_update(gyro, stelmar_lens_position_measurements_new_v2())),
      "stelmar_buffered_lens_position_sensor_update: sensor is not a buffered lens position sensor");
  stelmar_motion_sensor_free(gyro);
}

}  // namespace
}  // namespace stelmar
