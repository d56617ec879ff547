/*
 * Drives sensors that own no samples but ask a host function for them, and checks what happens on
 * the way out and back. A fetch shifts the requested window by the time offset, calls the host,
 * shifts the returned timestamps back and, when logging is on, records the samples;
 * measurementsBetween also removes the bias. FakeHost stands in for the host, keeping the requests
 * it saw and answering a fixed list. Saved files are read back as text to show what the log held.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "capi/CRecords.h"
#include "sensors/CallbackSensors.h"
#include "Raises.h"
#include "TempDir.h"
#include "stelmar.h"

namespace stelmar {
namespace {

constexpr int64_t kMs = TimeUnits::kTicksPerMillisecond;
// Far enough from zero that subtracting the offsets and distances used below, 55 ms at most, can't
// wrap the unsigned tick count.
const DateTime kT = DateTime::fromTicks(1000 * kMs);

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A host that records the windows it is asked for and answers fixed samples.
struct FakeHost {
  std::vector<std::pair<uint64_t, int64_t>> requests;
  std::vector<stelmar_angular_velocity_measurement> samples;
  bool answerNull = false;

  // Static so that it can be passed as a plain C function pointer; the FakeHost itself arrives
  // through userData. A new set is built for each answer, so changing samples between fetches
  // changes what the next one returns.
  static stelmar_angular_velocity_measurements* answer(stelmar_date_time start, stelmar_time_span length,
                                                       void* userData) {
    FakeHost& host = *static_cast<FakeHost*>(userData);
    host.requests.emplace_back(start.ticks, length.ticks);
    if (host.answerNull) return nullptr;
    stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
    for (const auto& s : host.samples) stelmar_angular_velocity_measurements_add(set, s);
    return set;
  }
};

// The sensor calls back with the address of host, so host has to outlive it: the tests declare the
// host first, which destroys it last. The result is null if the export made some other kind of
// sensor.
std::unique_ptr<GyroSensor> hostGyro(FakeHost& host, TimeSpan interval = TimeSpan::fromTicks(5 * kMs)) {
  stelmar_motion_sensor* handle = stelmar_gyro_sensor_new(&FakeHost::answer, toC(interval), &host);
  return std::unique_ptr<GyroSensor>(dynamic_cast<GyroSensor*>(reinterpret_cast<MotionSensor*>(handle)));
}

stelmar_angular_velocity_measurement sample(uint64_t ticks, float x, float y = 0.0f, float z = 0.0f) {
  return stelmar_angular_velocity_measurement_new(x, y, z, stelmar_date_time{ticks});
}

TEST(CallbackSensors, TimeOffsetShiftsTheWindowAndTheSamples) {
  FakeHost host;
  // One sample inside the window and two outside it: the sensor does not filter.
  host.samples = {sample(kT.ticks() + 7 * kMs, 1.0f), sample(kT.ticks() - 50 * kMs, 2.0f),
                  sample(kT.ticks() + 90 * kMs, 3.0f)};
  std::unique_ptr<GyroSensor> gyro = hostGyro(host);
  ASSERT_NE(gyro, nullptr);
  EXPECT_EQ(gyro->typeName(), "GyroSensor");
  EXPECT_EQ(gyro->kind(), MotionSensorKind::angularVelocity);
  EXPECT_EQ(gyro->samplingInterval().ticks(), 5 * kMs);
  EXPECT_EQ(gyro->timeOffset().ticks(), 0);
  EXPECT_FALSE(gyro->isLogging());
  gyro->setTimeOffset(TimeSpan::fromTicks(5 * kMs));

  // The start goes out as kT + 5 ms with the length unchanged, and the offset is subtracted from
  // what comes back: the sample at kT + 7 ms returns at kT + 2 ms, and the one at kT - 50 ms at kT
  // - 55 ms.
  std::unique_ptr<AngularVelocityMeasurements> result = gyro->fetchMeasurements(kT, TimeSpan::fromTicks(10 * kMs));
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].first, kT.ticks() + 5 * kMs);
  EXPECT_EQ(host.requests[0].second, 10 * kMs);
  ASSERT_EQ(result->count(), 3u);
  EXPECT_EQ(result->samples()[0].timestamp().ticks(), kT.ticks() + 2 * kMs);
  EXPECT_EQ(result->samples()[0].x, 1.0f);
  EXPECT_EQ(result->samples()[1].timestamp().ticks(), kT.ticks() - 55 * kMs);
  EXPECT_EQ(result->samples()[2].timestamp().ticks(), kT.ticks() + 85 * kMs);

  // A negative offset moves the other way.
  gyro->setTimeOffset(TimeSpan::fromTicks(-3 * kMs));
  // The host's list still holds its original ticks, so the same sample at kT + 7 ms now returns at
  // kT + 10 ms. Requests accumulate, which makes this one index 1.
  result = gyro->fetchMeasurements(kT, TimeSpan::fromTicks(10 * kMs));
  EXPECT_EQ(host.requests[1].first, kT.ticks() - 3 * kMs);
  EXPECT_EQ(result->samples()[0].timestamp().ticks(), kT.ticks() + 10 * kMs);
}

TEST(CallbackSensors, BiasIsSubtractedOnlyByMeasurementsBetween) {
  FakeHost host;
  host.samples = {sample(kT.ticks(), 1.0f, 2.0f, 3.0f), sample(kT.ticks() + kMs, -1.0f, 0.5f, 0.0f)};
  std::unique_ptr<GyroSensor> gyro = hostGyro(host);
  EXPECT_EQ(gyro->getBias().x, 0.0f);
  gyro->setBias({0.5f, 1.0f, -1.0f});
  const auto raw = gyro->fetchMeasurements(kT, TimeSpan::fromTicks(kMs));
  // Corrected is raw minus bias per axis, so the negative z bias raises the value: 3 - (-1) = 4.
  // Timestamps are left alone.
  const auto corrected = gyro->measurementsBetween(kT, TimeSpan::fromTicks(kMs));
  ASSERT_EQ(corrected->count(), 2u);
  EXPECT_EQ(raw->samples()[0].vector().x, 1.0f);
  EXPECT_FLOAT_EQ(corrected->samples()[0].x, 0.5f);
  EXPECT_FLOAT_EQ(corrected->samples()[0].y, 1.0f);
  EXPECT_FLOAT_EQ(corrected->samples()[0].z, 4.0f);
  EXPECT_FLOAT_EQ(corrected->samples()[1].x, -1.5f);
  EXPECT_EQ(corrected->samples()[1].timestamp().ticks(), kT.ticks() + kMs);
}

TEST(CallbackSensors, NullAnswerGivesAnEmptySet) {
  LogCapture log;
  FakeHost host;
  host.answerNull = true;
  std::unique_ptr<GyroSensor> gyro = hostGyro(host);
  // The result is dereferenced directly: a null from the host must become an empty set, not a null
  // pointer passed on to the caller.
  EXPECT_TRUE(gyro->measurementsBetween(kT, TimeSpan::fromTicks(kMs))->isEmpty());
  EXPECT_TRUE(log.contains("GyroSensor: the sample function returned no set"));
}

TEST(CallbackSensors, LogRecordsEachDeliveredSampleOnceWithRawValues) {
  FakeHost host;
  std::unique_ptr<GyroSensor> gyro = hostGyro(host);
  // Bias and offset are both set to show which of them reaches the log. Timestamps are written
  // after the shift, so host tick 12 is logged as 10, but values stay as delivered: x is 0.5, not
  // -0.5, even though the reads go through measurementsBetween.
  gyro->setBias({1.0f, 1.0f, 1.0f});
  gyro->setTimeOffset(TimeSpan::fromTicks(2));
  gyro->setLogging(true);
  // Tick 2 comes back at 0, which is never logged.
  host.samples = {sample(2, 9.0f), sample(12, 0.5f, -0.25f, 3.0f), sample(22, 1.0f)};
  gyro->measurementsBetween(DateTime::fromTicks(0), TimeSpan::fromTicks(20));
  // Overlapping window: 22 was logged already, 32 is new.
  host.samples = {sample(22, 1.0f), sample(32, 2.0f)};
  gyro->measurementsBetween(DateTime::fromTicks(20), TimeSpan::fromTicks(20));

  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("gyro");
  gyro->save(prefix);
  EXPECT_EQ(readFile(prefix + ".angularVelocityData"),
            "10 0.500000 -0.250000 3.000000\n"
            "20 1.000000 0.000000 0.000000\n"
            "30 2.000000 0.000000 0.000000\n");
  // Saving empties the log.
  gyro->save(prefix);
  EXPECT_EQ(readFile(prefix + ".angularVelocityData"), "");
}

TEST(CallbackSensors, SensorNeverLoggingSavesAnEmptyFile) {
  FakeHost host;
  host.samples = {sample(5, 1.0f)};
  std::unique_ptr<GyroSensor> gyro = hostGyro(host);
  gyro->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(10));
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("quiet");
  gyro->save(prefix);
  // readFile gives an empty string for a missing file as well, so opening the stream here is what
  // proves that the file was created.
  std::ifstream in(prefix + ".angularVelocityData");
  EXPECT_TRUE(in.good());
  EXPECT_EQ(readFile(prefix + ".angularVelocityData"), "");
}

TEST(CallbackSensors, UncreatableFileIsReportedAndTheLogStillEmptied) {
  LogCapture log;
  FakeHost host;
  host.samples = {sample(5, 1.0f)};
  std::unique_ptr<GyroSensor> gyro = hostGyro(host);
  gyro->setLogging(true);
  gyro->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(10));
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string missing = dir.file("no/such/dir/rec");
  EXPECT_NO_THROW(gyro->save(missing));
  EXPECT_TRUE(log.contains("Couldn't create file: " + missing + ".angularVelocityData"));
  // A second save to a usable prefix shows what the failed one left behind. Had the log survived,
  // the sample at tick 5 would appear in this file.
  const std::string prefix = dir.file("after_failure");
  gyro->save(prefix);
  EXPECT_EQ(readFile(prefix + ".angularVelocityData"), "");
}

TEST(CallbackSensors, AccelerometerFromTheExport) {
  struct Host {
    static stelmar_acceleration_measurements* answer(stelmar_date_time start, stelmar_time_span, void* userData) {
      ++*static_cast<int*>(userData);
      stelmar_acceleration_measurements* set = stelmar_acceleration_measurements_new();
      // The sample is stamped with the start the host was asked for. With an offset of 7 a request
      // for 100 arrives as 107, and the sample at 107 comes back as 100, so the two shifts cancel.
      stelmar_acceleration_measurements_add(set, stelmar_acceleration_measurement_new(0.0f, 9.81f, 0.0f, start));
      return set;
    }
  };
  int calls = 0;
  std::unique_ptr<MotionSensor> sensor(reinterpret_cast<MotionSensor*>(
      stelmar_accelerometer_new(&Host::answer, stelmar_time_span{10 * kMs}, &calls)));
  auto* acc = dynamic_cast<Accelerometer*>(sensor.get());
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(acc->kind(), MotionSensorKind::acceleration);
  acc->setTimeOffset(TimeSpan::fromTicks(7));
  acc->setLogging(true);
  const auto set = acc->measurementsBetween(DateTime::fromTicks(100), TimeSpan::fromTicks(10));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(set->count(), 1u);
  EXPECT_EQ(set->samples()[0].timestamp().ticks(), 100u);
  EXPECT_FLOAT_EQ(set->samples()[0].y, 9.81f);
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("acc");
  acc->save(prefix);
  EXPECT_EQ(readFile(prefix + ".accelerationData"), "100 0.000000 9.810000 0.000000\n");
}

TEST(CallbackSensors, OrientationSensorLogsQuaternions) {
  OrientationMeasurements* pending = nullptr;
  // Pending is captured by reference because it is filled after the sensor is built. The exchange
  // hands the set over once and leaves null behind, so a further call couldn't return the same
  // pointer again.
  CallbackOrientationSensor sensor([&pending](DateTime, TimeSpan) { return std::exchange(pending, nullptr); },
                                   TimeSpan::fromTicks(kMs));
  sensor.setLogging(true);
  pending = new OrientationMeasurements();
  pending->add(OrientationMeasurement::create(Quaternion::create(1.0f, 0.0f, 0.5f, -0.5f), DateTime::fromTicks(40)));
  const auto set = sensor.fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(100));
  ASSERT_EQ(set->count(), 1u);
  EXPECT_EQ(set->samples()[0].vector().y, 0.5f);
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("orientation");
  sensor.save(prefix);
  // The four numbers follow the order of the arguments to Quaternion::create, the third being y.
  EXPECT_EQ(readFile(prefix + ".orientationData"), "40 1.000000 0.000000 0.500000 -0.500000\n");
}

TEST(CallbackSensors, KindsWithoutSuffixRefuseToSave) {
  // Overrides fetchMeasurements but not save, so the call below reaches the inherited save, which
  // raises an error instead of writing a file.
  class StillOrientation final : public OrientationSensor {
   public:
    StillOrientation() : OrientationSensor(TimeSpan::fromTicks(kMs), TimeSpan::zero()) {}
    std::unique_ptr<OrientationMeasurements> fetchMeasurements(DateTime, TimeSpan) override {
      return std::make_unique<OrientationMeasurements>();
    }
  };
  LogCapture log;
  StillOrientation sensor;
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  EXPECT_RAISES(sensor.save(dir.file("none")), "save Unimplemented for MotionSensor!");
}

TEST(CallbackSensorsDeathTest, NullHostFunctionIsReported) {
  // A missing function is reported when the sensor is created, not at the first fetch. The user
  // data is null too, but the message names the function.
  EXPECT_DEATH((printToStderr(), stelmar_gyro_sensor_new(nullptr, stelmar_time_span{1}, nullptr)),
               "stelmar_gyro_sensor_new: function is NULL");
  EXPECT_DEATH((printToStderr(), stelmar_accelerometer_new(nullptr, stelmar_time_span{1}, nullptr)),
               "stelmar_accelerometer_new: function is NULL");
}

}  // namespace
}  // namespace stelmar
