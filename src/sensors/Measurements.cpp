/*
 * Decides whether sensor samples are plausible and renders them as text. A set's validate calls
 * isValid, which asks its records in turn, and builds the dump only when that fails.
 */
#include "sensors/Measurements.h"

#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {
// Exclusive: 99.9 passes, while 100 and -100 fail.
constexpr float kValidLimit = 100.0f;
}

template <typename Tag>
bool VectorMeasurement<Tag>::isValid() const {
  // NaN components fail the comparisons and so make the record invalid.
  return std::fabs(x) < kValidLimit && std::fabs(y) < kValidLimit && std::fabs(z) < kValidLimit && time.ticks() != 0;
}

template struct VectorMeasurement<AngularVelocityTag>;
template struct VectorMeasurement<AccelerationTag>;
template struct VectorMeasurement<LensPositionTag>;

template <typename Record>
bool CheckedMeasurementSet<Record>::isValid() const {
  // Without this an empty set would pass, since the loop would find nothing wrong.
  if (this->isEmpty()) {
    return false;
  }
  for (const Record& record : this->samples()) {
    if (!record.isValid()) {
      return false;
    }
  }
  return true;
}

template <typename Record>
std::string CheckedMeasurementSet<Record>::dump() const {
  std::string text = format("Sample count: %d", static_cast<int>(this->count()));
  for (const Record& record : this->samples()) {
    // The newline comes before each record, so the text has no trailing one.
    text += format("\nTimestamp: %llu, %s: (%.6f, %.6f, %.6f)", static_cast<unsigned long long>(record.time.ticks()),
                   sampleName(), static_cast<double>(record.x), static_cast<double>(record.y),
                   static_cast<double>(record.z));
  }
  return text;
}

template <typename Record>
bool CheckedMeasurementSet<Record>::validate() const {
  if (isValid()) {
    return true;
  }
  Debug::print(format("Invalid set of %s:\n", setName()) + dump(), 4);
  return false;
}

// Lens position and orientation sets derive from the plain MeasurementSet and need no line here.
template class CheckedMeasurementSet<AngularVelocityMeasurement>;
template class CheckedMeasurementSet<AccelerationMeasurement>;

}  // namespace stelmar
