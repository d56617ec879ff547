/*
 * Holds the out-of-line functions of the three-dimensional value types: the signed angle,
 * component access by index and the conversions to and from text. The point types convert to the
 * matching vector type and reuse its code, so a point and a vector with equal components give the
 * same text.
 */
#include "geometry/Point3D.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "geometry/TextParts.h"

namespace stelmar {

float FloatVector3D::angle(FloatVector3D a, FloatVector3D b) {
  // Only the z component of the cross product gives the sign: vectors in the x-z plane
  // always give a non-negative angle.
  const float s = a.x * b.y - a.y * b.x < 0.0f ? -1.0f : 1.0f;
  // Rounding can carry the quotient slightly past 1 for parallel vectors, where acos would give
  // NaN, hence the clamp. For a = (1, 0, 0) and b = (0, -1, 0) the cross product's z is -1, so the
  // result is -pi/2.
  return s * std::acos(scalar::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (norm(a) * norm(b)), -1.0f, 1.0f));
}

float FloatVector3D::get(FloatVector3D v, int32_t index) {
  switch (index) {
    case 0:
      return v.x;
    case 1:
      return v.y;
    case 2:
      return v.z;
    default:
      Debug::error("Index out of bounds in FloatVector3D");
  }
}

std::string FloatVector3D::toString(FloatVector3D v, int32_t decimals) {
  const int d = text::decimalsForFormat(decimals);
  return format("%.*f, %.*f, %.*f", d, static_cast<double>(v.x), d, static_cast<double>(v.y), d,
                static_cast<double>(v.z));
}

FloatVector3D FloatVector3D::parse(std::string_view text) {
  // The parts are read by position, in the x, y, z order that toString writes.
  const auto parts = text::splitAtComma(text);
  return {text::floatPart(parts, 0), text::floatPart(parts, 1), text::floatPart(parts, 2)};
}

std::string FloatPoint3D::toString(FloatPoint3D p, int32_t decimals) {
  return FloatVector3D::toString(toFloatVector3D(p), decimals);
}

FloatPoint3D FloatPoint3D::parse(std::string_view text) {
  return FloatVector3D::toFloatPoint3D(FloatVector3D::parse(text));
}

std::string IntVector3D::toString(IntVector3D v) { return format("%d, %d, %d", v.x, v.y, v.z); }

IntVector3D IntVector3D::parse(std::string_view text) {
  const auto parts = text::splitAtComma(text);
  return {text::intPart(parts, 0), text::intPart(parts, 1), text::intPart(parts, 2)};
}

std::string IntPoint3D::toString(IntPoint3D p) { return IntVector3D::toString(toIntVector3D(p)); }

IntPoint3D IntPoint3D::parse(std::string_view text) { return IntVector3D::toIntPoint3D(IntVector3D::parse(text)); }

}  // namespace stelmar
