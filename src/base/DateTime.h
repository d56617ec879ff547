#pragma once

#include <cstdint>
#include <string>

#include "base/Atomic.h"
#include "base/TimeSpan.h"

namespace stelmar {

// The broken-down form of an instant.
class DateTimeFields {
 public:
  constexpr DateTimeFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second, int32_t millisecond)
      : year_(year), month_(month), day_(day), hour_(hour), minute_(minute), second_(second),
        millisecond_(millisecond) {}

  constexpr int32_t year() const { return year_; }
  constexpr int32_t month() const { return month_; }
  constexpr int32_t day() const { return day_; }
  constexpr int32_t hour() const { return hour_; }
  constexpr int32_t minute() const { return minute_; }
  constexpr int32_t second() const { return second_; }
  constexpr int32_t millisecond() const { return millisecond_; }
  constexpr bool operator==(const DateTimeFields&) const = default;

 private:
  int32_t year_, month_, day_, hour_, minute_, second_, millisecond_;
};

// An instant as an unsigned count of 100 ns ticks since 0001-01-01 00:00:00 of the
// proleptic Gregorian calendar. Plain value, one 64-bit word (also across the C
// interface). Tick arithmetic wraps modulo 2^64.
class DateTime {
 public:
  using Units = TimeUnits;
  static constexpr uint64_t kUnixEpochTicks = 621355968000000000ULL;
  static const char* const kDefaultFormat;

  constexpr DateTime() = default;
  // 00:00 of the date. Raises "invalid input specified for constructor(year,month,day)".
  DateTime(int32_t year, int32_t month, int32_t day);
  // Raises "invalid input specified for constructor(year,month,day,hour,minute,second,ms)".
  DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
           int32_t millisecond);
  // An instant on 0001-01-01. Raises "invalid input specified for constructor(hour,minute,second)".
  static DateTime timeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);

  static constexpr DateTime fromTicks(uint64_t ticks) { return DateTime(ticks, 0); }
  constexpr uint64_t ticks() const { return ticks_; }

  // Meant for instants of the host's clock (a monotonic or boot-time nanosecond count):
  // the nanoseconds of a calendar instant exceed 64 bits, and ticks * 100 then wraps.
  static constexpr DateTime fromNanoseconds(uint64_t nanoseconds) {
    return DateTime(nanoseconds / static_cast<uint64_t>(Units::kNanosecondsPerTick), 0);
  }
  constexpr uint64_t toNanoseconds() const { return ticks_ * static_cast<uint64_t>(Units::kNanosecondsPerTick); }

  // The wall clock (UTC).
  static DateTime now();

  static constexpr DateTime add(DateTime instant, TimeSpan span) {
    return DateTime(instant.ticks_ + static_cast<uint64_t>(span.ticks()), 0);
  }
  static constexpr DateTime subtract(DateTime instant, TimeSpan span) {
    return DateTime(instant.ticks_ - static_cast<uint64_t>(span.ticks()), 0);
  }
  // The instant a non-negative span earlier, or tick 0 where that lies before the start
  // of time: window starts near tick 0 must not wrap to the far future.
  static constexpr DateTime subtractSaturated(DateTime instant, TimeSpan span) {
    const uint64_t back = span.ticks() < 0 ? 0 : static_cast<uint64_t>(span.ticks());
    return DateTime(back >= instant.ticks_ ? 0 : instant.ticks_ - back, 0);
  }
  // a - b, the 64-bit difference read as signed.
  static constexpr TimeSpan difference(DateTime a, DateTime b) {
    return TimeSpan::fromTicks(static_cast<int64_t>(a.ticks_ - b.ticks_));
  }

  static constexpr bool equals(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
  static constexpr bool notEquals(DateTime a, DateTime b) { return a.ticks_ != b.ticks_; }
  static constexpr bool lessThan(DateTime a, DateTime b) { return a.ticks_ < b.ticks_; }
  static constexpr bool lessOrEqual(DateTime a, DateTime b) { return a.ticks_ <= b.ticks_; }
  static constexpr bool greaterThan(DateTime a, DateTime b) { return a.ticks_ > b.ticks_; }
  static constexpr bool greaterOrEqual(DateTime a, DateTime b) { return a.ticks_ >= b.ticks_; }
  static constexpr Comparison compare(DateTime a, DateTime b) {
    return a.ticks_ < b.ticks_ ? Comparison::Less : (a.ticks_ > b.ticks_ ? Comparison::Greater : Comparison::Equal);
  }

  static bool isLeapYear(int32_t year);
  static int32_t daysInYear(int32_t year);
  static int32_t daysInMonth(int32_t year, int32_t month);
  static int64_t ticksOfYear(int32_t year);
  static int64_t ticksOfMonth(int32_t year, int32_t month);

  DateTimeFields breakdown() const;
  int32_t second() const { return breakdown().second(); }
  int32_t millisecond() const { return breakdown().millisecond(); }

  // Replaces, in a fixed order, %yyyy %yy %y %MM %dd %M %d %hh %mm %ss %h %m %s %zzz %z.
  static std::string format(DateTime instant, const std::string& pattern = kDefaultFormat);

  constexpr bool operator==(const DateTime&) const = default;
  constexpr auto operator<=>(const DateTime&) const = default;
  constexpr DateTime operator+(TimeSpan span) const { return add(*this, span); }
  constexpr DateTime operator-(TimeSpan span) const { return subtract(*this, span); }
  constexpr TimeSpan operator-(DateTime other) const { return difference(*this, other); }

 private:
  constexpr DateTime(uint64_t ticks, int) : ticks_(ticks) {}

  uint64_t ticks_ = 0;
};

static_assert(sizeof(DateTime) == 8 && sizeof(TimeSpan) == 8, "time values are one 64-bit word");

}  // namespace stelmar
