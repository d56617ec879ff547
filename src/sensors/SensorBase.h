#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sensors/MotionSensor.h"
#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "geometry/Point3D.h"
#include "geometry/Quaternion.h"

namespace stelmar {

// One delivered-sample log line: ticks, then each component as "%8f".
std::string sampleLogLine(DateTime timestamp, FloatVector3D v);
std::string sampleLogLine(DateTime timestamp, Quaternion q);

// The interval, when it is positive; raises "<sensor name>: sampling interval must be
// positive, got N ticks" otherwise. Window sizes and resampling divide by it, so a
// sensor that the host creates with such an interval is refused right there.
TimeSpan requirePositiveInterval(TimeSpan samplingInterval, const char* sensorName);

// The state every sensor shares: its nominal sampling interval, its clock offset and
// the text log of delivered samples that the sensor-logging context saves.
//
// The device calibration lives in a higher layer: it reaches a sensor through the
// plain setters (time offset here, the gyroscope bias and lens transform in the kinds).
class MotionSensorBase : public MotionSensor {
 public:
  // Logging is off after creation.
  MotionSensorBase(TimeSpan samplingInterval, TimeSpan timeOffset);

  TimeSpan samplingInterval() const { return samplingInterval_; }
  // Sensor clock minus frame clock.
  TimeSpan timeOffset() const { return timeOffset_; }
  void setTimeOffset(TimeSpan offset) { timeOffset_ = offset; }

  bool isLogging() const override { return logging_.load(std::memory_order_relaxed); }
  void setLogging(bool on) override { logging_.store(on, std::memory_order_relaxed); }
  // Kinds without a file suffix raise "save Unimplemented for MotionSensor!".
  void save(const std::string& prefix) override;

 protected:
  void appendLogLine(std::string line);
  // Logs the records newer than lastLoggedTicks (and advances it), so overlapping
  // windows log each sample once and a sample at tick 0 never.
  template <typename Set>
  void logNewer(const Set& set, uint64_t& lastLoggedTicks) {
    std::lock_guard<std::mutex> lock(logMutex_);
    for (const auto& record : set.samples()) {
      if (record.timestamp().ticks() > lastLoggedTicks) {
        lastLoggedTicks = record.timestamp().ticks();
        logLines_.push_back(sampleLogLine(record.timestamp(), record.vector()));
      }
    }
  }
  // Writes every logged line to the path and empties the log, also when the file
  // cannot be created or a write or the close fails (reported at level 4, answer false).
  bool writeLog(const std::string& path);
  // Removes and answers the logged lines; a sensor whose log is filled on another
  // thread overrides it to take its lock.
  virtual std::vector<std::string> takeLogLines();

 private:
  TimeSpan samplingInterval_;
  TimeSpan timeOffset_;
  // Guards the log and the kinds' last-logged marks: a sensor may be read from the
  // graph worker and a host thread at once, and saved from a third.
  std::mutex logMutex_;
  std::vector<std::string> logLines_;
  std::atomic<bool> logging_{false};
};

}  // namespace stelmar
