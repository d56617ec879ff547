#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sensors/SensorKinds.h"

namespace stelmar {

// The most recent samples that a host pushes, in strictly increasing timestamp order.
// Updates come from host threads and reads from the graph worker; one mutex guards the
// samples, the raw log and the update count for the whole of each operation.
template <typename Set>
class SampleBuffer {
 public:
  using Record = typename Set::RecordType;
  static constexpr int32_t kCapacity = 500;

  SampleBuffer() { samples_.reserve(kCapacity); }

  // Takes the samples of the set that are newer than the newest buffered one, in
  // timestamp order (a batch that arrives out of order or repeats a timestamp still
  // leaves the buffer sorted), and keeps the newest kCapacity. While logging, every
  // sample of the set goes to the raw log first, tagged with the update number; with
  // writeZ false the z column holds 0.
  void update(const Set& set, bool logging, bool writeZ);
  // Copies the samples whose timestamps lie in [from, from + length].
  std::unique_ptr<Set> fetch(DateTime from, TimeSpan length) const;
  std::vector<std::string> takeLog();
  size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Record> samples_;
  std::vector<std::string> log_;
  int64_t updateCount_ = 0;
};

class BufferedGyroSensor final : public AngularVelocitySensor {
 public:
  explicit BufferedGyroSensor(TimeSpan samplingInterval);
  void update(const AngularVelocityMeasurements& set) { buffer_.update(set, isLogging(), true); }
  // Searched in the timestamps as pushed: neither the time offset nor the log apply.
  std::unique_ptr<AngularVelocityMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;
  void save(const std::string& prefix) override;
  size_t bufferedCount() const { return buffer_.count(); }

 protected:
  std::vector<std::string> takeLogLines() override { return buffer_.takeLog(); }

 private:
  SampleBuffer<AngularVelocityMeasurements> buffer_;
};

class BufferedAccelerationSensor final : public AccelerationSensor {
 public:
  explicit BufferedAccelerationSensor(TimeSpan samplingInterval);
  void update(const AccelerationMeasurements& set) { buffer_.update(set, isLogging(), true); }
  std::unique_ptr<AccelerationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;
  void save(const std::string& prefix) override;
  size_t bufferedCount() const { return buffer_.count(); }

 protected:
  std::vector<std::string> takeLogLines() override { return buffer_.takeLog(); }

 private:
  SampleBuffer<AccelerationMeasurements> buffer_;
};

class BufferedLensPositionSensor final : public LensPositionSensor {
 public:
  explicit BufferedLensPositionSensor(TimeSpan samplingInterval);
  void update(const LensPositionMeasurements& set) { buffer_.update(set, isLogging(), false); }
  // An empty window is reported at level 3.
  std::unique_ptr<LensPositionMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override;
  void save(const std::string& prefix) override;
  size_t bufferedCount() const { return buffer_.count(); }

 protected:
  std::vector<std::string> takeLogLines() override { return buffer_.takeLog(); }

 private:
  SampleBuffer<LensPositionMeasurements> buffer_;
};

}  // namespace stelmar
