// Conversions between the library's 100 ns time values and the host's nanoseconds.
#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "stelmar.h"

using stelmar::DateTime;
using stelmar::TimeSpan;

extern "C" {

uint64_t stelmar_date_time_to_nanoseconds(stelmar_date_time time) noexcept {
  return DateTime::fromTicks(time.ticks).toNanoseconds();
}

stelmar_date_time stelmar_date_time_from_nanoseconds(uint64_t nanoseconds) noexcept {
  return stelmar_date_time{DateTime::fromNanoseconds(nanoseconds).ticks()};
}

int64_t stelmar_time_span_to_nanoseconds(stelmar_time_span span) noexcept {
  return TimeSpan::fromTicks(span.ticks).toNanoseconds();
}

stelmar_time_span stelmar_time_span_from_nanoseconds(int64_t nanoseconds) noexcept {
  return stelmar_time_span{TimeSpan::fromNanoseconds(nanoseconds).ticks()};
}

}  // extern "C"
