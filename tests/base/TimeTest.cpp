/*
 * Checks calendar and duration arithmetic, in which an instant is an unsigned count of 100 ns
 * ticks from 1 January of year 1 and a span is a signed count of the same ticks. Tests typically
 * build values from a table of cases and compare ticks, fields or text with results worked out
 * beforehand. Out-of-range input has different outcomes that callers depend on: the calendar
 * constructors raise, conversions from floating point saturate, and integer arithmetic wraps
 * around. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/TimeSpan.h"
#include "Raises.h"

namespace stelmar {
namespace {

// Tick 0 is midnight on 0001-01-01, and one day adds 864000000000 ticks (86400 s of 10000000
// ticks). The last two rows are exactly one day apart, which shows that 29 February 2000 is
// followed directly by 1 March.
TEST(DateTime, CalendarDatesToTicks) {
  struct Case {
    int32_t year, month, day;
    uint64_t ticks;
  };
  const Case cases[] = {
      {1, 1, 1, 0},
      {1, 1, 2, 864000000000ULL},
      {1970, 1, 1, 621355968000000000ULL},
      {2000, 1, 1, 630822816000000000ULL},
      {2000, 2, 29, 630873792000000000ULL},
      {2000, 3, 1, 630874656000000000ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTime(c.year, c.month, c.day).ticks(), c.ticks) << c.year << "-" << c.month << "-" << c.day;
  }
  // Dividing by the ticks of a day gives whole days since year 1: 621355968000000000 /
  // 864000000000 = 719162.
  EXPECT_EQ(DateTime(1970, 1, 1).ticks() / TimeUnits::kTicksPerDay, 719162u);
}

// Each form of construction has its own message, so the text tells a caller which argument group
// was rejected. The seven-argument form uses one message for a bad date (30 February) and a bad
// time (second 60) alike. The last two rows are accepted limits: a real leap day and the latest
// millisecond of a day.
TEST(DateTime, ConstructorsRaiseTheirMessages) {
  const std::string date = "invalid input specified for constructor(year,month,day)";
  const std::string time = "invalid input specified for constructor(hour,minute,second)";
  const std::string both = "invalid input specified for constructor(year,month,day,hour,minute,second,ms)";
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  const Case cases[] = {
      {[] { DateTime(1900, 2, 29); }, date},
      {[] { DateTime(2016, 13, 1); }, date},
      {[] { DateTime(0, 1, 1); }, date},
      {[] { DateTime(2016, 4, 31); }, date},
      {[] { DateTime(2016, 1, 0); }, date},
      {[] { DateTime::timeOfDay(0, 60, 0, 0); }, time},
      {[] { DateTime::timeOfDay(24, 0, 0, 0); }, time},
      {[] { DateTime::timeOfDay(0, 0, 0, 1000); }, time},
      {[] { DateTime::timeOfDay(0, 0, -1, 0); }, time},
      {[] { DateTime(2016, 2, 30, 0, 0, 0, 0); }, both},
      {[] { DateTime(2016, 2, 1, 0, 0, 60, 0); }, both},
      {[] { DateTime(2000, 2, 29); }, ""},
      {[] { DateTime::timeOfDay(23, 59, 59, 999); }, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedMessage(c.action), c.message);
  }
}

TEST(DateTime, CalendarRules) {
  struct Case {
    int32_t year;
    bool leap;
  };
  // Centuries are leap years only when 400 divides them: 1900 and 2100 are not, 2000 and 2400 are.
  for (const Case& c : {Case{1900, false}, Case{2000, true}, Case{2016, true}, Case{2017, false}, Case{2100, false},
                        Case{2400, true}}) {
    EXPECT_EQ(DateTime::isLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DateTime::daysInYear(c.year), c.leap ? 366 : 365);
  }
  // Lengths for a common year; months count from 1, hence the index month - 1. February of a leap
  // year is checked separately below.
  const int32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int32_t month = 1; month <= 12; ++month) {
    EXPECT_EQ(DateTime::daysInMonth(2017, month), lengths[month - 1]) << month;
  }
  EXPECT_EQ(DateTime::daysInMonth(2016, 2), 29);
  EXPECT_EQ(DateTime::ticksOfMonth(2016, 2), 29 * TimeUnits::kTicksPerDay);
  EXPECT_EQ(DateTime::ticksOfYear(2016), 366 * TimeUnits::kTicksPerDay);
}

// The dates sit where splitting a day count into years goes wrong most easily. 31 December 2000
// and 2400 are the last days of 400-year cycles counted from year 1, and 31 December 2016 ends a
// four-year group; each is day 366, which plain division by 365 would push into the next year.
TEST(DateTime, BreakdownInvertsConstruction) {
  const DateTimeFields cases[] = {
      {1, 1, 1, 0, 0, 0, 0},           {1900, 12, 31, 23, 59, 59, 999}, {2000, 2, 29, 12, 0, 0, 5},
      {2000, 12, 31, 1, 2, 3, 4},      {2016, 12, 31, 0, 0, 0, 0},      {2017, 3, 5, 7, 8, 9, 45},
      {2400, 12, 31, 23, 59, 59, 999}, {1600, 1, 1, 0, 0, 0, 0},
  };
  for (const DateTimeFields& f : cases) {
    const DateTime instant(f.year(), f.month(), f.day(), f.hour(), f.minute(), f.second(), f.millisecond());
    EXPECT_EQ(instant.breakdown(), f) << DateTime::format(instant);
  }
  // One millisecond carries through every field at once, from 1900-12-31 23:59:59.999 to midnight
  // on 1901-01-01.
  const DateTime rolled = DateTime(1900, 12, 31, 23, 59, 59, 999) + TimeSpan::oneMillisecond();
  EXPECT_EQ(rolled.breakdown(), DateTimeFields(1901, 1, 1, 0, 0, 0, 0));

  // Every day across a few 400-year cycle boundaries breaks down to the next date.
  DateTime day(1999, 12, 25);
  DateTimeFields previous = day.breakdown();
  // 800 steps lead from 1999-12-25 to 2002-03-04, passing 29 February 2000 and the turn from 2000
  // to 2001.
  for (int i = 0; i < 800; ++i) {
    day = day + TimeSpan::oneDay();
    const DateTimeFields next = day.breakdown();
    const bool sameMonth = next.month() == previous.month() && next.year() == previous.year();
    if (sameMonth) {
      EXPECT_EQ(next.day(), previous.day() + 1);
    } else {
      // On a change of month the day left behind must have been that month's last, so a rollover
      // that comes too early or too late fails here.
      EXPECT_EQ(next.day(), 1);
      EXPECT_EQ(previous.day(), DateTime::daysInMonth(previous.year(), previous.month()));
    }
    previous = next;
  }
}

TEST(DateTime, FormatTokens) {
  const DateTime instant(2017, 3, 5, 7, 8, 9, 45);
  struct Case {
    const char* pattern;
    const char* text;
  };
  // Repeated letters select other forms of a field: %y is the full year but %yy its last two
  // digits, and %zzz pads to three digits where %z does not. Longer tokens must be matched first:
  // "%zzz%z" gives 045 and then 45, while reading %z first would leave stray letters. Text without
  // tokens passes through unchanged.
  const Case cases[] = {
      {DateTime::kDefaultFormat, "2017-03-05 07:08:09::045"},
      {"%yy/%y", "17/2017"},
      {"%M.%d", "3.5"},
      {"%h:%m:%s.%z", "7:8:9.45"},
      {"%zzz%z", "04545"},
      {"no tokens", "no tokens"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTime::format(instant, c.pattern), c.text) << c.pattern;
  }
  EXPECT_EQ(DateTime::format(DateTime(5, 1, 1)), "0005-01-01 00:00:00::000");
}

TEST(DateTime, ArithmeticAndComparisons) {
  const DateTime a = DateTime::fromTicks(100);
  const DateTime b = DateTime::fromTicks(40);
  EXPECT_EQ(DateTime::difference(a, b).ticks(), 60);
  // The difference of two unsigned counts is signed, so an earlier first operand gives -60 rather
  // than a huge number.
  EXPECT_EQ(DateTime::difference(b, a).ticks(), -60);
  // Going below tick 0 wraps modulo 2^64: 40 - 50 = -10 becomes 2^64 - 10, which is the maximum
  // minus 9.
  EXPECT_EQ(DateTime::subtract(b, TimeSpan::fromTicks(50)).ticks(), std::numeric_limits<uint64_t>::max() - 9);
  EXPECT_EQ(DateTime::add(a, TimeSpan::fromTicks(-30)).ticks(), 70u);
  EXPECT_TRUE(DateTime::greaterThan(a, b));
  EXPECT_TRUE(DateTime::lessOrEqual(b, b));
  EXPECT_EQ(DateTime::compare(a, b), Comparison::Greater);
  EXPECT_EQ(DateTime::compare(b, a), Comparison::Less);
  EXPECT_EQ(DateTime::compare(a, a), Comparison::Equal);
  // The unsigned count orders instants beyond the signed range after the others.
  EXPECT_TRUE(DateTime::lessThan(a, DateTime::fromTicks(1ULL << 63)));
}

TEST(DateTime, NanosecondsAndNow) {
  // A tick is 100 ns and the remainder is dropped, so 199 ns becomes 1 tick and converts back to
  // 100 ns.
  EXPECT_EQ(DateTime::fromNanoseconds(199).ticks(), 1u);
  EXPECT_EQ(DateTime::fromNanoseconds(199).toNanoseconds(), 100u);
  const DateTime now = DateTime::now();
  // Needs a machine whose clock is set to 2024 or later; the next check also needs it not to be
  // set back between the two readings.
  EXPECT_GE(now.breakdown().year(), 2024);
  EXPECT_GE(DateTime::difference(DateTime::now(), now).ticks(), 0);
}

TEST(TimeSpan, FromUnitsTruncatesTowardZero) {
  struct Case {
    TimeSpan span;
    int64_t ticks;
  };
  // Fractions of a tick are cut toward zero on both sides: -0.15 us is -1.5 ticks and gives -1,
  // where rounding down would give -2. In timeOfDay(1, 2, 3, 4), 3723 s make 37230000000 ticks and
  // 4 ms add 40000.
  const Case cases[] = {
      {TimeSpan::fromMilliseconds(28.0), 280000},
      {TimeSpan::fromMilliseconds(-1.5), -15000},
      {TimeSpan::fromMicroseconds(0.05), 0},
      {TimeSpan::fromMicroseconds(-0.15), -1},
      {TimeSpan::fromSeconds(1.0 / 30.0), 333333},
      {TimeSpan::fromMinutes(1.0), TimeUnits::kTicksPerMinute},
      {TimeSpan::fromHours(2.0), 2 * TimeUnits::kTicksPerHour},
      {TimeSpan::fromDays(0.5), 12 * TimeUnits::kTicksPerHour},
      {TimeSpan::fromWeeks(1.0), TimeUnits::kTicksPerWeek},
      {TimeSpan::timeOfDay(1, 2, 3, 4), 37230040000},
      {TimeSpan::fromNanoseconds(-199), -1},
      {TimeSpan::fromNanoseconds(199), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.span.ticks(), c.ticks);
  }
}

TEST(TimeSpan, ConversionsSaturateInsteadOfWrapping) {
  // The "no limit" value must stay the largest one in nanoseconds, or an unbounded wait
  // downstream ends at once.
  EXPECT_EQ(TimeSpan::maximum().toNanoseconds(), std::numeric_limits<int64_t>::max());
  // One tick is 100 ns, so either extreme times 100 leaves the 64-bit range and is held at the
  // limit of its own sign.
  EXPECT_EQ(TimeSpan::minimum().toNanoseconds(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TimeSpan::fromTicks(-3).toNanoseconds(), -300);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    TimeSpan span;
    int64_t ticks;
  };
  // Infinities and values too large for 64 bits stop at the nearest limit, and NaN, which has no
  // nearest limit, becomes 0.
  const Case cases[] = {
      {TimeSpan::fromSeconds(inf), std::numeric_limits<int64_t>::max()},
      {TimeSpan::fromSeconds(-inf), std::numeric_limits<int64_t>::min()},
      {TimeSpan::fromSeconds(1e300), std::numeric_limits<int64_t>::max()},
      {TimeSpan::fromSeconds(std::nan("")), 0},
      {TimeSpan::scale(TimeSpan::maximum(), 2.0), std::numeric_limits<int64_t>::max()},
      {TimeSpan::addSeconds(TimeSpan::fromTicks(5), 1.0), TimeUnits::kTicksPerSecond + 5},
      {TimeSpan::subtractSeconds(TimeSpan::fromTicks(5), 1.0), 5 - TimeUnits::kTicksPerSecond},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.span.ticks(), c.ticks);
  }
}

TEST(TimeSpan, IntegerArithmetic) {
  const TimeSpan span = TimeSpan::fromTicks(-15001);
  // Whole milliseconds are cut toward zero as well: -15001 / 10000 gives -1, not -2.
  EXPECT_EQ(span.totalMilliseconds(), -1);
  EXPECT_EQ(TimeSpan::fromTicks(15001).totalMilliseconds(), 1);
  EXPECT_EQ(TimeSpan::divide(TimeSpan::fromTicks(-7), 2).ticks(), -3);
  EXPECT_EQ(TimeSpan::multiply(TimeSpan::fromTicks(3), 4).ticks(), TimeSpan::premultiply(4, TimeSpan::fromTicks(3)).ticks());
  // The positive counterpart of the minimum does not fit in 64 bits, so dividing by -1 and
  // negating both give the minimum again. A plain signed division would overflow here.
  EXPECT_EQ(TimeSpan::divide(TimeSpan::minimum(), -1), TimeSpan::minimum());
  EXPECT_EQ(TimeSpan::add(TimeSpan::maximum(), TimeSpan::fromTicks(1)), TimeSpan::minimum());
  EXPECT_EQ(TimeSpan::minimum().negate(), TimeSpan::minimum());
  EXPECT_THROW(TimeSpan::divide(span, 0), Exception);
  // The unchecked time of day wraps like the other arithmetic (UBSan: no signed overflow).
  EXPECT_EQ(TimeSpan::timeOfDay(INT32_MAX, 0, 0, 0).ticks(),
            static_cast<int64_t>(uint64_t{INT32_MAX} * 3600u * uint64_t{TimeUnits::kTicksPerSecond}));
  // Unlike the time of day of an instant, a span accepts negative parts.
  EXPECT_EQ(TimeSpan::timeOfDay(-1, 0, 0, 0), -TimeSpan::oneHour());
  EXPECT_EQ(TimeSpan::addToTicks(10, TimeSpan::fromTicks(5)).ticks(), 15);
  EXPECT_EQ(TimeSpan::subtractFromTicks(10, TimeSpan::fromTicks(5)).ticks(), 5);
  // The lower end belongs to the interval.
  EXPECT_TRUE(TimeSpan::isBetween(TimeSpan::fromTicks(5), TimeSpan::fromTicks(5), TimeSpan::fromTicks(6)));
  EXPECT_FALSE(TimeSpan::isBetween(TimeSpan::fromTicks(7), TimeSpan::fromTicks(5), TimeSpan::fromTicks(6)));
  EXPECT_EQ(TimeSpan::compare(TimeSpan::fromTicks(-1), TimeSpan::zero()), Comparison::Less);
}

TEST(TimeSpan, ToStringTokens) {
  const TimeSpan nineDays = TimeSpan::fromDays(9) + TimeSpan::fromHours(3) + TimeSpan::fromMilliseconds(250);
  struct Case {
    TimeSpan span;
    const char* pattern;
    const char* text;
  };
  // Lowercase tokens give what is left after the larger units, uppercase ones the whole span in
  // that unit: 9 days and 3 hours are 1 week and 2 days, but also 219 hours or 13140 minutes. A
  // negative span is written as its magnitude inside "-( )", so -90 s reads -(1:30). The minimum
  // checks that this works even though its magnitude exceeds the signed maximum.
  const Case cases[] = {
      {nineDays, TimeSpan::kDefaultFormat, "1 weeks, 2 days, 3 hours, 0 minutes, 0 seconds, 250 milliseconds"},
      {nineDays, "%D|%H|%M|%S|%Z", "9|219|13140|788400|788400250"},
      {TimeSpan::fromSeconds(-90), "%m:%s", "-(1:30)"},
      {TimeSpan::zero(), "%w%d%h%m%s%z", "000000"},
      {TimeSpan::minimum(), "%S", "-(922337203685)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeSpan::toString(c.span, c.pattern), c.text) << c.pattern;
  }
}

}  // namespace
}  // namespace stelmar
