#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "geometry/Point3D.h"
#include "geometry/Quaternion.h"

namespace stelmar {

// A time-stamped three-component sample. The tag keeps the angular velocity,
// acceleration and lens position records distinct types with one layout: three f32,
// four bytes of padding, then the timestamp (24 bytes, the layout of the C records).
template <typename Tag>
struct VectorMeasurement {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  DateTime time;

  static VectorMeasurement create(FloatVector3D v, DateTime timestamp) { return {v.x, v.y, v.z, timestamp}; }
  FloatVector3D vector() const { return {x, y, z}; }
  DateTime timestamp() const { return time; }
  // |x|, |y| and |z| below 100 and a timestamp that is not the "no time" mark 0.
  bool isValid() const;
};

struct AngularVelocityTag {};
struct AccelerationTag {};
struct LensPositionTag {};

// Radians per second about the device axes.
using AngularVelocityMeasurement = VectorMeasurement<AngularVelocityTag>;
using AccelerationMeasurement = VectorMeasurement<AccelerationTag>;
using LensPositionMeasurement = VectorMeasurement<LensPositionTag>;

struct OrientationMeasurement {
  Quaternion orientation;
  DateTime time;

  static OrientationMeasurement create(Quaternion q, DateTime timestamp) { return {q, timestamp}; }
  Quaternion vector() const { return orientation; }
  DateTime timestamp() const { return time; }
};

static_assert(sizeof(AngularVelocityMeasurement) == 24 && alignof(AngularVelocityMeasurement) == 8);
static_assert(sizeof(OrientationMeasurement) == 24 && alignof(OrientationMeasurement) == 8);

// A set of samples in the order they were added; nothing sorts them. Callers read, add
// and iterate the records through the list directly.
template <typename Record>
class MeasurementSet {
 public:
  using RecordType = Record;
  static constexpr size_t kInitialCapacity = 32;

  MeasurementSet() { samples_.reserve(kInitialCapacity); }
  MeasurementSet(const MeasurementSet&) = delete;
  MeasurementSet& operator=(const MeasurementSet&) = delete;
  virtual ~MeasurementSet() = default;

  std::vector<Record>& samples() { return samples_; }
  const std::vector<Record>& samples() const { return samples_; }
  void add(const Record& record) { samples_.push_back(record); }
  size_t count() const { return samples_.size(); }
  bool isEmpty() const { return samples_.empty(); }

 private:
  std::vector<Record> samples_;
};

// Angular velocity and acceleration sets can check themselves: a set is valid when it
// has at least one record and every record is valid.
template <typename Record>
class CheckedMeasurementSet : public MeasurementSet<Record> {
 public:
  bool isValid() const;
  // "Sample count: N", then one line per record.
  std::string dump() const;
  // True for a valid set; otherwise prints the invalid-set message with the dump at
  // level 4 and answers false.
  bool validate() const;

 protected:
  virtual const char* sampleName() const = 0;
  virtual const char* setName() const = 0;
};

class AngularVelocityMeasurements final : public CheckedMeasurementSet<AngularVelocityMeasurement> {
 protected:
  const char* sampleName() const override { return "angular velocity"; }
  const char* setName() const override { return "angular velocity measurements"; }
};

class AccelerationMeasurements final : public CheckedMeasurementSet<AccelerationMeasurement> {
 protected:
  const char* sampleName() const override { return "acceleration"; }
  const char* setName() const override { return "acceleration measurements"; }
};

class LensPositionMeasurements final : public MeasurementSet<LensPositionMeasurement> {};

class OrientationMeasurements final : public MeasurementSet<OrientationMeasurement> {};

}  // namespace stelmar
