/*
 * Checks the gyro and acceleration records and the sets that collect them. A record judges its own
 * values and timestamp, and a set builds its validity on that of its records. When validation
 * fails, the set's text dump goes to the log, so the exact dump format is checked too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "sensors/Measurements.h"

namespace stelmar {
namespace {

AngularVelocityMeasurement gyro(float x, float y, float z, uint64_t ticks) {
  return AngularVelocityMeasurement::create({x, y, z}, DateTime::fromTicks(ticks));
}

// Each component has to stay strictly within 100 either way, so 99.99 passes and 100 does not, and
// tick 0 counts as no timestamp. NaN compares false with any limit: a check for being inside the
// range refuses it, one for being outside would let it through.
TEST(Measurements, RecordValidityLimits) {
  struct Case {
    float x, y, z;
    uint64_t ticks;
    bool valid;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {99.99f, 0.0f, 0.0f, 1, true},    {100.0f, 0.0f, 0.0f, 1, false}, {0.0f, -100.0f, 0.0f, 1, false},
      {0.0f, 0.0f, -99.99f, 1, true},   {0.0f, 0.0f, 0.0f, 0, false},   {nan, 0.0f, 0.0f, 1, false},
      {0.0f, 0.0f, 100.5f, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gyro(c.x, c.y, c.z, c.ticks).isValid(), c.valid) << c.x << " " << c.y << " " << c.z << " " << c.ticks;
    EXPECT_EQ(AccelerationMeasurement::create({c.x, c.y, c.z}, DateTime::fromTicks(c.ticks)).isValid(), c.valid);
  }
}

// An empty set is not valid, and one bad record spoils a set that was valid before.
TEST(Measurements, SetValidityNeedsRecordsAllValid) {
  AngularVelocityMeasurements set;
  EXPECT_FALSE(set.isValid());
  EXPECT_EQ(set.dump(), "Sample count: 0");
  set.add(gyro(1.0f, 2.0f, 3.0f, 10));
  EXPECT_TRUE(set.isValid());
  EXPECT_TRUE(set.validate());
  set.add(gyro(0.0f, 0.0f, 0.0f, 0));
  EXPECT_FALSE(set.isValid());
}

TEST(Measurements, DumpAndValidateMessage) {
  LogCapture log;
  AccelerationMeasurements set;
  // The 200 makes the record invalid, so validate has something to log; the timestamp needs more
  // than 32 bits.
  set.add(AccelerationMeasurement::create({0.5f, -1.25f, 200.0f}, DateTime::fromTicks(12345678901234ULL)));
  const std::string dump = set.dump();
  EXPECT_EQ(dump, "Sample count: 1\nTimestamp: 12345678901234, acceleration: (0.500000, -1.250000, 200.000000)");
  EXPECT_FALSE(set.validate());
  EXPECT_TRUE(log.contains("Invalid set of acceleration measurements:\n" + dump));

  AngularVelocityMeasurements gyroSet;
  gyroSet.add(gyro(1.0f, 2.0f, 3.0f, 7));
  EXPECT_EQ(gyroSet.dump(), "Sample count: 1\nTimestamp: 7, angular velocity: (1.000000, 2.000000, 3.000000)");
}

// Changing record after add leaves the stored x at 1, and tick 30 stays ahead of tick 10 because
// sets do not sort.
TEST(Measurements, SetsKeepInsertionOrderAndCopies) {
  AngularVelocityMeasurements set;
  AngularVelocityMeasurement record = gyro(1.0f, 0.0f, 0.0f, 30);
  set.add(record);
  record.x = 5.0f;
  set.add(gyro(2.0f, 0.0f, 0.0f, 10));
  ASSERT_EQ(set.count(), 2u);
  EXPECT_EQ(set.samples()[0].x, 1.0f);
  EXPECT_EQ(set.samples()[0].timestamp().ticks(), 30u);
  EXPECT_EQ(set.samples()[1].timestamp().ticks(), 10u);
  EXPECT_EQ(set.samples()[1].vector().x, 2.0f);
}

}  // namespace
}  // namespace stelmar
