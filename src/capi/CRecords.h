/*
 * Copies records field by field in both directions, with the overload chosen by argument type, so
 * callers write fromC and toC for every kind of value. Nothing is checked, scaled or reordered,
 * and range checks are left to the receiver of the value.
 */
#pragma once

// Conversions between the C interface's value records and the library's own.
#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "stelmar.h"

namespace stelmar {

// Only the tick count crosses, so both sides must mean the same tick.
inline DateTime fromC(stelmar_date_time time) { return DateTime::fromTicks(time.ticks); }
inline stelmar_date_time toC(DateTime time) { return stelmar_date_time{time.ticks()}; }
inline TimeSpan fromC(stelmar_time_span span) { return TimeSpan::fromTicks(span.ticks); }
inline stelmar_time_span toC(TimeSpan span) { return stelmar_time_span{span.ticks()}; }
inline FloatVector2D fromC(stelmar_float_vector_2d v) { return FloatVector2D{v.x, v.y}; }
inline stelmar_float_vector_2d toC(FloatVector2D v) { return stelmar_float_vector_2d{v.x, v.y}; }
// Stored as given, like the integer box below.
inline FloatBox2D fromC(stelmar_float_box_2d box) {
  FloatBox2D result;
  result.leftTop = FloatPoint2D{box.left_top.x, box.left_top.y};
  result.size = FloatVector2D{box.size.x, box.size.y};
  return result;
}
inline stelmar_float_box_2d toC(FloatBox2D box) {
  // The braces fill the C record by position, so this depends on left_top being declared before
  // size, and x before y.
  return stelmar_float_box_2d{{box.leftTop.x, box.leftTop.y}, {box.size.x, box.size.y}};
}
inline IntVector2D fromC(stelmar_int_vector_2d v) { return IntVector2D{v.x, v.y}; }
inline stelmar_int_vector_2d toC(IntVector2D v) { return stelmar_int_vector_2d{v.x, v.y}; }
// Stored as given: the host's box is not normalised.
inline IntBox2D fromC(stelmar_int_box_2d box) {
  IntBox2D result;
  result.leftTop = IntPoint2D{box.left_top.x, box.left_top.y};
  result.size = IntVector2D{box.size.x, box.size.y};
  return result;
}
inline stelmar_int_box_2d toC(IntBox2D box) {
  return stelmar_int_box_2d{{box.leftTop.x, box.leftTop.y}, {box.size.x, box.size.y}};
}

}  // namespace stelmar
