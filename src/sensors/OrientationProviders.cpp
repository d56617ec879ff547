/*
 * Answers how far the camera turned between instants, from one of two wrapped sensors. The gyro
 * path fetches one window of rates and integrates them over time; the orientation path looks up an
 * absolute orientation at each instant and combines the two. Both spread a series of instants with
 * evenInstants and own the sensor they read. Rotations compose left to right: the turn from a to c
 * is the turn from a to b times the turn from b to c.
 */
#include "sensors/OrientationProviders.h"

#include <algorithm>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

// The midpoint of two tick counts without overflowing their sum.
uint64_t midpoint(uint64_t a, uint64_t b) { return (a >> 1) + (b >> 1) + (a & b & 1); }

}  // namespace

std::vector<Quaternion> RelativeOrientationProvider::getRelativeOrientations(DateTime, DateTime, DateTime, int32_t) {
  Debug::error("getRelativeOrientations Unimplemented");
}

std::vector<DateTime> RelativeOrientationProvider::evenInstants(DateTime s, DateTime e, int32_t n) {
  if (n < 2) {
    Debug::error(format("getRelativeOrientations needs at least 2 instants, got %d", n));
  }
  // n instants enclose n - 1 steps. With s = 0, e = 10 and n = 4 the step is 3 ticks and the
  // instants are 0, 3, 6 and 9, so the last one can fall short of e by the truncated remainder.
  const TimeSpan step = TimeSpan::divide(DateTime::difference(e, s), n - 1);
  std::vector<DateTime> instants;
  instants.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    instants.push_back(DateTime::add(s, TimeSpan::multiply(step, i)));
  }
  return instants;
}

// Ownership moves only in the branch whose cast succeeds, so the caller must give up its own hold
// on the sensor exactly when the result is not null. A null sensor fails both casts and gives
// null.
std::unique_ptr<RelativeOrientationProvider> RelativeOrientationProvider::forSensor(MotionSensor* sensor) {
  if (auto* gyro = dynamic_cast<AngularVelocitySensor*>(sensor)) {
    return std::make_unique<GyroOrientationProvider>(std::unique_ptr<AngularVelocitySensor>(gyro));
  }
  if (auto* orientation = dynamic_cast<OrientationSensor*>(sensor)) {
    return std::make_unique<SensorOrientationProvider>(std::unique_ptr<OrientationSensor>(orientation));
  }
  return nullptr;
}

// The base is initialized before sensor_, so the interval and offset are read while the parameter
// still holds the sensor. It must not be null.
GyroOrientationProvider::GyroOrientationProvider(std::unique_ptr<AngularVelocitySensor> sensor)
    : RelativeOrientationProvider(sensor->samplingInterval(), sensor->timeOffset()), sensor_(std::move(sensor)) {}

Quaternion GyroOrientationProvider::integrate(const std::vector<AngularVelocityMeasurement>& samples, DateTime t0,
                                              DateTime t1) {
  // The integration runs forward over [a, b] whatever the order of the instants; the result is
  // inverted at the end if they were swapped.
  const bool swapped = DateTime::greaterThan(t0, t1);
  const uint64_t a = swapped ? t1.ticks() : t0.ticks();
  const uint64_t b = swapped ? t0.ticks() : t1.ticks();
  const float ticksPerSecond = static_cast<float>(TimeUnits::kTicksPerSecond);
  Quaternion q = Quaternion::identity();
  const size_t k = samples.size();
  for (size_t i = 0; i < k; ++i) {
    // The first sample reaches back to a and the last one forward to b, so the parts cover the
    // window without gaps. Samples at 100, 200 and 300 with the window 120 to 260 turn for 30, 100
    // and 10 ticks.
    const uint64_t start = i == 0 ? a : midpoint(samples[i - 1].timestamp().ticks(), samples[i].timestamp().ticks());
    const uint64_t end = i + 1 == k ? b : midpoint(samples[i].timestamp().ticks(), samples[i + 1].timestamp().ticks());
    const uint64_t lo = std::max(start, a);
    const uint64_t hi = std::min(end, b);
    // Ticks are unsigned: a part wholly outside the window would make hi - lo wrap to a huge span.
    if (hi > lo) {
      const FloatVector3D rate = samples[i].vector() / ticksPerSecond;
      q = q * Quaternion::fromRotationVector(rate * static_cast<float>(hi - lo));
    }
  }
  // Takes out the rounding drift that the repeated float products leave in the length. With no
  // samples q is still the identity.
  q = Quaternion::normalized(q);
  return swapped ? Quaternion::inverse(q) : q;
}

std::unique_ptr<AngularVelocityMeasurements> GyroOrientationProvider::samplesAround(DateTime a, DateTime b) {
  // Half a sampling interval more on each side, so the samples that stand for the
  // ends of the window are there. The window is fetched forward whatever order the
  // instants come in. The interval is the host's: the arithmetic wraps rather than
  // overflowing on absurd values.
  if (DateTime::greaterThan(a, b)) std::swap(a, b);
  // Near tick 0 the start saturates rather than wrapping to the far future; the window
  // still ends half an interval after b.
  const TimeSpan interval = sensor_->samplingInterval();
  const TimeSpan half = TimeSpan::divide(interval, 2);
  const DateTime start = DateTime::subtractSaturated(a, half);
  // The end gets what the halving left over, so an odd interval is covered in full: 5 ticks split
  // into 2 before and 3 after.
  const DateTime end = DateTime::add(b, TimeSpan::subtract(interval, half));
  return sensor_->measurementsBetween(start, DateTime::difference(end, start));
}

Quaternion GyroOrientationProvider::getRelativeOrientation(DateTime t0, DateTime t1) {
  const std::unique_ptr<AngularVelocityMeasurements> set = samplesAround(t0, t1);
  return integrate(set->samples(), t0, t1);
}

std::vector<Quaternion> GyroOrientationProvider::getRelativeOrientations(DateTime r, DateTime s, DateTime e,
                                                                         int32_t n) {
  const std::vector<DateTime> instants = evenInstants(s, e, n);
  // One fetch serves all instants; each is then integrated afresh from r, so rounding does not
  // build up from one result to the next.
  const std::unique_ptr<AngularVelocityMeasurements> set = samplesAround(s, e);
  std::vector<Quaternion> result;
  result.reserve(instants.size());
  for (DateTime t : instants) {
    result.push_back(integrate(set->samples(), r, t));
  }
  return result;
}

SensorOrientationProvider::SensorOrientationProvider(std::unique_ptr<OrientationSensor> sensor)
    : RelativeOrientationProvider(sensor->samplingInterval(), sensor->timeOffset()), sensor_(std::move(sensor)) {}

Quaternion SensorOrientationProvider::orientationAt(OrientationSensor& sensor, DateTime t) {
  const TimeSpan interval = sensor.samplingInterval();
  const std::unique_ptr<OrientationMeasurements> set =
      sensor.fetchMeasurements(DateTime::subtract(t, interval), TimeSpan::multiply(interval, 2));
  const std::vector<OrientationMeasurement>& records = set->samples();
  if (records.empty()) {
    return Quaternion::identity();
  }
  if (records.size() == 1) {
    return records[0].vector();
  }
  // The first and last records are the starting candidates, so the loop visits only those between
  // them.
  OrientationMeasurement before = records.front();
  OrientationMeasurement after = records.back();
  for (size_t i = 1; i + 1 < records.size(); ++i) {
    const OrientationMeasurement& s = records[i];
    // A record exactly at t becomes before, which makes f zero. A second one with the same time
    // fails this test and becomes after, which the equality check below catches.
    if (DateTime::lessOrEqual(s.timestamp(), t) && DateTime::greaterThan(s.timestamp(), before.timestamp())) {
      before = s;
    } else if (DateTime::greaterOrEqual(s.timestamp(), t) && DateTime::lessThan(s.timestamp(), after.timestamp())) {
      after = s;
    }
  }
  // Equal times would make the divisor below zero.
  if (DateTime::equals(before.timestamp(), after.timestamp())) {
    return before.vector();
  }
  // With records at 100 and 200 and t = 130, f is 0.3.
  const float f = static_cast<float>(DateTime::difference(t, before.timestamp()).ticks()) /
                  static_cast<float>(DateTime::difference(after.timestamp(), before.timestamp()).ticks());
  return Quaternion::slerp(before.vector(), after.vector(), f);
}

Quaternion SensorOrientationProvider::getRelativeOrientation(DateTime t0, DateTime t1) {
  // Undoing the first orientation cancels the sensor's fixed reference frame: headings of 30 and
  // 50 degrees about one axis give a turn of 20.
  return Quaternion::inverse(orientationAt(*sensor_, t0)) * orientationAt(*sensor_, t1);
}

std::vector<Quaternion> SensorOrientationProvider::getRelativeOrientations(DateTime r, DateTime s, DateTime e,
                                                                           int32_t n) {
  const std::vector<DateTime> instants = evenInstants(s, e, n);
  // The reference is looked up once; each instant then costs a fetch of its own.
  const Quaternion toReference = Quaternion::inverse(orientationAt(*sensor_, r));
  std::vector<Quaternion> result;
  result.reserve(instants.size());
  for (DateTime t : instants) {
    result.push_back(toReference * orientationAt(*sensor_, t));
  }
  return result;
}

}  // namespace stelmar
