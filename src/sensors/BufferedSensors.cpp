/*
 * Keeps the newest samples a host pushes and serves them back by time window. Each sensor forwards
 * update to its SampleBuffer, which filters, sorts and trims the batch before appending it, so
 * that fetchMeasurements can bisect instead of scan. The raw log is filled in the same update,
 * before the filtering, and drained by takeLog.
 */
#include "sensors/BufferedSensors.h"

#include <algorithm>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

// Strict, so equal timestamps order neither way; the sort and both searches must share this one
// order.
template <typename Record>
bool earlier(const Record& a, const Record& b) {
  return a.timestamp().ticks() < b.timestamp().ticks();
}

}  // namespace

template <typename Set>
void SampleBuffer<Set>::update(const Set& set, bool logging, bool writeZ) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (logging) {
    for (const Record& record : set.samples()) {
      log_.push_back(format("%lld %llu %8f %8f %8f\n", static_cast<long long>(updateCount_),
                            static_cast<unsigned long long>(record.timestamp().ticks()),
                            static_cast<double>(record.x), static_cast<double>(record.y),
                            writeZ ? static_cast<double>(record.z) : 0.0));
    }
    // Advances only while logging, so the samples of one logged batch share a number and unlogged
    // batches leave no gap.
    ++updateCount_;
  }
  // With an empty buffer the bound is 0, so a sample stamped 0 is dropped even then. The bound
  // does not move during the loop: with 100 buffered, a batch of 130, 110, 90 keeps both 130 and
  // 110.
  const uint64_t newest = samples_.empty() ? 0 : samples_.back().timestamp().ticks();
  std::vector<Record> accepted;
  for (const Record& record : set.samples()) {
    if (record.timestamp().ticks() > newest) {
      accepted.push_back(record);
    }
  }
  // Later reads bisect the buffer, so it must stay sorted whatever order the host
  // delivers a batch in; of samples with one timestamp the first is kept.
  std::stable_sort(accepted.begin(), accepted.end(), earlier<Record>);
  // After the sort b is never earlier than a, so "a not earlier than b" can only mean equal
  // timestamps.
  accepted.erase(std::unique(accepted.begin(), accepted.end(),
                             [](const Record& a, const Record& b) { return !earlier(a, b); }),
                 accepted.end());
  // A batch larger than the buffer keeps only its newest samples.
  if (accepted.size() > static_cast<size_t>(kCapacity)) {
    accepted.erase(accepted.begin(), accepted.end() - kCapacity);
  }
  // accepted holds at most kCapacity by now, so the excess never exceeds samples_.size(): 450
  // buffered and 80 new drop the 30 oldest.
  const size_t total = samples_.size() + accepted.size();
  if (total > static_cast<size_t>(kCapacity)) {
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(total - kCapacity));
  }
  samples_.insert(samples_.end(), accepted.begin(), accepted.end());
}

template <typename Set>
std::unique_ptr<Set> SampleBuffer<Set>::fetch(DateTime from, TimeSpan length) const {
  auto result = std::make_unique<Set>();
  // Only timestamps are compared, so the vector in these two probes does not matter.
  const Record lo = Record::create({}, from);
  const Record hi = Record::create({}, DateTime::add(from, length));
  std::lock_guard<std::mutex> lock(mutex_);
  const auto first = std::lower_bound(samples_.begin(), samples_.end(), lo, earlier<Record>);
  // Searching from first keeps the range valid: if hi lay before lo, last would equal first and
  // the set would be empty.
  const auto last = std::upper_bound(first, samples_.end(), hi, earlier<Record>);
  result->samples().assign(first, last);
  return result;
}

template <typename Set>
std::vector<std::string> SampleBuffer<Set>::takeLog() {
  std::vector<std::string> lines;
  std::lock_guard<std::mutex> lock(mutex_);
  // Swapping empties the log without copying its lines; the update number carries on.
  lines.swap(log_);
  return lines;
}

template <typename Set>
size_t SampleBuffer<Set>::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return samples_.size();
}

// The member templates are defined in this file, so a further set type needs its own line here to
// link.
template class SampleBuffer<AngularVelocityMeasurements>;
template class SampleBuffer<AccelerationMeasurements>;
template class SampleBuffer<LensPositionMeasurements>;

BufferedGyroSensor::BufferedGyroSensor(TimeSpan samplingInterval)
    : AngularVelocitySensor(requirePositiveInterval(samplingInterval, "BufferedGyroSensor"), TimeSpan::zero(), FloatVector3D::zero()) {}

std::unique_ptr<AngularVelocityMeasurements> BufferedGyroSensor::fetchMeasurements(DateTime from, TimeSpan length) {
  return buffer_.fetch(from, length);
}

void BufferedGyroSensor::save(const std::string& prefix) { writeLog(prefix + ".rawAngularVelocityData"); }

BufferedAccelerationSensor::BufferedAccelerationSensor(TimeSpan samplingInterval)
    : AccelerationSensor(requirePositiveInterval(samplingInterval, "BufferedAccelerationSensor"), TimeSpan::zero()) {}

std::unique_ptr<AccelerationMeasurements> BufferedAccelerationSensor::fetchMeasurements(DateTime from,
                                                                                        TimeSpan length) {
  return buffer_.fetch(from, length);
}

void BufferedAccelerationSensor::save(const std::string& prefix) { writeLog(prefix + ".rawAccelerationData"); }

BufferedLensPositionSensor::BufferedLensPositionSensor(TimeSpan samplingInterval)
    : LensPositionSensor(requirePositiveInterval(samplingInterval, "BufferedLensPositionSensor"), TimeSpan::zero()) {}

std::unique_ptr<LensPositionMeasurements> BufferedLensPositionSensor::fetchMeasurements(DateTime from,
                                                                                        TimeSpan length) {
  std::unique_ptr<LensPositionMeasurements> result = buffer_.fetch(from, length);
  // An empty window is only reported; the caller still gets a set, not null.
  if (result->isEmpty()) {
    Debug::print("LensPositionSensor returned 0 samples!", 3);
  }
  return result;
}

void BufferedLensPositionSensor::save(const std::string& prefix) { writeLog(prefix + ".rawLensPositionData"); }

}  // namespace stelmar
