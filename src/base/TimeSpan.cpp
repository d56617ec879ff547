/*
 * Converts between units, numbers and text for a span held as a signed 64-bit count of ticks. Work
 * done in double passes through ticksFromDouble(), which clamps to the ends of the range, whereas
 * multiply() and timeOfDay() wrap modulo 2^64. The text form works on the unsigned magnitude and
 * puts the sign back at the end.
 */
#include "base/TimeSpan.h"

#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/TextReplace.h"

namespace stelmar {

// The weeks are a total and each later token is the remainder within the unit before it, so the
// parts add up to the span, less anything below a millisecond.
const char* const TimeSpan::kDefaultFormat =
    "%w weeks, %d days, %h hours, %m minutes, %s seconds, %z milliseconds";

int64_t TimeSpan::ticksFromDouble(double ticks) {
  // NaN passes neither limit test below, and converting it to an integer is undefined.
  if (std::isnan(ticks)) {
    return 0;
  }
  // 2^63 is exactly representable; every double below it converts without overflow.
  constexpr double kLimit = 9223372036854775808.0;
  if (ticks >= kLimit) {
    return std::numeric_limits<int64_t>::max();
  }
  if (ticks <= -kLimit) {
    return std::numeric_limits<int64_t>::min();
  }
  // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int64_t>(ticks);
}

namespace {

TimeSpan fromUnits(int64_t ticksPerUnit, double value) {
  // The product is formed in double before the cut, so fractions of a unit count: 1.5 seconds
  // keeps its half second.
  return TimeSpan::fromTicks(TimeSpan::ticksFromDouble(static_cast<double>(ticksPerUnit) * value));
}

}  // namespace

TimeSpan TimeSpan::fromMicroseconds(double value) { return fromUnits(TimeUnits::kTicksPerMicrosecond, value); }
TimeSpan TimeSpan::fromMilliseconds(double value) { return fromUnits(TimeUnits::kTicksPerMillisecond, value); }
TimeSpan TimeSpan::fromSeconds(double value) { return fromUnits(TimeUnits::kTicksPerSecond, value); }
TimeSpan TimeSpan::fromMinutes(double value) { return fromUnits(TimeUnits::kTicksPerMinute, value); }
TimeSpan TimeSpan::fromHours(double value) { return fromUnits(TimeUnits::kTicksPerHour, value); }
TimeSpan TimeSpan::fromDays(double value) { return fromUnits(TimeUnits::kTicksPerDay, value); }
TimeSpan TimeSpan::fromWeeks(double value) { return fromUnits(TimeUnits::kTicksPerWeek, value); }

TimeSpan TimeSpan::timeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  // Unchecked fields may be anything: unsigned arithmetic wraps like the rest of the
  // span's arithmetic instead of overflowing.
  const uint64_t seconds = 3600 * static_cast<uint64_t>(hour) + 60 * static_cast<uint64_t>(minute) +
                           static_cast<uint64_t>(second);
  // Negative fields work through the wrapping: hour 1 with minute -30 gives 3600 - 1800 = 1800
  // seconds.
  return TimeSpan(static_cast<int64_t>(seconds * TimeUnits::kTicksPerSecond +
                                       static_cast<uint64_t>(millisecond) * TimeUnits::kTicksPerMillisecond));
}

int64_t TimeSpan::toNanoseconds() const {
  int64_t out = 0;
  // A span too long for 64-bit nanoseconds is clamped to the end its sign points to; zero ticks
  // cannot overflow.
  if (__builtin_mul_overflow(ticks_, TimeUnits::kNanosecondsPerTick, &out)) {
    return ticks_ > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return out;
}

TimeSpan TimeSpan::multiply(TimeSpan span, int64_t factor) {
  // Multiplied unsigned because signed overflow is undefined; a product out of range wraps, where
  // scale() would clamp.
  return TimeSpan(static_cast<int64_t>(static_cast<uint64_t>(span.ticks_) * static_cast<uint64_t>(factor)));
}

TimeSpan TimeSpan::divide(TimeSpan span, int64_t divisor) {
  if (divisor == 0) {
    Debug::error("TimeSpan: division by zero");
  }
  // The most negative count divided by -1 does not fit in 64 bits and the plain division would be
  // undefined, so this case goes through negate().
  if (divisor == -1) {
    return span.negate();
  }
  // Integer division cuts towards zero: -7 ticks divided by 2 gives -3.
  return TimeSpan(span.ticks_ / divisor);
}

TimeSpan TimeSpan::scale(TimeSpan span, double factor) {
  // A double holds integers exactly only up to 2^53, so larger tick counts may lose their lowest
  // digits even with a factor of 1.
  return TimeSpan(ticksFromDouble(static_cast<double>(span.ticks_) * factor));
}

TimeSpan TimeSpan::divideByFloat(TimeSpan span, double divisor) {
  // A zero divisor raises nothing here, unlike in divide(): a non-zero span becomes infinite and
  // is clamped, and zero by zero is NaN, which gives an empty span.
  return TimeSpan(ticksFromDouble(static_cast<double>(span.ticks_) / divisor));
}

TimeSpan TimeSpan::addSeconds(TimeSpan span, double seconds) {
  // The sum is cut to whole ticks once, after the addition, and is clamped if it leaves the range.
  return TimeSpan(
      ticksFromDouble(static_cast<double>(span.ticks_) + static_cast<double>(TimeUnits::kTicksPerSecond) * seconds));
}

TimeSpan TimeSpan::subtractSeconds(TimeSpan span, double seconds) {
  return TimeSpan(
      ticksFromDouble(static_cast<double>(span.ticks_) - static_cast<double>(TimeUnits::kTicksPerSecond) * seconds));
}

std::string TimeSpan::toString(TimeSpan span, const std::string& pattern) {
  // The magnitude is taken unsigned so the most negative span has a text as well.
  const bool negative = span.ticks_ < 0;
  // Subtracting from zero in unsigned arithmetic yields the magnitude even for -2^63, which has no
  // positive int64_t counterpart.
  const uint64_t ticks = negative ? 0 - static_cast<uint64_t>(span.ticks_) : static_cast<uint64_t>(span.ticks_);
  const uint64_t weeks = ticks / TimeUnits::kTicksPerWeek;
  const uint64_t days = ticks / TimeUnits::kTicksPerDay;
  const uint64_t hours = ticks / TimeUnits::kTicksPerHour;
  const uint64_t minutes = ticks / TimeUnits::kTicksPerMinute;
  const uint64_t seconds = ticks / TimeUnits::kTicksPerSecond;
  const uint64_t milliseconds = ticks / TimeUnits::kTicksPerMillisecond;
  auto text = [](uint64_t value) { return format("%llu", static_cast<unsigned long long>(value)); };

  std::string out = pattern;
  // Capital letters and %w give totals, the other small letters remainders: nine days give 9 for
  // %D, but 1 for %w and 2 for %d. The inserted values are plain digits, so they cannot form a
  // token that a later step would replace.
  replaceAll(out, "%w", text(weeks));
  replaceAll(out, "%D", text(days));
  replaceAll(out, "%H", text(hours));
  replaceAll(out, "%M", text(minutes));
  replaceAll(out, "%S", text(seconds));
  replaceAll(out, "%Z", text(milliseconds));
  replaceAll(out, "%d", text(days % 7));
  replaceAll(out, "%h", text(hours % 24));
  replaceAll(out, "%m", text(minutes % 60));
  replaceAll(out, "%s", text(seconds % 60));
  replaceAll(out, "%z", text(milliseconds % 1000));
  // The sign encloses the whole text: minus 90 seconds with the pattern "%m:%s" gives "-(1:30)".
  // Numbers are not padded.
  return negative ? "-(" + out + ")" : out;
}

}  // namespace stelmar
