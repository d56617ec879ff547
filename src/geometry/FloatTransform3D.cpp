/*
 * Builds, combines, inverts and measures 4x4 float transforms. Code that needs indices copies the
 * sixteen fields into an array where column * 4 + row finds an element, and fromFields turns a
 * result array back into a transform. The modifiers build an elementary matrix and multiply it
 * from the left through operator*. determinant and inverse share one adjugate, so both work from
 * the same cofactors. Transforms are passed and returned as values or const references, and no
 * state is kept between calls.
 */
#include "geometry/FloatTransform3D.h"

#include <cfloat>
#include <cmath>
#include <array>

#include "base/Debug.h"
#include "base/Format.h"
#include "geometry/TransformFields.h"

namespace stelmar {

// An added member or padding between the fields changes the size and stops the build here.
static_assert(sizeof(FloatTransform3D) == 16 * sizeof(float), "the GPU layer uploads the sixteen fields as they stand");

using Fields = std::array<float, 16>;
using detail::fieldsOf;
constexpr auto fromFields = detail::fromFields<FloatTransform3D>;

namespace {

// The 3x3 minor of the element (skipRow, skipColumn), rows and columns in ascending
// order, expanded by the rule of Sarrus in a fixed term order (the rounding of the
// inverse depends on it).
float minor3(const float* v, int skipRow, int skipColumn) {
  // The original indices that survive, so skipRow 1 leaves rows {0, 2, 3}. Both skip arguments
  // must lie in 0..3; otherwise nothing is skipped and a fourth index is written past the end.
  int rows[3];
  int columns[3];
  for (int n = 0, r = 0, c = 0; n < 4; ++n) {
    if (n != skipRow) rows[r++] = n;
    if (n != skipColumn) columns[c++] = n;
  }
  // Maps a position in the minor to storage. With row 0 and column 0 skipped, at(0, 1) reads v[2 *
  // 4 + 1] = v[9], the field j.
  const auto at = [&](int r, int c) { return v[columns[c] * 4 + rows[r]]; };
  return at(0, 0) * at(1, 1) * at(2, 2) + at(0, 1) * at(1, 2) * at(2, 0) + at(0, 2) * at(1, 0) * at(2, 1) -
         at(0, 0) * at(1, 2) * at(2, 1) - at(2, 2) * at(0, 1) * at(1, 0) - at(2, 0) * at(1, 1) * at(0, 2);
}

// The adjugate in storage order: field (row r, column k) is the cofactor of the
// element (k, r).
Fields adjugate(const Fields& f) {
  Fields adj;
  for (int k = 0; k < 4; ++k) {
    for (int r = 0; r < 4; ++r) {
      // Passing k as the row and r as the column makes the transposition. The entry at row 1,
      // column 0 is therefore the minor without row 0 and column 1, negated because 1 + 0 is odd.
      const float minor = minor3(f.data(), k, r);
      adj[k * 4 + r] = (r + k) % 2 == 0 ? minor : -minor;
    }
  }
  return adj;
}

float determinantFrom(const Fields& f, const Fields& adj) {
  // Expansion along the first column of f: entries 0, 4, 8 and 12 of adj are its first row, which
  // holds the cofactors of a, b, c and d.
  return f[0] * adj[0] + f[1] * adj[4] + f[2] * adj[8] + f[3] * adj[12];
}

}  // namespace

FloatTransform3D operator*(const FloatTransform3D& x, const FloatTransform3D& y) {
  const Fields fx = fieldsOf(x);
  const Fields fy = fieldsOf(y);
  Fields r;
  for (int k = 0; k < 4; ++k) {
    // Column k of the result is x applied to column k of y.
    const float* col = fy.data() + k * 4;
    for (int row = 0; row < 4; ++row) {
      r[k * 4 + row] =
          ((fx[row] * col[0] + fx[4 + row] * col[1]) + fx[8 + row] * col[2]) + fx[12 + row] * col[3];
    }
  }
  return fromFields(r);
}

// Angles are in radians. The fields start at zero, so only the non-zero ones are set. A quarter
// turn takes the y axis to the z axis here, z to x in createRotationY and x to y in
// createRotationZ.
FloatTransform3D FloatTransform3D::createRotationX(float angle) {
  FloatTransform3D t;
  t.a = 1.0f;
  t.f = std::cos(angle);
  t.g = std::sin(angle);
  t.j = std::sin(-angle);
  t.k = std::cos(angle);
  t.p = 1.0f;
  return t;
}

FloatTransform3D FloatTransform3D::createRotationY(float angle) {
  FloatTransform3D t;
  t.a = std::cos(angle);
  t.c = std::sin(-angle);
  t.i = std::sin(angle);
  t.k = std::cos(angle);
  t.f = 1.0f;
  t.p = 1.0f;
  return t;
}

FloatTransform3D FloatTransform3D::createRotationZ(float angle) {
  FloatTransform3D t;
  t.a = std::cos(angle);
  t.b = std::sin(angle);
  t.e = std::sin(-angle);
  t.f = std::cos(angle);
  t.k = 1.0f;
  t.p = 1.0f;
  return t;
}

FloatTransform3D FloatTransform3D::fromFloatTransform2D(FloatTransform2D m) {
  FloatTransform3D t;
  t.a = m.a;
  t.b = m.b;
  // The projective row (c, f, i) of the 2D transform moves to the fourth row (d, h, p), which
  // leaves the third row and column free for z.
  t.d = m.c;
  t.e = m.d;
  t.f = m.e;
  t.h = m.f;
  t.k = 1.0f;
  t.m = m.g;
  t.n = m.h;
  t.p = m.i;
  return t;
}

// The shift is not scaled by t: translating a scaling by 2 along x by 1 sends x = 1 to 3, not to
// 4.
FloatTransform3D FloatTransform3D::translate(FloatTransform3D t, float x, float y, float z) {
  return createTranslation(x, y, z) * t;
}
// The rows of t are scaled, its translation included: m = 5 with sx = 2 becomes 10.
FloatTransform3D FloatTransform3D::scale(FloatTransform3D t, float sx, float sy, float sz) {
  return createScaling(sx, sy, sz) * t;
}
FloatTransform3D FloatTransform3D::rotateX(FloatTransform3D t, float angle) { return createRotationX(angle) * t; }
FloatTransform3D FloatTransform3D::rotateY(FloatTransform3D t, float angle) { return createRotationY(angle) * t; }
FloatTransform3D FloatTransform3D::rotateZ(FloatTransform3D t, float angle) { return createRotationZ(angle) * t; }
FloatTransform3D FloatTransform3D::flipX(FloatTransform3D t) { return createFlipX() * t; }
FloatTransform3D FloatTransform3D::flipY(FloatTransform3D t) { return createFlipY() * t; }
FloatTransform3D FloatTransform3D::flipZ(FloatTransform3D t) { return createFlipZ() * t; }

FloatTransform3D FloatTransform3D::aroundCenter(FloatTransform3D t, FloatPoint3D center) {
  // Read from right to left: the centre goes to the origin, t acts, and the centre goes back.
  // Scaling by 2 about x = 1 takes x = 3 to 2, then 4, then 5.
  return createTranslation(center) * t * createTranslation(FloatPoint3D::negate(center));
}

// The scalings are the lengths of the first three columns, so a flip does not show: createFlipX()
// also yields 1.
float FloatTransform3D::getScalingX(FloatTransform3D t) { return std::sqrt(t.a * t.a + t.b * t.b + t.c * t.c); }
float FloatTransform3D::getScalingY(FloatTransform3D t) { return std::sqrt(t.e * t.e + t.f * t.f + t.g * t.g); }
float FloatTransform3D::getScalingZ(FloatTransform3D t) { return std::sqrt(t.i * t.i + t.j * t.j + t.k * t.k); }

float FloatTransform3D::get(FloatTransform3D t, int32_t column, int32_t row) {
  if (column < 0 || column > 3 || row < 0 || row > 3) return 0.0f;
  return fieldsOf(t)[column * 4 + row];
}

bool FloatTransform3D::equals(FloatTransform3D x, FloatTransform3D y) {
  const Fields fx = fieldsOf(x);
  const Fields fy = fieldsOf(y);
  for (int n = 0; n < 16; ++n) {
    if (!scalar::equals(fx[n], fy[n])) return false;
  }
  return true;
}

FloatTransform3D FloatTransform3D::multiplyFloatTransform2D(FloatTransform3D t, FloatTransform2D m) {
  return t * fromFloatTransform2D(m);
}

float FloatTransform3D::determinant(FloatTransform3D t) {
  const Fields f = fieldsOf(t);
  return determinantFrom(f, adjugate(f));
}

FloatTransform3D FloatTransform3D::inverse(FloatTransform3D t) {
  const Fields f = fieldsOf(t);
  Fields adj = adjugate(f);
  const float det = determinantFrom(f, adj);
  if (det == 0.0f) Debug::error("Determinant is zero in FloatTransform3D inverse()");
  // Dividing directly avoids forming 1 / det, which can overflow for a tiny determinant. A NaN
  // determinant is not equal to zero, so it passes the test above and fills the result with NaN.
  for (float& v : adj) v = v / det;
  return fromFields(adj);
}

FloatBox2D FloatTransform3D::transformBox(FloatTransform3D t, FloatBox2D box, float z) {
  return FloatBox2D::createFromPoints(projectPoint2D(t, box.leftTop, z),
                                      projectPoint2D(t, FloatBox2D::rightBottom(box), z));
}

VectorList<FloatPoint2D> FloatTransform3D::transformBoxCorners(FloatTransform3D t, FloatBox2D box, float z) {
  // The order walks around the outline, so neighbouring entries share an edge.
  VectorList<FloatPoint2D> corners;
  corners.add(projectPoint2D(t, box.leftTop, z));
  corners.add(projectPoint2D(t, FloatBox2D::leftBottom(box), z));
  corners.add(projectPoint2D(t, FloatBox2D::rightBottom(box), z));
  corners.add(projectPoint2D(t, FloatBox2D::rightTop(box), z));
  return corners;
}

FloatTransform3D FloatTransform3D::toNormalizedCoordinates(FloatTransform3D t, FloatVector2D size) {
  // For a size of 200 by 100, a translation of (50, 25) becomes (0.5, 0.5), and b is multiplied by
  // (2 / 100) * (200 / 2) = 2. Both size components must be non-zero, since they are divisors.
  return createScaling(2.0f / size.x, 2.0f / size.y, 2.0f / size.x) * t *
         createScaling(size.x / 2.0f, size.y / 2.0f, size.x / 2.0f);
}

FloatTransform3D FloatTransform3D::toPixelCoordinates(FloatTransform3D t, FloatVector2D size) {
  return createScaling(size.x / 2.0f, size.y / 2.0f, size.x / 2.0f) * t *
         createScaling(2.0f / size.x, 2.0f / size.y, 2.0f / size.x);
}

std::string FloatTransform3D::toString(FloatTransform3D t) {
  const auto v = [](float x) { return static_cast<double>(x); };
  return format("%.8f, %.8f, %.8f, %.8f\n%.8f, %.8f, %.8f, %.8f\n%.8f, %.8f, %.8f, %.8f\n%.8f, %.8f, %.8f, %.8f",
                v(t.a), v(t.e), v(t.i), v(t.m), v(t.b), v(t.f), v(t.j), v(t.n), v(t.c), v(t.g), v(t.k), v(t.o),
                v(t.d), v(t.h), v(t.l), v(t.p));
}

}  // namespace stelmar
