// Constructors of the geometry value records for the host.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"
#include "stelmar.h"

using stelmar::FloatBox2D;

// Field for field, as the header declares them.
static_assert(offsetof(stelmar_float_point_3d, z) == offsetof(stelmar::FloatPoint3D, z));
static_assert(offsetof(stelmar_float_vector_3d, z) == offsetof(stelmar::FloatVector3D, z));
static_assert(offsetof(stelmar_float_vector_2d, y) == offsetof(stelmar::FloatVector2D, y));
static_assert(offsetof(stelmar_int_vector_2d, y) == offsetof(stelmar::IntVector2D, y));
static_assert(offsetof(stelmar_float_box_2d, size) == offsetof(FloatBox2D, size));
static_assert(offsetof(stelmar_float_box_2d, size.y) == offsetof(FloatBox2D, size.y));

namespace {

// The C records mirror the library's values field for field, so a value crosses the
// boundary as a byte copy.
template <typename To, typename From>
To recordOf(const From& value) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From>);
  To record;
  std::memcpy(&record, &value, sizeof record);
  return record;
}

}  // namespace

extern "C" {

stelmar_float_point_3d stelmar_float_point_3d_new(float x, float y, float z) noexcept {
  return recordOf<stelmar_float_point_3d>(stelmar::FloatPoint3D::create(x, y, z));
}

stelmar_float_vector_3d stelmar_float_vector_3d_new(float x, float y, float z) noexcept {
  return recordOf<stelmar_float_vector_3d>(stelmar::FloatVector3D::create(x, y, z));
}

stelmar_float_vector_2d stelmar_float_vector_2d_new(float x, float y) noexcept {
  return recordOf<stelmar_float_vector_2d>(stelmar::FloatVector2D::create(x, y));
}

stelmar_int_vector_2d stelmar_int_vector_2d_new(int x, int y) noexcept {
  return recordOf<stelmar_int_vector_2d>(stelmar::IntVector2D::create(x, y));
}

stelmar_float_box_2d stelmar_float_box_2d_new(float left, float top, float width, float height) noexcept {
  return recordOf<stelmar_float_box_2d>(FloatBox2D::create({left, top}, {width, height}));
}

}  // extern "C"
