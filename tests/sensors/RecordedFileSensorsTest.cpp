/*
 * Exercises sensors that replay measurements from text files, found by a shared path prefix plus a
 * suffix for the kind of data. Tests write such files into a temporary directory, open a sensor on
 * the prefix and compare what a time window returns; some call the loader or the window selection
 * directly. A round trip records with a live gyro, saves its log and replays it, so writer and
 * reader must agree on the format. The last test makes the log writer fail on a full device and
 * checks the report and the state left behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempDir.h"
#include "sensors/CallbackSensors.h"
#include "sensors/RecordedFileSensors.h"

namespace stelmar {
namespace {

// gtest builds a new fixture for each test, so the fixed prefix "take" doesn't carry files from
// one test to the next.
class RecordedFileSensors : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string prefix() const { return dir_.file("take"); }
  // Binary mode keeps "\r\n" exactly as given. The stream is a temporary that closes at the end of
  // the statement, so the file is complete before a sensor opens it.
  void write(const std::string& suffix, const std::string& text) const {
    std::ofstream(prefix() + suffix, std::ios::binary) << text;
  }
  TempDir dir_;
};

std::vector<uint64_t> ticksOf(const std::vector<AngularVelocityMeasurement>& records) {
  std::vector<uint64_t> ticks;
  for (const auto& r : records) ticks.push_back(r.timestamp().ticks());
  return ticks;
}

// Takes the measurement sets, which keep their records in samples(); a plain vector from the
// loader prefers the non-template overload above.
template <typename Set>
std::vector<uint64_t> ticksOf(const Set& set) {
  std::vector<uint64_t> ticks;
  for (const auto& r : set.samples()) ticks.push_back(r.timestamp().ticks());
  return ticks;
}

TEST_F(RecordedFileSensors, LoadingStopsAtAShortLineAndSkipsMalformedOnes) {
  write(".angularVelocityData",
        "10 1.5 2.5 3.5 extra\r\n"
        "20 x 0 0\n"
        "30 0.25 -1 4\n"
        "40 1 2\n"
        "50 1 2 3\n");
  LogCapture log;
  const auto records = loadRecordedSamples<AngularVelocityMeasurement>(prefix() + ".angularVelocityData");
  EXPECT_EQ(ticksOf(records), (std::vector<uint64_t>{10, 30}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].x, 1.5f);
  EXPECT_EQ(records[0].y, 2.5f);
  EXPECT_EQ(records[0].z, 3.5f);
  EXPECT_EQ(records[1].y, -1.0f);
  EXPECT_TRUE(log.contains(prefix() + ".angularVelocityData: skipping malformed line 2"));
}

TEST_F(RecordedFileSensors, LongLinesAndPathsWithPercentSignsLoad) {
  // The path ends up in a log message. Used there as a printf format, "%s" would read an argument
  // that doesn't exist.
  const std::string odd = dir_.file("100%s");
  // With its padding the line passes 100,000 characters, so a reader with a smaller fixed buffer
  // would cut it into pieces.
  std::string line = "7 1 2 3";
  line += std::string(100000, ' ');  // many empty further fields, all ignored
  std::ofstream(odd + ".accelerationData") << line << "\n";
  LogCapture log;
  const auto sensor = AccelerometerFileSensor::open(odd, TimeSpan::fromTicks(1), TimeSpan::zero());
  ASSERT_NE(sensor, nullptr);
  EXPECT_TRUE(log.contains("Using acceleration data: " + odd + ".accelerationData"));
  const auto set = sensor->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(100));
  EXPECT_EQ(ticksOf(*set), (std::vector<uint64_t>{7}));
}

// The window gets one further record on each side where there is one, which gives a reader
// something to interpolate from at both ends. From 22 to 27 nothing lies inside, so 20 and 30 are
// the answer; from 20 to 40 the three inside are joined by 10 and 50.
TEST_F(RecordedFileSensors, WindowsWidenByOneRecordOnEachSide) {
  std::vector<AngularVelocityMeasurement> records;
  for (uint64_t t : {10, 20, 30, 40, 50}) {
    records.push_back(AngularVelocityMeasurement::create({0, 0, 0}, DateTime::fromTicks(t)));
  }
  struct Case {
    uint64_t from;
    int64_t length;
    std::vector<uint64_t> expected;
  };
  const Case cases[] = {
      {22, 5, {20, 30}},                  // between two samples
      {20, 20, {10, 20, 30, 40, 50}},     // on samples: the neighbours outside join
      {0, 5, {10}},                       // before all: the first only
      {60, 5, {50}},                      // after all: the last only
      {0, 100, {10, 20, 30, 40, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticksOf(selectRecordedWindow(records, DateTime::fromTicks(c.from), TimeSpan::fromTicks(c.length))),
              c.expected)
        << c.from;
  }
  EXPECT_TRUE(selectRecordedWindow(std::vector<AngularVelocityMeasurement>{}, DateTime::fromTicks(0),
                                   TimeSpan::fromTicks(100))
                  .empty());
  // Out of time order, the widened bounds cross: nothing rather than a bad range.
  std::vector<AngularVelocityMeasurement> unordered;
  for (uint64_t t : {100, 5, 200, 1}) {
    unordered.push_back(AngularVelocityMeasurement::create({0, 0, 0}, DateTime::fromTicks(t)));
  }
  EXPECT_TRUE(selectRecordedWindow(unordered, DateTime::fromTicks(50), TimeSpan::fromTicks(10)).empty());
}

TEST_F(RecordedFileSensors, MissingAndEmptyFiles) {
  {
    LogCapture log;
    // A missing file gives no sensor and a logged path, whereas the empty files below open as
    // working sensors that deliver empty sets.
    EXPECT_EQ(GyroFileSensor::open(prefix(), TimeSpan::fromTicks(1), TimeSpan::zero(), FloatVector3D::zero()),
              nullptr);
    EXPECT_TRUE(log.contains("Cannot open path: " + prefix() + ".angularVelocityData"));
  }
  write(".lensPositionData", "");
  write(".orientationData", "");
  const auto lens = LensPositionFileSensor::open(prefix(), TimeSpan::fromTicks(1), TimeSpan::zero());
  ASSERT_NE(lens, nullptr);
  EXPECT_TRUE(lens->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(1000))->isEmpty());
  const auto orientation = OrientationFileSensor::open(prefix(), TimeSpan::fromTicks(1));
  ASSERT_NE(orientation, nullptr);
  EXPECT_TRUE(orientation->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(1000))->isEmpty());
  // A fetch that found nothing still counts.
  EXPECT_EQ(orientation->fetchCount(), 1);
  EXPECT_ANY_THROW(orientation->save(prefix()));
}

// A callback gyroscope logs what it delivers; its saved file replays the same samples.
TEST_F(RecordedFileSensors, GyroRoundTripThroughSave) {
  auto host = std::make_unique<AngularVelocityMeasurements>();
  // These values have short exact decimal forms, so they survive the way through text and can be
  // compared for equality.
  const float values[][3] = {{0.5f, -0.25f, 1.0f}, {0.125f, 2.0f, -3.0f}, {1.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 3; ++i) {
    host->add(AngularVelocityMeasurement::create({values[i][0], values[i][1], values[i][2]},
                                                 DateTime::fromTicks(1000 + 100 * static_cast<uint64_t>(i))));
  }
  GyroSensor live(
      [&host](DateTime, TimeSpan) {
        // Hands out a fresh copy, so host keeps its samples whatever becomes of the delivered set.
        auto copy = new AngularVelocityMeasurements();
        copy->samples() = host->samples();
        return copy;
      },
      TimeSpan::fromTicks(100));
  // Must precede the fetch: save writes what was logged, and samples delivered earlier would be
  // absent from the file.
  live.setLogging(true);
  live.fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(5000));
  live.save(prefix());

  const FloatVector3D bias{0.5f, 0.0f, 0.0f};
  const auto replay = GyroFileSensor::open(prefix(), TimeSpan::fromTicks(100), TimeSpan::fromTicks(10), bias);
  ASSERT_NE(replay, nullptr);
  // The window is read in the file's clock (frame time + 10), widened by one record on
  // each side, and answered in frame time.
  const auto set = replay->fetchMeasurements(DateTime::fromTicks(1080), TimeSpan::fromTicks(20));
  // The file holds 1000, 1100 and 1200. Frame times 1080 to 1100 become 1090 to 1110, which
  // contains 1100; its neighbours join, and taking off the offset of 10 gives 990, 1090 and 1190.
  EXPECT_EQ(ticksOf(*set), (std::vector<uint64_t>{990, 1090, 1190}));
  ASSERT_EQ(set->count(), 3u);
  // fetchMeasurements delivers the values as recorded: x is still 0.125 although the bias has 0.5
  // in x.
  EXPECT_EQ(set->samples()[1].x, 0.125f);
  EXPECT_EQ(set->samples()[1].y, 2.0f);
  EXPECT_EQ(set->samples()[1].z, -3.0f);
  // 1200 becomes 1210 in the file's clock, past the last record, so that record alone comes back.
  const auto edge = replay->fetchMeasurements(DateTime::fromTicks(1200), TimeSpan::fromTicks(20));
  EXPECT_EQ(ticksOf(*edge), (std::vector<uint64_t>{1190}));
  // This path does take the bias off: 0.5 becomes 0 and 1.0 becomes 0.5.
  const auto corrected = replay->measurementsBetween(DateTime::fromTicks(0), TimeSpan::fromTicks(5000));
  ASSERT_EQ(corrected->count(), 3u);
  EXPECT_EQ(corrected->samples()[0].x, 0.0f);
  EXPECT_EQ(corrected->samples()[2].x, 0.5f);
}

TEST_F(RecordedFileSensors, OrientationAndLensReplay) {
  // After the ticks come w, x, y and z. The first quaternion is not of unit length and comes back
  // as written, so replay doesn't normalize.
  write(".orientationData", "100 1.000000 0.000000 0.500000 0.250000\n200 0.5 0.5 0.5 0.5\n");
  const auto orientation = OrientationFileSensor::open(prefix(), TimeSpan::fromTicks(100));
  ASSERT_NE(orientation, nullptr);
  // The window ends at 50, before the first record at 100, so widening adds just that one.
  const auto q = orientation->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(50));
  ASSERT_EQ(q->count(), 1u);
  EXPECT_EQ(q->samples()[0].orientation.w, 1.0f);
  EXPECT_EQ(q->samples()[0].orientation.y, 0.5f);
  EXPECT_EQ(q->samples()[0].orientation.z, 0.25f);

  write(".lensPositionData", "100 0 0 0\n200 10 20 0\n");
  const auto lens = LensPositionFileSensor::open(prefix(), TimeSpan::fromTicks(100), TimeSpan::fromTicks(50));
  ASSERT_NE(lens, nullptr);
  // Frame time 100 is sensor time 150: halfway between the two records, once.
  const FloatVector3D p = lens->positionAt(DateTime::fromTicks(100));
  EXPECT_FLOAT_EQ(p.x, 5.0f);
  EXPECT_FLOAT_EQ(p.y, 10.0f);
  // Saving under the same prefix replaces the recording with this sensor's own log, which is empty
  // here.
  lens->save(prefix());
  std::ifstream saved(prefix() + ".lensPositionData");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "");
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// Reaches the log writer with a path of the test's choosing: /dev/full opens, but every
// write that reaches it fails, either in the close (a short log still in the buffer) or
// in a write (a log larger than the buffer).
class WritableGyro : public GyroSensor {
 public:
  // The callback is a stub, since this test doesn't fetch; log lines are appended directly
  // instead.
  WritableGyro() : GyroSensor([](DateTime, TimeSpan) { return nullptr; }, TimeSpan::fromTicks(100)) {}
  void logLines(int count) {
    for (int i = 0; i < count; ++i) appendLogLine(sampleLogLine(DateTime::fromTicks(1 + i), FloatVector3D{}));
  }
  using GyroSensor::writeLog;
};

TEST(SensorLogWriter, AFailedWriteOrCloseAnswersFailureAndIsReported) {
  for (int lines : {1, 10000}) {
    SCOPED_TRACE(lines);
    WritableGyro gyro;
    gyro.logLines(lines);
    // A warning with the reason, and nothing louder: saving goes on.
    LogCapture log(4);
    // Linux's /dev/full answers a write with "no space left", which supplies the reason in the
    // message.
    EXPECT_FALSE(gyro.writeLog("/dev/full"));
    // Comparing the whole list also proves that a failure is reported once, not by both the write
    // and the close.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Couldn't write file: /dev/full: No space left on device"});
    // The log is emptied all the same, so the next save does not write these again.
    TempDir dir;
    EXPECT_TRUE(gyro.writeLog(dir.file("empty")));
    std::ifstream in(dir.file("empty"));
    EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
  }
}

}  // namespace
}  // namespace stelmar
