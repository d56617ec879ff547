/*
 * Holds what the sensor kinds share: the interval check, the log line format and the log of
 * delivered samples. Lines gather under logMutex_ until writeLog takes them all and writes them to
 * a file.
 */
#include "sensors/SensorBase.h"

#include <memory>
#include <utility>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextFile.h"

namespace stelmar {

// At least eight characters per value, with six decimals: 0.5 becomes 0.500000. The order is that
// of the recorded files, ticks first.
std::string sampleLogLine(DateTime timestamp, FloatVector3D v) {
  return format("%llu %8f %8f %8f\n", static_cast<unsigned long long>(timestamp.ticks()), static_cast<double>(v.x),
                static_cast<double>(v.y), static_cast<double>(v.z));
}

std::string sampleLogLine(DateTime timestamp, Quaternion q) {
  return format("%llu %8f %8f %8f %8f\n", static_cast<unsigned long long>(timestamp.ticks()),
                static_cast<double>(q.w), static_cast<double>(q.x), static_cast<double>(q.y),
                static_cast<double>(q.z));
}

TimeSpan requirePositiveInterval(TimeSpan samplingInterval, const char* sensorName) {
  if (samplingInterval.ticks() <= 0) {
    Debug::error(format("%s: sampling interval must be positive, got %lld ticks", sensorName,
                        static_cast<long long>(samplingInterval.ticks())));
  }
  return samplingInterval;
}

MotionSensorBase::MotionSensorBase(TimeSpan samplingInterval, TimeSpan timeOffset)
    : samplingInterval_(samplingInterval), timeOffset_(timeOffset) {
  // During construction this virtual call reaches this class's own version, not an override.
  setLogging(false);
}

void MotionSensorBase::save(const std::string&) { Debug::error("save Unimplemented for MotionSensor!"); }

void MotionSensorBase::appendLogLine(std::string line) {
  std::lock_guard<std::mutex> lock(logMutex_);
  logLines_.push_back(std::move(line));
}

std::vector<std::string> MotionSensorBase::takeLogLines() {
  std::vector<std::string> lines;
  std::lock_guard<std::mutex> lock(logMutex_);
  // The swap keeps the lock short: no line is copied, and the file is written without holding it.
  lines.swap(logLines_);
  return lines;
}

bool MotionSensorBase::writeLog(const std::string& path) {
  const std::vector<std::string> lines = takeLogLines();
  // Declared outside the try block, so that the handler covers only creating the file and not the
  // writing.
  std::unique_ptr<TextFileWriter> writer;
  try {
    writer = std::make_unique<TextFileWriter>(path);
  } catch (const Exception&) {
    // Only the failure to create the file is expected (a missing directory); saving
    // goes on with the next sensor.
    Debug::print(format("Couldn't create file: %s", path.c_str()), 4);
    return false;
  }
  return writer->writeLinesAndClose(lines);
}

}  // namespace stelmar
