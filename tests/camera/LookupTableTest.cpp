#include "camera/LookupTable.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/Exception.h"

namespace stelmar {
namespace {

// Keys with the end points of the brightest measured table and uneven steps between.
LookupTable makeTable() { return LookupTable({20.2625f, 40.0f, 80.0f, 253.1493f}, {1.0f, 2.0f, 4.0f, 8.0f}); }

TEST(LookupTableTest, IndexClampsAtTheEndsAndExtendsTheSecondSegmentBackwards) {
  const LookupTable table = makeTable();
  EXPECT_EQ(table.minKey(), 20.2625f);
  EXPECT_EQ(table.maxKey(), 253.1493f);
  EXPECT_EQ(table.index(20.2625f), 0.0f);
  EXPECT_EQ(table.index(-5.0f), 0.0f);
  EXPECT_EQ(table.index(253.1493f), 3.0f);
  EXPECT_EQ(table.index(1000.0f), 3.0f);
  EXPECT_EQ(table.index(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_FLOAT_EQ(table.index(60.0f), 1.5f);
  EXPECT_FLOAT_EQ(table.index(80.0f), 2.0f);
  // Between the first two keys the position comes from the 40..80 segment: 1 - 10/40.
  EXPECT_FLOAT_EQ(table.index(30.0f), 0.75f);

  const LookupTable two({10.0f, 20.0f}, {0.0f, 1.0f});
  EXPECT_FLOAT_EQ(two.index(12.5f), 0.25f);
}

TEST(LookupTableTest, ValueInterpolatesAndRepeatsTheEndValues) {
  const LookupTable table = makeTable();
  EXPECT_FLOAT_EQ(table.value(1.25f), 2.5f);
  EXPECT_EQ(table.value(3.0f), 8.0f);
  EXPECT_EQ(table.value(3.5f), 8.0f);
  EXPECT_EQ(table.value(1e30f), 8.0f);
  EXPECT_EQ(table.value(std::numeric_limits<float>::infinity()), 8.0f);
  EXPECT_EQ(table.value(-0.5f), 1.0f);
  EXPECT_EQ(table.value(-1e30f), 1.0f);
  EXPECT_EQ(table.value(std::numeric_limits<float>::quiet_NaN()), 1.0f);

  EXPECT_EQ(table.value(table.index(10.0f)), 1.0f);
  EXPECT_EQ(table.value(table.index(253.1493f)), 8.0f);
  EXPECT_EQ(table.ratio(128.0f, 128.0f), 1.0f);
  EXPECT_FLOAT_EQ(table.ratio(40.0f, 80.0f), 2.0f);
}

TEST(LookupTableTest, RefusesTablesWithoutEntriesOrRisingKeys) {
  EXPECT_THROW(LookupTable({}, {1.0f}), Exception);
  EXPECT_THROW(LookupTable({1.0f}, {}), Exception);
  EXPECT_THROW(LookupTable({1.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 3.0f}), Exception);
  const LookupTable single({5.0f}, {3.0f});
  EXPECT_EQ(single.value(single.index(7.0f)), 3.0f);
}

}  // namespace
}  // namespace stelmar
