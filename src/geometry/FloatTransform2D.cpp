#include "geometry/FloatTransform2D.h"

#include <cfloat>
#include <cmath>
#include <array>

#include "base/Debug.h"
#include "base/Format.h"
#include "geometry/TransformFields.h"
#include "geometry/FloatTransform3D.h"

namespace stelmar {

static_assert(sizeof(FloatTransform2D) == 9 * sizeof(float), "the GPU layer uploads the nine fields as they stand");

using Fields = std::array<float, 9>;
using detail::fieldsOf;
constexpr auto fromFields = detail::fromFields<FloatTransform2D>;

FloatTransform2D operator*(FloatTransform2D x, FloatTransform2D y) {
  const Fields fx = fieldsOf(x);
  const Fields fy = fieldsOf(y);
  Fields r;
  for (int k = 0; k < 3; ++k) {
    for (int row = 0; row < 3; ++row) {
      r[k * 3 + row] = (fx[row] * fy[k * 3] + fx[3 + row] * fy[k * 3 + 1]) + fx[6 + row] * fy[k * 3 + 2];
    }
  }
  return fromFields(r);
}

FloatTransform2D operator/(FloatTransform2D m, float s) {
  Fields f = fieldsOf(m);
  for (float& v : f) v = v / s;
  return fromFields(f);
}

FloatTransform2D FloatTransform2D::createZRotation(float angle) {
  const float cs = std::cos(angle);
  const float sn = std::sin(angle);
  return {cs, sn, 0.0f, -sn, cs, 0.0f, 0.0f, 0.0f, 1.0f};
}

FloatTransform2D FloatTransform2D::createSimilarity(float tx, float ty, float scale, float angle) {
  const float cs = std::cos(angle);
  const float sn = std::sin(angle);
  return {scale * cs, scale * sn, 0.0f, -scale * sn, scale * cs, 0.0f, tx, ty, 1.0f};
}

FloatTransform2D FloatTransform2D::createSkewX(float angle) {
  FloatTransform2D t = identity();
  t.d = std::sin(angle);
  return t;
}

FloatTransform2D FloatTransform2D::createSkewY(float angle) {
  FloatTransform2D t = identity();
  t.b = std::sin(angle);
  return t;
}

FloatTransform2D FloatTransform2D::translate(FloatTransform2D m, float tx, float ty) {
  return createTranslation(tx, ty) * m;
}
FloatTransform2D FloatTransform2D::scale(FloatTransform2D m, float sx, float sy) { return createScaling(sx, sy) * m; }
FloatTransform2D FloatTransform2D::rotate(FloatTransform2D m, float angle) { return createZRotation(angle) * m; }
FloatTransform2D FloatTransform2D::skewX(FloatTransform2D m, float angle) { return createSkewX(angle) * m; }
FloatTransform2D FloatTransform2D::skewY(FloatTransform2D m, float angle) { return createSkewY(angle) * m; }
FloatTransform2D FloatTransform2D::flipX(FloatTransform2D m) { return createFlipX() * m; }
FloatTransform2D FloatTransform2D::flipY(FloatTransform2D m) { return createFlipY() * m; }

float FloatTransform2D::getScalingX(FloatTransform2D m) { return std::sqrt(m.a * m.a + m.b * m.b); }
float FloatTransform2D::getScalingY(FloatTransform2D m) { return std::sqrt(m.d * m.d + m.e * m.e); }
float FloatTransform2D::getRotation(FloatTransform2D m) { return std::atan2(m.b, m.a); }

float FloatTransform2D::get(FloatTransform2D m, int32_t column, int32_t row) {
  if (column < 0 || column > 2 || row < 0 || row > 2) return 0.0f;
  return fieldsOf(m)[column * 3 + row];
}

float FloatTransform2D::determinant(FloatTransform2D m) {
  return m.a * m.e * m.i + m.d * m.h * m.c + m.g * m.b * m.f - m.c * m.e * m.g - m.i * m.d * m.b - m.a * m.h * m.f;
}

bool FloatTransform2D::isInvertible(FloatTransform2D m) { return std::fabs(determinant(m)) > FLT_EPSILON; }

bool FloatTransform2D::isAffine(FloatTransform2D m) {
  return scalar::equals(m.c, 0.0f) && scalar::equals(m.f, 0.0f) && scalar::equals(m.i, 1.0f);
}

bool FloatTransform2D::isSimilarity(FloatTransform2D m) {
  return equals(m, createSimilarity(m.g, m.h, getScaling(m), getRotation(m)));
}

bool FloatTransform2D::isRigid(FloatTransform2D m) { return equals(m, createRigid(m.g, m.h, getRotation(m))); }

bool FloatTransform2D::equals(FloatTransform2D x, FloatTransform2D y) {
  const Fields fx = fieldsOf(x);
  const Fields fy = fieldsOf(y);
  for (int n = 0; n < 9; ++n) {
    if (!scalar::equals(fx[n], fy[n])) return false;
  }
  return true;
}

FloatTransform3D FloatTransform2D::multiplyFloatTransform3D(FloatTransform2D m, FloatTransform3D t) {
  return FloatTransform3D::fromFloatTransform2D(m) * t;
}

FloatTransform2D FloatTransform2D::inverse(FloatTransform2D m) {
  const float det = determinant(m);
  if (std::fabs(det) <= FLT_EPSILON) Debug::error("Determinant is zero in FloatTransform2D inverse()");
  return {(m.e * m.i - m.h * m.f) / det, (m.h * m.c - m.i * m.b) / det, (m.f * m.b - m.e * m.c) / det,
          (m.f * m.g - m.i * m.d) / det, (m.i * m.a - m.c * m.g) / det, (m.c * m.d - m.f * m.a) / det,
          (m.h * m.d - m.e * m.g) / det, (m.b * m.g - m.h * m.a) / det, (m.e * m.a - m.b * m.d) / det};
}

FloatPoint2D FloatTransform2D::transform(FloatTransform2D m, FloatPoint2D p) {
  const float w = m.c * p.x + m.f * p.y + m.i;
  return {(m.a * p.x + m.d * p.y + m.g) / w, (m.b * p.x + m.e * p.y + m.h) / w};
}

FloatPoint3D FloatTransform2D::transform(FloatTransform2D m, FloatPoint3D p) {
  return {m.a * p.x + m.d * p.y + m.g * p.z, m.b * p.x + m.e * p.y + m.h * p.z, m.c * p.x + m.f * p.y + m.i * p.z};
}

FloatVector3D FloatTransform2D::transform(FloatTransform2D m, FloatVector3D v) {
  return FloatPoint3D::toFloatVector3D(transform(m, FloatVector3D::toFloatPoint3D(v)));
}

FloatBox2D FloatTransform2D::transformBox(FloatTransform2D m, FloatBox2D box) {
  return FloatBox2D::createFromPoints(transform(m, box.leftTop), transform(m, FloatBox2D::rightBottom(box)));
}

FloatTransform2D FloatTransform2D::toNormalizedCoordinates(FloatTransform2D m, FloatVector2D size) {
  return createScaling(2.0f / size.x, 2.0f / size.y) * m * createScaling(size.x / 2.0f, size.y / 2.0f);
}

FloatTransform2D FloatTransform2D::toPixelCoordinates(FloatTransform2D m, FloatVector2D size) {
  return createScaling(size.x / 2.0f, size.y / 2.0f) * m * createScaling(2.0f / size.x, 2.0f / size.y);
}

std::string FloatTransform2D::toString(FloatTransform2D m) {
  const auto v = [](float x) { return static_cast<double>(x); };
  return format("%8f, %8f, %8f\t%8f, %8f, %8f\t%8f, %8f, %8f\t", v(m.a), v(m.b), v(m.c), v(m.d), v(m.e), v(m.f), v(m.g),
                v(m.h), v(m.i));
}

}  // namespace stelmar
