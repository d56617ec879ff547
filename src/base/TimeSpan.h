#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "base/Atomic.h"

namespace stelmar {

// The tick units shared by DateTime and TimeSpan: one tick is 100 ns.
struct TimeUnits {
  static constexpr int64_t kNanosecondsPerTick = 100;
  static constexpr int64_t kTicksPerMicrosecond = 10;
  static constexpr int64_t kTicksPerMillisecond = 10000;
  static constexpr int64_t kTicksPerSecond = 10000000;
  static constexpr int64_t kTicksPerMinute = 600000000;
  static constexpr int64_t kTicksPerHour = 36000000000;
  static constexpr int64_t kTicksPerDay = 864000000000;
  static constexpr int64_t kTicksPerWeek = 6048000000000;
  static constexpr int32_t kDaysPerCommonYear = 365;
};

// A signed duration in 100 ns ticks. Plain value: passed by copy, never changed by its
// operations. TimeSpan::maximum stands for "no time limit" in every timed wait.
//
// Integer arithmetic wraps modulo 2^64 (the ticks are never near the limits in practice);
// conversions from floating point and to nanoseconds saturate at the 64-bit limits
// instead, so "no limit" stays the largest value and NaN becomes 0.
class TimeSpan {
 public:
  constexpr TimeSpan() = default;

  static constexpr TimeSpan fromTicks(int64_t ticks) { return TimeSpan(ticks); }
  constexpr int64_t ticks() const { return ticks_; }

  static TimeSpan fromMicroseconds(double value);
  static TimeSpan fromMilliseconds(double value);
  static TimeSpan fromSeconds(double value);
  static TimeSpan fromMinutes(double value);
  static TimeSpan fromHours(double value);
  static TimeSpan fromDays(double value);
  static TimeSpan fromWeeks(double value);

  static constexpr TimeSpan oneMicrosecond() { return TimeSpan(TimeUnits::kTicksPerMicrosecond); }
  static constexpr TimeSpan oneMillisecond() { return TimeSpan(TimeUnits::kTicksPerMillisecond); }
  static constexpr TimeSpan oneSecond() { return TimeSpan(TimeUnits::kTicksPerSecond); }
  static constexpr TimeSpan oneMinute() { return TimeSpan(TimeUnits::kTicksPerMinute); }
  static constexpr TimeSpan oneHour() { return TimeSpan(TimeUnits::kTicksPerHour); }
  static constexpr TimeSpan oneDay() { return TimeSpan(TimeUnits::kTicksPerDay); }
  static constexpr TimeSpan oneWeek() { return TimeSpan(TimeUnits::kTicksPerWeek); }

  // (3600 h + 60 m + s) seconds plus ms milliseconds, without range checks.
  static TimeSpan timeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);

  static constexpr TimeSpan zero() { return TimeSpan(0); }
  static constexpr TimeSpan maximum() { return TimeSpan(std::numeric_limits<int64_t>::max()); }
  static constexpr TimeSpan minimum() { return TimeSpan(std::numeric_limits<int64_t>::min()); }

  // nanoseconds / 100, truncating toward zero.
  static constexpr TimeSpan fromNanoseconds(int64_t nanoseconds) {
    return TimeSpan(nanoseconds / TimeUnits::kNanosecondsPerTick);
  }
  // ticks * 100, saturated at the 64-bit limits (maximum stays "no limit").
  int64_t toNanoseconds() const;

  int64_t totalMicroseconds() const { return ticks_ / TimeUnits::kTicksPerMicrosecond; }
  int64_t totalMilliseconds() const { return ticks_ / TimeUnits::kTicksPerMillisecond; }
  int64_t totalSeconds() const { return ticks_ / TimeUnits::kTicksPerSecond; }
  int64_t totalMinutes() const { return ticks_ / TimeUnits::kTicksPerMinute; }
  int64_t totalHours() const { return ticks_ / TimeUnits::kTicksPerHour; }
  int64_t totalDays() const { return ticks_ / TimeUnits::kTicksPerDay; }
  int64_t totalWeeks() const { return ticks_ / TimeUnits::kTicksPerWeek; }

  static TimeSpan add(TimeSpan a, TimeSpan b) { return TimeSpan(wrap(a.ticks_, b.ticks_, +1)); }
  static TimeSpan subtract(TimeSpan a, TimeSpan b) { return TimeSpan(wrap(a.ticks_, b.ticks_, -1)); }
  TimeSpan negate() const { return TimeSpan(wrap(0, ticks_, -1)); }
  static TimeSpan multiply(TimeSpan span, int64_t factor);
  static TimeSpan premultiply(int64_t factor, TimeSpan span) { return multiply(span, factor); }
  // Truncates toward zero. A zero divisor raises an error (integer division by zero has
  // no defined result); minimum / -1 wraps to minimum.
  static TimeSpan divide(TimeSpan span, int64_t divisor);
  static TimeSpan scale(TimeSpan span, double factor);
  static TimeSpan divideByFloat(TimeSpan span, double divisor);
  static TimeSpan addSeconds(TimeSpan span, double seconds);
  static TimeSpan subtractSeconds(TimeSpan span, double seconds);
  // The integer taken as ticks, plus or minus the span.
  static TimeSpan addToTicks(int64_t ticks, TimeSpan span) { return add(fromTicks(ticks), span); }
  static TimeSpan subtractFromTicks(int64_t ticks, TimeSpan span) { return subtract(fromTicks(ticks), span); }

  static constexpr bool equals(TimeSpan a, TimeSpan b) { return a.ticks_ == b.ticks_; }
  static constexpr bool notEquals(TimeSpan a, TimeSpan b) { return a.ticks_ != b.ticks_; }
  static constexpr bool lessThan(TimeSpan a, TimeSpan b) { return a.ticks_ < b.ticks_; }
  static constexpr bool lessOrEqual(TimeSpan a, TimeSpan b) { return a.ticks_ <= b.ticks_; }
  static constexpr bool greaterThan(TimeSpan a, TimeSpan b) { return a.ticks_ > b.ticks_; }
  static constexpr bool greaterOrEqual(TimeSpan a, TimeSpan b) { return a.ticks_ >= b.ticks_; }
  static constexpr Comparison compare(TimeSpan a, TimeSpan b) {
    return a.ticks_ < b.ticks_ ? Comparison::Less : (a.ticks_ > b.ticks_ ? Comparison::Greater : Comparison::Equal);
  }
  static constexpr bool isBetween(TimeSpan span, TimeSpan lower, TimeSpan upper) {
    return lower.ticks_ <= span.ticks_ && span.ticks_ <= upper.ticks_;
  }

  static const char* const kDefaultFormat;
  // Replaces the tokens %w %D %H %M %S %Z (totals) and %d %h %m %s %z (remainders);
  // a negative span reads "-(" + the text of its magnitude + ")".
  static std::string toString(TimeSpan span, const std::string& pattern = kDefaultFormat);

  constexpr bool operator==(const TimeSpan&) const = default;
  constexpr auto operator<=>(const TimeSpan&) const = default;
  TimeSpan operator+(TimeSpan other) const { return add(*this, other); }
  TimeSpan operator-(TimeSpan other) const { return subtract(*this, other); }
  TimeSpan operator-() const { return negate(); }
  TimeSpan operator*(int64_t factor) const { return multiply(*this, factor); }
  TimeSpan operator/(int64_t divisor) const { return divide(*this, divisor); }

  // Saturating conversion of a tick count held as a double: truncates toward zero,
  // clamps to the 64-bit range and maps NaN to 0.
  static int64_t ticksFromDouble(double ticks);

 private:
  explicit constexpr TimeSpan(int64_t ticks) : ticks_(ticks) {}
  static constexpr int64_t wrap(int64_t a, int64_t b, int sign) {
    const uint64_t ua = static_cast<uint64_t>(a);
    const uint64_t ub = static_cast<uint64_t>(b);
    return static_cast<int64_t>(sign > 0 ? ua + ub : ua - ub);
  }

  int64_t ticks_ = 0;
};

}  // namespace stelmar
