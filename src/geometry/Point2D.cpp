/*
 * Implements the signed angle and the text conversions of the 2D types. The point versions convert
 * to the matching vector type and back, so the text form is defined once for floats and once for
 * integers.
 */
#include "geometry/Point2D.h"

#include "base/Format.h"
#include "geometry/TextParts.h"

namespace stelmar {

float FloatVector2D::angle(FloatVector2D a, FloatVector2D b) {
  // The cross product gives the sign: from (1, 0) to (0, 1) is +pi/2, the reverse -pi/2. Exactly
  // opposite vectors have a cross product of 0 and give +pi. The clamp is needed because rounding
  // can push the quotient just past 1, where acos returns NaN.
  const float s = a.x * b.y - a.y * b.x < 0.0f ? -1.0f : 1.0f;
  // A zero-length operand makes the quotient NaN, which passes the clamp on purpose.
  return s * std::acos(scalar::clamp((a.x * b.x + a.y * b.y) / (norm(a) * norm(b)), -1.0f, 1.0f));
}

std::string FloatVector2D::toString(FloatVector2D v, int32_t decimals) {
  const int d = text::decimalsForFormat(decimals);
  return format("%.*f, %.*f", d, static_cast<double>(v.x), d, static_cast<double>(v.y));
}

FloatVector2D FloatVector2D::parse(std::string_view text) {
  const auto parts = text::splitAtComma(text);
  return {text::floatPart(parts, 0), text::floatPart(parts, 1)};
}

std::string FloatPoint2D::toString(FloatPoint2D p, int32_t decimals) {
  return FloatVector2D::toString(toFloatVector2D(p), decimals);
}

FloatPoint2D FloatPoint2D::parse(std::string_view text) {
  return FloatVector2D::toFloatPoint2D(FloatVector2D::parse(text));
}

std::string IntVector2D::toString(IntVector2D v) { return format("%d, %d", v.x, v.y); }

IntVector2D IntVector2D::parse(std::string_view text) {
  const auto parts = text::splitAtComma(text);
  return {text::intPart(parts, 0), text::intPart(parts, 1)};
}

std::string IntPoint2D::toString(IntPoint2D p) { return IntVector2D::toString(toIntVector2D(p)); }

IntPoint2D IntPoint2D::parse(std::string_view text) { return IntVector2D::toIntPoint2D(IntVector2D::parse(text)); }

}  // namespace stelmar
