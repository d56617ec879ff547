// The measurement record and set exports.

#include "capi/CRecords.h"
#include "capi/Handles.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "sensors/Measurements.h"
#include "stelmar.h"

namespace stelmar {
namespace {

static_assert(sizeof(stelmar_angular_velocity_measurement) == sizeof(AngularVelocityMeasurement));
static_assert(sizeof(stelmar_acceleration_measurement) == sizeof(AccelerationMeasurement));
static_assert(sizeof(stelmar_lens_position_measurement) == sizeof(LensPositionMeasurement));

template <typename Set, typename Handle>
Set& setOf(Handle* handle, const char* function) {
  return objectOf<Set>(handle, function, "set is NULL");
}

template <typename Record, typename CRecord>
Record fromCRecord(const CRecord& r) {
  return Record::create(FloatVector3D{r.x, r.y, r.z}, fromC(r.timestamp));
}

}  // namespace
}  // namespace stelmar

using namespace stelmar;

extern "C" {

stelmar_angular_velocity_measurement stelmar_angular_velocity_measurement_new(float x, float y, float z,
                                                                              stelmar_date_time timestamp) noexcept {
  return stelmar_angular_velocity_measurement{x, y, z, timestamp};
}

stelmar_acceleration_measurement stelmar_acceleration_measurement_new(float x, float y, float z,
                                                                      stelmar_date_time timestamp) noexcept {
  return stelmar_acceleration_measurement{x, y, z, timestamp};
}

stelmar_lens_position_measurement stelmar_lens_position_measurement_new(stelmar_float_point_3d position,
                                                                        stelmar_date_time timestamp) noexcept {
  return stelmar_lens_position_measurement{position.x, position.y, position.z, timestamp};
}

stelmar_angular_velocity_measurements* stelmar_angular_velocity_measurements_new_v2(void) noexcept {
  return reinterpret_cast<stelmar_angular_velocity_measurements*>(new AngularVelocityMeasurements());
}

stelmar_acceleration_measurements* stelmar_acceleration_measurements_new(void) noexcept {
  return reinterpret_cast<stelmar_acceleration_measurements*>(new AccelerationMeasurements());
}

stelmar_lens_position_measurements* stelmar_lens_position_measurements_new_v2(void) noexcept {
  return reinterpret_cast<stelmar_lens_position_measurements*>(new LensPositionMeasurements());
}

void stelmar_angular_velocity_measurements_add(stelmar_angular_velocity_measurements* set,
                                               stelmar_angular_velocity_measurement measurement) noexcept {
  setOf<AngularVelocityMeasurements>(set, __func__).add(fromCRecord<AngularVelocityMeasurement>(measurement));
}

void stelmar_acceleration_measurements_add(stelmar_acceleration_measurements* set,
                                           stelmar_acceleration_measurement measurement) noexcept {
  setOf<AccelerationMeasurements>(set, __func__).add(fromCRecord<AccelerationMeasurement>(measurement));
}

void stelmar_lens_position_measurements_add(stelmar_lens_position_measurements* set,
                                            stelmar_lens_position_measurement measurement) noexcept {
  setOf<LensPositionMeasurements>(set, __func__).add(fromCRecord<LensPositionMeasurement>(measurement));
}

void stelmar_angular_velocity_measurements_free(stelmar_angular_velocity_measurements* set) noexcept {
  delete reinterpret_cast<AngularVelocityMeasurements*>(set);
}

void stelmar_acceleration_measurements_free(stelmar_acceleration_measurements* set) noexcept {
  delete reinterpret_cast<AccelerationMeasurements*>(set);
}

void stelmar_lens_position_measurements_free(stelmar_lens_position_measurements* set) noexcept {
  delete reinterpret_cast<LensPositionMeasurements*>(set);
}

}  // extern "C"
