/*
 * Loads recorded sensor text files into memory and answers time windows from them. Each open
 * function checks that its file exists, parses it and hands the samples to a sensor. The gyroscope
 * and accelerometer wrap them in a sample function for their callback base classes, while the lens
 * position and orientation sensors keep them and select in fetchMeasurements. Both routes end in
 * selectRecordedWindow, which relies on file order and does not sort.
 */
#include "sensors/RecordedFileSensors.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/TextFields.h"
#include "base/TextFile.h"

namespace stelmar {

namespace {

// The number of values that follow the ticks on a line. Both the field count check and the parsing
// loop use it, so a record type with another count needs its own specialization.
template <typename Record>
constexpr size_t kValueCount = 3;
template <>
constexpr size_t kValueCount<OrientationMeasurement> = 4;

// The caller must have checked that there are at least kValueCount + 1 fields, since they are
// indexed without a test here. Further fields are ignored, and record is left untouched when a
// field does not parse.
template <typename Record>
bool parseRecord(const std::vector<std::string_view>& fields, Record& record) {
  uint64_t ticks = 0;
  float v[4] = {};
  if (!parseField(fields[0], ticks)) return false;
  for (size_t i = 0; i < kValueCount<Record>; ++i) {
    if (!parseField(fields[i + 1], v[i])) return false;
  }
  // The branch must be chosen at compile time, because the two create functions take different
  // value types and only one of them fits a given Record.
  if constexpr (std::is_same_v<Record, OrientationMeasurement>) {
    record = OrientationMeasurement::create(Quaternion{v[0], v[1], v[2], v[3]}, DateTime::fromTicks(ticks));
  } else {
    record = Record::create({v[0], v[1], v[2]}, DateTime::fromTicks(ticks));
  }
  return true;
}

// Copies of the sample function share this one constant vector, so copying the function does not
// copy the recording, and the samples live as long as the last copy.
template <typename Record>
std::shared_ptr<const std::vector<Record>> sharedSamples(std::vector<Record> samples) {
  return std::make_shared<const std::vector<Record>>(std::move(samples));
}

// The callback path's sample function over a loaded recording.
template <typename Set>
SampleFunction<Set> selector(std::vector<typename Set::RecordType> samples) {
  auto records = sharedSamples(std::move(samples));
  return [records](DateTime start, TimeSpan length) -> Set* {
    auto set = std::make_unique<Set>();
    set->samples() = selectRecordedWindow(*records, start, length);
    // The raw pointer carries ownership: whoever calls the sample function must delete the set.
    return set.release();
  };
}

// True means that the file was there, not that it held samples: an empty file gives true and an
// empty vector. When the path does not exist, samples stays as it was.
template <typename Record>
bool openRecording(const std::string& path, const char* usingText, std::vector<Record>& samples) {
  if (!TextFileReader::exists(path)) {
    Debug::print("Cannot open path: " + path, 2);
    return false;
  }
  Debug::print(usingText + path, 2);
  samples = loadRecordedSamples<Record>(path);
  return true;
}

// The offset is sensor clock minus frame clock, so it is added to look up the window and
// subtracted from each record handed out. With an offset of 5, a window from 100 is searched from
// 105, and a record stamped 107 comes out as 102.
template <typename Set>
std::unique_ptr<Set> selectInFrameTime(const std::vector<typename Set::RecordType>& samples, DateTime from,
                                       TimeSpan length, TimeSpan offset) {
  auto result = std::make_unique<Set>();
  for (const auto& record : selectRecordedWindow(samples, from + offset, length)) {
    result->add(Set::RecordType::create(record.vector(), record.timestamp() - offset));
  }
  return result;
}

}  // namespace

template <typename Record>
std::vector<Record> loadRecordedSamples(const std::string& path) {
  std::vector<Record> records;
  const std::unique_ptr<TextFileReader> reader = TextFileReader::open(path);
  if (reader == nullptr) {
    Debug::print("Cannot open path: " + path, 4);
    return records;
  }
  std::string line;
  size_t lineNumber = 0;
  while (reader->readLine(line)) {
    // Counted before the checks, so that the message names lines from 1 and includes those skipped
    // earlier.
    ++lineNumber;
    const std::vector<std::string_view> fields = splitAtSpaces(line);
    // The ticks take one field besides the values: 4 fields are needed for a vector and 5 for an
    // orientation.
    if (fields.size() < kValueCount<Record> + 1) break;
    Record record;
    if (!parseRecord(fields, record)) {
      Debug::print(format("%s: skipping malformed line %zu", path.c_str(), lineNumber), 4);
      continue;
    }
    records.push_back(record);
  }
  return records;
}

template <typename Record>
std::vector<Record> selectRecordedWindow(const std::vector<Record>& records, DateTime from, TimeSpan length) {
  if (records.empty()) return {};
  const DateTime end = from + length;
  // Records at 10, 20, 30 and 40 with a window from 22 to 32 give lo = 1 and hi = 3, so 20, 30 and
  // 40 are answered. The extra record on each side lets a caller interpolate up to the window's
  // ends.
  size_t lo = 0;
  // Runs through to the end because file order need not be time order; the last earlier record
  // counts, even behind later ones.
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].timestamp() < from) lo = i;
  }
  // Stays at the last record when none lies after the end. A window wholly past the recording thus
  // answers its last record, and one wholly before it the first.
  size_t hi = records.size() - 1;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].timestamp() > end) {
      hi = i;
      break;
    }
  }
  // Records out of time order can put the first later record before the last
  // earlier one.
  if (lo > hi) return {};
  return std::vector<Record>(records.begin() + static_cast<std::ptrdiff_t>(lo),
                             records.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
}

// The template bodies are in this source file, so other sources can link only to the record types
// instantiated here. A new record type needs a line for each of the two functions.
template std::vector<AngularVelocityMeasurement> loadRecordedSamples(const std::string&);
template std::vector<AccelerationMeasurement> loadRecordedSamples(const std::string&);
template std::vector<LensPositionMeasurement> loadRecordedSamples(const std::string&);
template std::vector<OrientationMeasurement> loadRecordedSamples(const std::string&);
template std::vector<AngularVelocityMeasurement> selectRecordedWindow(const std::vector<AngularVelocityMeasurement>&,
                                                                      DateTime, TimeSpan);
template std::vector<AccelerationMeasurement> selectRecordedWindow(const std::vector<AccelerationMeasurement>&,
                                                                   DateTime, TimeSpan);
template std::vector<LensPositionMeasurement> selectRecordedWindow(const std::vector<LensPositionMeasurement>&,
                                                                   DateTime, TimeSpan);
template std::vector<OrientationMeasurement> selectRecordedWindow(const std::vector<OrientationMeasurement>&,
                                                                  DateTime, TimeSpan);

GyroFileSensor::GyroFileSensor(std::vector<AngularVelocityMeasurement> samples, TimeSpan samplingInterval,
                               TimeSpan timeOffset, FloatVector3D bias)
    : GyroSensor(selector<AngularVelocityMeasurements>(std::move(samples)), samplingInterval) {
  // The base constructor takes only the sample function and the interval, so the offset and the
  // bias follow through the setters.
  setTimeOffset(timeOffset);
  setBias(bias);
}

std::unique_ptr<GyroFileSensor> GyroFileSensor::open(const std::string& prefix, TimeSpan samplingInterval,
                                                     TimeSpan timeOffset, FloatVector3D bias) {
  std::vector<AngularVelocityMeasurement> samples;
  if (!openRecording(prefix + ".angularVelocityData", "Using angular velocity data: ", samples)) return nullptr;
  return std::make_unique<GyroFileSensor>(std::move(samples), samplingInterval, timeOffset, bias);
}

AccelerometerFileSensor::AccelerometerFileSensor(std::vector<AccelerationMeasurement> samples,
                                                 TimeSpan samplingInterval, TimeSpan timeOffset)
    : Accelerometer(selector<AccelerationMeasurements>(std::move(samples)), samplingInterval) {
  setTimeOffset(timeOffset);
}

std::unique_ptr<AccelerometerFileSensor> AccelerometerFileSensor::open(const std::string& prefix,
                                                                       TimeSpan samplingInterval,
                                                                       TimeSpan timeOffset) {
  std::vector<AccelerationMeasurement> samples;
  if (!openRecording(prefix + ".accelerationData", "Using acceleration data: ", samples)) return nullptr;
  return std::make_unique<AccelerometerFileSensor>(std::move(samples), samplingInterval, timeOffset);
}

LensPositionFileSensor::LensPositionFileSensor(std::vector<LensPositionMeasurement> samples,
                                               TimeSpan samplingInterval, TimeSpan timeOffset)
    : LensPositionSensor(samplingInterval, timeOffset), samples_(std::move(samples)) {}

std::unique_ptr<LensPositionFileSensor> LensPositionFileSensor::open(const std::string& prefix,
                                                                     TimeSpan samplingInterval,
                                                                     TimeSpan timeOffset) {
  std::vector<LensPositionMeasurement> samples;
  if (!openRecording(prefix + ".lensPositionData", "Using lens position data: ", samples)) return nullptr;
  return std::make_unique<LensPositionFileSensor>(std::move(samples), samplingInterval, timeOffset);
}

std::unique_ptr<LensPositionMeasurements> LensPositionFileSensor::fetchMeasurements(DateTime from,
                                                                                    TimeSpan length) {
  // The zero offset leaves the times in the sensor's clock; passing timeOffset() here would apply
  // the offset twice for fetchTransformed.
  return selectInFrameTime<LensPositionMeasurements>(samples_, from, length, TimeSpan::zero());
}

OrientationFileSensor::OrientationFileSensor(std::vector<OrientationMeasurement> samples,
                                             TimeSpan samplingInterval, TimeSpan timeOffset)
    : OrientationSensor(samplingInterval, timeOffset), samples_(std::move(samples)) {}

std::unique_ptr<OrientationFileSensor> OrientationFileSensor::open(const std::string& prefix,
                                                                   TimeSpan samplingInterval) {
  std::vector<OrientationMeasurement> samples;
  if (!openRecording(prefix + ".orientationData", "Using orientation data: ", samples)) return nullptr;
  return std::make_unique<OrientationFileSensor>(std::move(samples), samplingInterval, TimeSpan::zero());
}

std::unique_ptr<OrientationMeasurements> OrientationFileSensor::fetchMeasurements(DateTime from, TimeSpan length) {
  // Only the count itself matters and it orders no other data, so relaxed access is enough.
  fetchCount_.fetch_add(1, std::memory_order_relaxed);
  // Unlike the lens positions, these records leave with the offset already taken out.
  return selectInFrameTime<OrientationMeasurements>(samples_, from, length, timeOffset());
}

}  // namespace stelmar
