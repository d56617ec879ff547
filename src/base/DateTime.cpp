#include "base/DateTime.h"

#include <sys/time.h>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextReplace.h"

namespace stelmar {

const char* const DateTime::kDefaultFormat = "%yyyy-%MM-%dd %hh:%mm:%ss::%zzz";

namespace {

constexpr const char* kDateMessage = "invalid input specified for constructor(year,month,day)";
constexpr const char* kTimeMessage = "invalid input specified for constructor(hour,minute,second)";
constexpr const char* kDateTimeMessage =
    "invalid input specified for constructor(year,month,day,hour,minute,second,ms)";

bool validDate(int32_t year, int32_t month, int32_t day) {
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DateTime::daysInMonth(year, month);
}

bool validTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

// Days from 0001-01-01 to the first day of the year.
uint64_t daysBeforeYear(int32_t year) {
  const uint64_t y = static_cast<uint64_t>(year) - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

uint64_t dateTicks(int32_t year, int32_t month, int32_t day) {
  uint64_t days = daysBeforeYear(year) + static_cast<uint64_t>(day - 1);
  for (int32_t m = 1; m < month; ++m) {
    days += static_cast<uint64_t>(DateTime::daysInMonth(year, m));
  }
  return days * static_cast<uint64_t>(TimeUnits::kTicksPerDay);
}

}  // namespace

// The calendar constructors raise without printing: callers decide whether a bad date
// is worth a line.
DateTime::DateTime(int32_t year, int32_t month, int32_t day) {
  if (!validDate(year, month, day)) {
    throw Exception(kDateMessage);
  }
  ticks_ = dateTicks(year, month, day);
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond) {
  if (!validDate(year, month, day) || !validTime(hour, minute, second, millisecond)) {
    throw Exception(kDateTimeMessage);
  }
  ticks_ = dateTicks(year, month, day) +
           static_cast<uint64_t>(TimeSpan::timeOfDay(hour, minute, second, millisecond).ticks());
}

DateTime DateTime::timeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  if (!validTime(hour, minute, second, millisecond)) {
    throw Exception(kTimeMessage);
  }
  return fromTicks(static_cast<uint64_t>(TimeSpan::timeOfDay(hour, minute, second, millisecond).ticks()));
}

DateTime DateTime::now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const int64_t micros = static_cast<int64_t>(tv.tv_sec) * 1000000 + static_cast<int64_t>(tv.tv_usec);
  return add(fromTicks(kUnixEpochTicks), TimeSpan::fromMicroseconds(static_cast<double>(micros)));
}

bool DateTime::isLeapYear(int32_t year) { return (year % 100 == 0 ? year % 400 : year % 4) == 0; }

int32_t DateTime::daysInYear(int32_t year) { return isLeapYear(year) ? 366 : Units::kDaysPerCommonYear; }

int32_t DateTime::daysInMonth(int32_t year, int32_t month) {
  if (month == 2) {
    return isLeapYear(year) ? 29 : 28;
  }
  if (month <= 7) {
    return month % 2 == 1 ? 31 : 30;
  }
  return month % 2 == 0 ? 31 : 30;
}

int64_t DateTime::ticksOfYear(int32_t year) { return daysInYear(year) * Units::kTicksPerDay; }

int64_t DateTime::ticksOfMonth(int32_t year, int32_t month) { return daysInMonth(year, month) * Units::kTicksPerDay; }

DateTimeFields DateTime::breakdown() const {
  const uint64_t perDay = static_cast<uint64_t>(Units::kTicksPerDay);
  uint64_t n = ticks_ / perDay;
  uint64_t rest = ticks_ % perDay;

  // Day number to date through the 400-, 100-, 4- and 1-year cycles of the calendar.
  const uint64_t cycles400 = n / 146097;
  n %= 146097;
  uint64_t cycles100 = n / 36524;
  if (cycles100 == 4) cycles100 = 3;  // the last day of a 400-year cycle
  n -= cycles100 * 36524;
  const uint64_t cycles4 = n / 1461;
  n %= 1461;
  uint64_t years = n / 365;
  if (years == 4) years = 3;  // the last day of a leap year
  n -= years * 365;
  const int32_t year = static_cast<int32_t>(cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1);
  int32_t month = 1;
  int32_t dayOfYear = static_cast<int32_t>(n);
  while (dayOfYear >= daysInMonth(year, month)) {
    dayOfYear -= daysInMonth(year, month);
    ++month;
  }

  const int32_t hour = static_cast<int32_t>(rest / static_cast<uint64_t>(Units::kTicksPerHour));
  rest %= static_cast<uint64_t>(Units::kTicksPerHour);
  const int32_t minute = static_cast<int32_t>(rest / static_cast<uint64_t>(Units::kTicksPerMinute));
  rest %= static_cast<uint64_t>(Units::kTicksPerMinute);
  const int32_t second = static_cast<int32_t>(rest / static_cast<uint64_t>(Units::kTicksPerSecond));
  rest %= static_cast<uint64_t>(Units::kTicksPerSecond);
  const int32_t millisecond = static_cast<int32_t>(rest / static_cast<uint64_t>(Units::kTicksPerMillisecond));
  return DateTimeFields(year, month, dayOfYear + 1, hour, minute, second, millisecond);
}

std::string DateTime::format(DateTime instant, const std::string& pattern) {
  const DateTimeFields f = instant.breakdown();
  std::string out = pattern;
  replaceAll(out, "%yyyy", stelmar::format("%04d", f.year()));
  replaceAll(out, "%yy", stelmar::format("%02d", f.year() % 100));
  replaceAll(out, "%y", stelmar::format("%d", f.year()));
  replaceAll(out, "%MM", stelmar::format("%02d", f.month()));
  replaceAll(out, "%dd", stelmar::format("%02d", f.day()));
  replaceAll(out, "%M", stelmar::format("%d", f.month()));
  replaceAll(out, "%d", stelmar::format("%d", f.day()));
  replaceAll(out, "%hh", stelmar::format("%02d", f.hour()));
  replaceAll(out, "%mm", stelmar::format("%02d", f.minute()));
  replaceAll(out, "%ss", stelmar::format("%02d", f.second()));
  replaceAll(out, "%h", stelmar::format("%d", f.hour()));
  replaceAll(out, "%m", stelmar::format("%d", f.minute()));
  replaceAll(out, "%s", stelmar::format("%d", f.second()));
  replaceAll(out, "%zzz", stelmar::format("%03d", f.millisecond()));
  replaceAll(out, "%z", stelmar::format("%d", f.millisecond()));
  return out;
}

}  // namespace stelmar
