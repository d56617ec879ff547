/*
 * Checks how lens position records become positions: interpolating between a pair of records,
 * shifting and transforming a fetched set, and choosing the window to fetch. The lookup itself is
 * tested through positionIn on sets filled by hand. The other tests go through a sensor that
 * answers from a fixed list and remembers the last window it was asked for, so they can check the
 * request as well as the result. Times are given in milliseconds from a common base instant.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "sensors/SensorKinds.h"

namespace stelmar {
namespace {

constexpr int64_t kMs = TimeUnits::kTicksPerMillisecond;
constexpr uint64_t kBase = 1000 * kMs;

// Answers the records inside the requested window (sensor clock) and remembers it.
class FixedLensSensor final : public LensPositionSensor {
 public:
  explicit FixedLensSensor(std::vector<LensPositionMeasurement> records, TimeSpan interval = TimeSpan::fromTicks(kMs))
      : LensPositionSensor(interval, TimeSpan::zero()), records_(std::move(records)) {}
  // Both ends of the window count: in the offset test the record at 10 ms lies exactly on the
  // start and is still returned.
  std::unique_ptr<LensPositionMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override {
    lastFrom = from;
    lastLength = length;
    auto set = std::make_unique<LensPositionMeasurements>();
    for (const auto& r : records_) {
      if (r.timestamp() >= from && r.timestamp() <= from + length) set->add(r);
    }
    return set;
  }
  DateTime lastFrom;
  TimeSpan lastLength;

 private:
  std::vector<LensPositionMeasurement> records_;
};

LensPositionMeasurement at(int64_t ms, FloatVector3D v) {
  return LensPositionMeasurement::create(v, DateTime::fromTicks(kBase + static_cast<uint64_t>(ms * kMs)));
}

// A negative ms becomes a huge unsigned number, and the addition wraps back to an instant before
// kBase: -1 gives kBase - kMs.
DateTime instant(int64_t ms) { return DateTime::fromTicks(kBase + static_cast<uint64_t>(ms * kMs)); }

void fillThree(LensPositionMeasurements& set) {
  set.add(at(0, {0.0f, 0.0f, 0.0f}));
  set.add(at(10, {2.0f, 4.0f, 0.0f}));
  set.add(at(20, {4.0f, 0.0f, 8.0f}));
}

// 15 ms is halfway between the records at 10 and 20: x = (2 + 4) / 2, y = (4 + 0) / 2, z = (0 + 8)
// / 2. 10 ms belongs to both pairs, and either one gives the record's own value.
TEST(LensPositionSampling, InterpolatesInTheFirstCoveringPair) {
  LensPositionMeasurements set;
  fillThree(set);
  bool found = false;
  FloatVector3D p = LensPositionSensor::positionIn(set, instant(15), &found);
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, 4.0f);
  p = LensPositionSensor::positionIn(set, instant(10), &found);
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
}

// A position needs a pair of records around the instant, so a single record is not enough even at
// its own time. found starts as true to show that it is cleared, and a new capture per case keeps
// an earlier message from satisfying a later check.
TEST(LensPositionSampling, UncoveredInstantsGiveZeroAndAMessage) {
  LensPositionMeasurements set;
  fillThree(set);
  LensPositionMeasurements single;
  single.add(at(0, {1.0f, 1.0f, 1.0f}));
  const LensPositionMeasurements empty;
  struct Case {
    const LensPositionMeasurements* set;
    int64_t ms;
  };
  for (const Case& c : {Case{&set, -1}, Case{&set, 21}, Case{&single, 0}, Case{&empty, 0}}) {
    LogCapture log;
    bool found = true;
    const FloatVector3D p = LensPositionSensor::positionIn(*c.set, instant(c.ms), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_TRUE(log.contains("No lens position found at " + std::to_string(instant(c.ms).ticks()) + "!"));
  }
}

// The pair spans no time, so an interpolation weight would be 0 / 0; the first record's values are
// expected instead.
TEST(LensPositionSampling, RecordsAtOneInstantGiveTheFirstWithoutNaN) {
  LensPositionMeasurements set;
  set.add(at(5, {1.0f, 2.0f, 3.0f}));
  set.add(at(5, {7.0f, 7.0f, 7.0f}));
  bool found = false;
  const FloatVector3D p = LensPositionSensor::positionIn(set, instant(5), &found);
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
}

// The offset is added to the request and taken off the records: 8 ms is asked of the sensor as 10,
// and the record at 10 comes back as 8. The transform gives x = 1 * 2 + 10 = 12.
TEST(LensPositionSampling, FetchTransformedAppliesOffsetAndAffineTransform) {
  FixedLensSensor sensor({at(10, {1.0f, 2.0f, 3.0f})});
  sensor.setTimeOffset(TimeSpan::fromTicks(2 * kMs));
  // Scale x by 2, then translate by (10, 20, 30); no perspective division.
  FloatTransform3D m = FloatTransform3D::createScaling(2.0f, 1.0f, 1.0f);
  m.m = 10.0f;
  m.n = 20.0f;
  m.o = 30.0f;
  // Gives x a share in w: dividing by w = 1 * 5 + 1 = 6 would turn the expected 12 into 2.
  m.d = 5.0f;
  sensor.setLensPositionTransform(m);
  const auto set = sensor.fetchTransformed(instant(8), TimeSpan::fromTicks(kMs));
  EXPECT_EQ(sensor.lastFrom, instant(10));
  ASSERT_EQ(set->count(), 1u);
  const auto& r = set->samples()[0];
  EXPECT_EQ(r.timestamp(), instant(8));
  EXPECT_FLOAT_EQ(r.x, 12.0f);
  EXPECT_FLOAT_EQ(r.y, 22.0f);
  EXPECT_FLOAT_EQ(r.z, 33.0f);
}

// The window reaches 2 ms to either side of 1.5 ms, so the records around the instant are there to
// interpolate between.
TEST(LensPositionSampling, PositionAtReadsAMarginAroundTheInstant) {
  FixedLensSensor sensor({at(0, {0.0f, 0.0f, 0.0f}), at(1, {1.0f, 0.0f, 0.0f}), at(2, {2.0f, 0.0f, 0.0f})});
  const FloatVector3D p = sensor.positionAt(instant(1) + TimeSpan::fromTicks(kMs / 2));
  EXPECT_FLOAT_EQ(p.x, 1.5f);
  EXPECT_EQ(sensor.lastFrom, instant(1) + TimeSpan::fromTicks(kMs / 2) - TimeSpan::fromTicks(2 * kMs));
  EXPECT_EQ(sensor.lastLength, TimeSpan::fromTicks(4 * kMs));
}

// Ticks are unsigned, so taking the 2 ms margin off tick 1 would wrap to a start far in the
// future. The window starts at 0 instead, and tick 1 of 4 gives a quarter of 4.
TEST(LensPositionSampling, PositionAtNearTickZeroDoesNotWrapTheWindow) {
  FixedLensSensor sensor({LensPositionMeasurement::create({0.0f, 0.0f, 0.0f}, DateTime::fromTicks(0)),
                          LensPositionMeasurement::create({4.0f, 0.0f, 0.0f}, DateTime::fromTicks(4))});
  const FloatVector3D p = sensor.positionAt(DateTime::fromTicks(1));
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_EQ(sensor.lastFrom, DateTime::fromTicks(0));
}

TEST(LensPositionSampling, SamplePositionsRepeatsTheLastFoundAcrossAGap) {
  // Samples every 1 ms up to 2 ms, then none until 10 ms.
  FixedLensSensor sensor({at(0, {0.0f, 0.0f, 0.0f}), at(1, {1.0f, 0.0f, 0.0f}), at(2, {2.0f, 0.0f, 0.0f}),
                          at(10, {10.0f, 0.0f, 0.0f}), at(11, {11.0f, 0.0f, 0.0f})});
  LogCapture log;
  const std::vector<FloatVector3D> p = sensor.samplePositions(instant(0), instant(10), 6);
  ASSERT_EQ(p.size(), 6u);
  // Instants 0, 2, 4, 6, 8, 10 ms: 4 to 8 lie in the gap between 2 and 10, which the
  // records 2 and 10 cover as a pair, so they interpolate.
  const float expected[] = {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p[i].x, expected[i]) << i;

  // With the far side missing, the gap repeats the last found position.
  FixedLensSensor open({at(0, {0.0f, 0.0f, 0.0f}), at(1, {1.0f, 0.0f, 0.0f}), at(2, {2.0f, 0.0f, 0.0f})});
  const std::vector<FloatVector3D> q = open.samplePositions(instant(0), instant(10), 6);
  const float repeated[] = {0.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(q[i].x, repeated[i]) << i;
  // The span of 0 to 10 ms is widened by 4 ms on either side: -4 to 14, which is 18 ms long.
  EXPECT_EQ(open.lastFrom, instant(-4));
  EXPECT_EQ(open.lastLength, TimeSpan::fromTicks(18 * kMs));
}

// The instants are 0, 2, 4 and 6 ms. The first three have no earlier position to repeat and stay
// zero; 6 ms falls on a record.
TEST(LensPositionSampling, SamplePositionsBeforeAnySampleStartsAtZero) {
  FixedLensSensor sensor({at(5, {5.0f, 0.0f, 0.0f}), at(6, {6.0f, 0.0f, 0.0f})});
  LogCapture log;
  const std::vector<FloatVector3D> p = sensor.samplePositions(instant(0), instant(6), 4);
  const float expected[] = {0.0f, 0.0f, 0.0f, 6.0f};
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p[i].x, expected[i]) << i;
}

// The instants lie the span divided by count - 1 apart, and a count of 1 makes that divisor zero.
TEST(LensPositionSampling, SamplePositionsNeedsTwoInstants) {
  FixedLensSensor sensor({});
  EXPECT_ANY_THROW(sensor.samplePositions(instant(0), instant(1), 1));
}

}  // namespace
}  // namespace stelmar
