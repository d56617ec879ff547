/*
 * Checks the C interface's conversions between nanoseconds and 100 ns ticks, for points in time
 * and signed spans, at rounding edges and the 64-bit extremes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "stelmar.h"

TEST(TimeExports, NanosecondConversionsTruncateTowardZero) {
  EXPECT_EQ(stelmar_date_time_from_nanoseconds(199).ticks, 1u);
  EXPECT_EQ(stelmar_date_time_from_nanoseconds(99).ticks, 0u);
  EXPECT_EQ(stelmar_date_time_to_nanoseconds(stelmar_date_time{7}), 700u);
  // Only a negative input tells truncation from flooring, which would give -2 here.
  EXPECT_EQ(stelmar_time_span_from_nanoseconds(-199).ticks, -1);
  EXPECT_EQ(stelmar_time_span_from_nanoseconds(199).ticks, 1);
  EXPECT_EQ(stelmar_time_span_to_nanoseconds(stelmar_time_span{-3}), -300);
  // A host clock reading survives the round trip to the tick precision.
  const uint64_t boot = 123456789012345ULL;
  // The remainder of 45 ns is dropped, leaving 123456789012300.
  EXPECT_EQ(stelmar_date_time_to_nanoseconds(stelmar_date_time_from_nanoseconds(boot)), boot - boot % 100);
}

TEST(TimeExports, NoLimitStaysTheLargestSpan) {
  // Multiplying either extreme by 100 would overflow int64_t, so both must come back unchanged.
  EXPECT_EQ(stelmar_time_span_to_nanoseconds(stelmar_time_span{std::numeric_limits<int64_t>::max()}),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(stelmar_time_span_to_nanoseconds(stelmar_time_span{std::numeric_limits<int64_t>::min()}),
            std::numeric_limits<int64_t>::min());
}
