/*
 * Turns the records that a sensor's fetchMeasurements delivers into readings for the caller.
 * Angular velocities lose their bias, accelerations are copied unchanged, and lens positions are
 * mapped through a transform and interpolated in time. For lens positions, positionAt and
 * samplePositions first widen the request with windowBefore, then call fetchTransformed once and
 * look instants up in that set with positionIn. The bias and the transform are read at each call,
 * so a new calibration affects later calls only.
 */
#include "sensors/SensorKinds.h"

#include <utility>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

AngularVelocitySensor::AngularVelocitySensor(TimeSpan samplingInterval, TimeSpan timeOffset, FloatVector3D bias)
    : MotionSensorBase(samplingInterval, timeOffset) {
  setBias(bias);
}

std::unique_ptr<AngularVelocityMeasurements> AngularVelocitySensor::measurementsBetween(DateTime from,
                                                                                        TimeSpan length) {
  // The fetched set stays unmodified and is released on return; the caller owns a separate
  // corrected set.
  const std::unique_ptr<AngularVelocityMeasurements> fetched = fetchMeasurements(from, length);
  auto result = std::make_unique<AngularVelocityMeasurements>();
  result->samples().reserve(fetched->count());
  // Copied once, so the whole result is corrected by one bias: x = 0.5 with a bias of 0.125
  // becomes 0.375. Timestamps pass through unchanged.
  const FloatVector3D bias = bias_;
  for (const AngularVelocityMeasurement& record : fetched->samples()) {
    result->add(AngularVelocityMeasurement::create(
        {record.x - bias.x, record.y - bias.y, record.z - bias.z}, record.timestamp()));
  }
  return result;
}

// The suffix differs for each kind, so sensors of different kinds can be saved under one prefix
// without sharing a name.
void AngularVelocitySensor::save(const std::string& prefix) { writeLog(prefix + ".angularVelocityData"); }

AccelerationSensor::AccelerationSensor(TimeSpan samplingInterval, TimeSpan timeOffset)
    : MotionSensorBase(samplingInterval, timeOffset) {}

std::unique_ptr<AccelerationMeasurements> AccelerationSensor::measurementsBetween(DateTime from, TimeSpan length) {
  const std::unique_ptr<AccelerationMeasurements> fetched = fetchMeasurements(from, length);
  auto result = std::make_unique<AccelerationMeasurements>();
  result->samples() = fetched->samples();
  return result;
}

void AccelerationSensor::save(const std::string& prefix) { writeLog(prefix + ".accelerationData"); }

LensPositionSensor::LensPositionSensor(TimeSpan samplingInterval, TimeSpan timeOffset)
    : MotionSensorBase(samplingInterval, timeOffset) {}

namespace {

// The window [t - before, t - before + length], its start held at tick 0 so that an
// instant near the start of time does not wrap around to the far future.
std::pair<DateTime, TimeSpan> windowBefore(DateTime t, TimeSpan before, TimeSpan length) {
  const int64_t lead = before.ticks();
  // The sign test comes first because a negative lead cast to unsigned would look huge and wrongly
  // take this branch.
  if (lead > 0 && static_cast<uint64_t>(lead) > t.ticks()) {
    // The length shrinks by the part cut off, which keeps the end in place: t = 30, before = 100,
    // length = 200 gives start 0 and length 200 - (100 - 30) = 130, the same end as -70 + 200.
    return {DateTime::fromTicks(0), TimeSpan::fromTicks(length.ticks() - (lead - static_cast<int64_t>(t.ticks())))};
  }
  return {t - before, length};
}

}  // namespace

std::unique_ptr<LensPositionMeasurements> LensPositionSensor::fetchTransformed(DateTime from, TimeSpan length) {
  const TimeSpan offset = timeOffset();
  // The request is shifted by the offset and the timestamps are shifted back below. With an offset
  // of 5, a window from 100 is fetched from 105, and a record stamped 107 is returned as 102.
  const std::unique_ptr<LensPositionMeasurements> fetched = fetchMeasurements(from + offset, length);
  auto result = std::make_unique<LensPositionMeasurements>();
  result->samples().reserve(fetched->count());
  const FloatTransform3D m = transform_;
  for (const LensPositionMeasurement& record : fetched->samples()) {
    const FloatPoint3D p = FloatTransform3D::transform(m, FloatPoint3D{record.x, record.y, record.z});
    result->add(LensPositionMeasurement::create({p.x, p.y, p.z}, record.timestamp() - offset));
  }
  return result;
}

// Scans linearly and relies on records in ascending time order. Fewer than two records never
// match, even when a lone record lies exactly at t.
FloatVector3D LensPositionSensor::positionIn(const LensPositionMeasurements& set, DateTime t, bool* found) {
  const std::vector<LensPositionMeasurement>& records = set.samples();
  for (size_t i = 1; i < records.size(); ++i) {
    const LensPositionMeasurement& a = records[i - 1];
    const LensPositionMeasurement& b = records[i];
    // Both ends are inclusive, so an instant on a shared record is answered by the earlier pair
    // with f = 1. Records at 100 and 200 with t = 125 give f = 0.25.
    if (a.timestamp() <= t && t <= b.timestamp()) {
      const TimeSpan span = b.timestamp() - a.timestamp();
      // Two records at one instant cover only that instant: take the first.
      const float f = span.ticks() == 0 ? 0.0f
                                        : static_cast<float>((t - a.timestamp()).ticks()) /
                                              static_cast<float>(span.ticks());
      if (found != nullptr) *found = true;
      return FloatVector3D::linearInterpolation(a.vector(), b.vector(), f);
    }
  }
  if (found != nullptr) *found = false;
  Debug::print(format("No lens position found at %llu!", static_cast<unsigned long long>(t.ticks())), 4);
  // Zero can also be a real position, so only found tells a miss from a hit.
  return FloatVector3D::zero();
}

FloatVector3D LensPositionSensor::positionAt(DateTime t) {
  const TimeSpan interval = samplingInterval();
  // Two intervals on either side of t: with interval 10 and t = 100 the window is 80 to 120, which
  // leaves room for a record before and after t.
  const auto [from, length] = windowBefore(t, interval * 2, interval * 4);
  const std::unique_ptr<LensPositionMeasurements> set = fetchTransformed(from, length);
  return positionIn(*set, t);
}

std::vector<FloatVector3D> LensPositionSensor::samplePositions(DateTime t0, DateTime t1, size_t count) {
  // The step below divides by count - 1, so a count of 1 would divide by zero and 0 would wrap
  // around.
  if (count < 2) {
    Debug::error(format("LensPositionSensor: samplePositions needs at least 2 instants, got %zu", count));
  }
  const TimeSpan interval = samplingInterval();
  const TimeSpan span = t1 - t0;
  // One fetch serves every instant, with a margin of four intervals before t0 and four after t1.
  const auto [from, length] = windowBefore(t0, interval * 4, span + interval * 8);
  const std::unique_ptr<LensPositionMeasurements> set = fetchTransformed(from, length);
  // The division is by gaps, not instants: a span of 100 with count 5 gives step 25 and instants
  // at 0, 25, 50, 75 and 100 from t0.
  const TimeSpan step = span / static_cast<int64_t>(count - 1);
  std::vector<FloatVector3D> positions(count, FloatVector3D::zero());
  for (size_t i = 0; i < count; ++i) {
    bool found = false;
    const FloatVector3D p = positionIn(*set, t0 + step * static_cast<int64_t>(i), &found);
    if (found) {
      positions[i] = p;
    } else if (i > 0) {
      // Copies the filled-in value, so a run of misses repeats the last hit. Misses before the
      // first hit stay zero.
      positions[i] = positions[i - 1];
    }
  }
  return positions;
}

void LensPositionSensor::save(const std::string& prefix) { writeLog(prefix + ".lensPositionData"); }

OrientationSensor::OrientationSensor(TimeSpan samplingInterval, TimeSpan timeOffset)
    : MotionSensorBase(samplingInterval, timeOffset) {}

}  // namespace stelmar
