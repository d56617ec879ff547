#pragma once

#include <cfloat>
#include <cstdint>
#include <string>

#include "base/VectorList.h"
#include "geometry/Box2D.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"

namespace stelmar {

// A 4x4 homogeneous transform, stored column by column (the order of an OpenGL ES mat4
// uniform, uploaded as it stands); points are column vectors (x, y, z, 1):
//
//   | a e i m |
//   | b f j n |      (m, n, o) is the translation, (d, h, l, p) the projective row.
//   | c g k o |
//   | d h l p |
//
// Modifiers return K * M: K is applied after M. Products are full products, so
// infinities and NaNs of M propagate.
struct FloatTransform3D {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  float e = 0.0f, f = 0.0f, g = 0.0f, h = 0.0f;
  float i = 0.0f, j = 0.0f, k = 0.0f, l = 0.0f;
  float m = 0.0f, n = 0.0f, o = 0.0f, p = 0.0f;

  static FloatTransform3D create(float a, float b, float c, float d, float e, float f, float g, float h, float i,
                                 float j, float k, float l, float m, float n, float o, float p) {
    return {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p};
  }
  // Three columns of the 3x3 block, then the translation.
  static FloatTransform3D createAffine(float a, float b, float c, float e, float f, float g, float i, float j, float k,
                                       float m, float n, float o) {
    return {a, b, c, 0.0f, e, f, g, 0.0f, i, j, k, 0.0f, m, n, o, 1.0f};
  }
  static FloatTransform3D zero() { return {}; }
  static FloatTransform3D identity() { return createScaling(1.0f, 1.0f, 1.0f); }
  static FloatTransform3D createTranslation(float x, float y, float z) {
    FloatTransform3D t = identity();
    t.m = x;
    t.n = y;
    t.o = z;
    return t;
  }
  static FloatTransform3D createTranslation(FloatVector3D t) { return createTranslation(t.x, t.y, t.z); }
  static FloatTransform3D createTranslation(FloatPoint3D t) { return createTranslation(t.x, t.y, t.z); }
  static FloatTransform3D createUniformTranslation(float t) { return createTranslation(t, t, t); }
  static FloatTransform3D createScaling(float sx, float sy, float sz) {
    FloatTransform3D t;
    t.a = sx;
    t.f = sy;
    t.k = sz;
    t.p = 1.0f;
    return t;
  }
  static FloatTransform3D createUniformScaling(float s) { return createScaling(s, s, s); }
  // Counter-clockwise about the axis in a right-handed frame.
  static FloatTransform3D createRotationX(float angle);
  static FloatTransform3D createRotationY(float angle);
  static FloatTransform3D createRotationZ(float angle);
  static FloatTransform3D createFlipX() { return createScaling(-1.0f, 1.0f, 1.0f); }
  static FloatTransform3D createFlipY() { return createScaling(1.0f, -1.0f, 1.0f); }
  static FloatTransform3D createFlipZ() { return createScaling(1.0f, 1.0f, -1.0f); }
  // The 3x3 embedded with z passed through: columns (a, b, 0, c), (d, e, 0, f),
  // (0, 0, 1, 0), (g, h, 0, i).
  static FloatTransform3D fromFloatTransform2D(FloatTransform2D t);

  static FloatTransform3D translate(FloatTransform3D t, float x, float y, float z);
  static FloatTransform3D translate(FloatTransform3D t, FloatVector3D v) { return translate(t, v.x, v.y, v.z); }
  static FloatTransform3D translate(FloatTransform3D t, FloatPoint3D v) { return translate(t, v.x, v.y, v.z); }
  static FloatTransform3D translateUniform(FloatTransform3D t, float s) { return translate(t, s, s, s); }
  static FloatTransform3D scale(FloatTransform3D t, float sx, float sy, float sz);
  static FloatTransform3D scaleUniform(FloatTransform3D t, float s) { return scale(t, s, s, s); }
  static FloatTransform3D setScaling(FloatTransform3D t, float s) { return scaleUniform(t, s / getScaling(t)); }
  static FloatTransform3D setScalingX(FloatTransform3D t, float s) { return scale(t, s / getScalingX(t), 1.0f, 1.0f); }
  static FloatTransform3D setScalingY(FloatTransform3D t, float s) { return scale(t, 1.0f, s / getScalingY(t), 1.0f); }
  static FloatTransform3D setScalingZ(FloatTransform3D t, float s) { return scale(t, 1.0f, 1.0f, s / getScalingZ(t)); }
  static FloatTransform3D rotateX(FloatTransform3D t, float angle);
  static FloatTransform3D rotateY(FloatTransform3D t, float angle);
  static FloatTransform3D rotateZ(FloatTransform3D t, float angle);
  static FloatTransform3D flipX(FloatTransform3D t);
  static FloatTransform3D flipY(FloatTransform3D t);
  static FloatTransform3D flipZ(FloatTransform3D t);
  // T(c) M T(-c): M applied about c instead of the origin.
  static FloatTransform3D aroundCenter(FloatTransform3D t, FloatPoint3D center);

  static FloatVector3D getTranslation(FloatTransform3D t) { return {t.m, t.n, t.o}; }
  static float getScalingX(FloatTransform3D t);
  static float getScalingY(FloatTransform3D t);
  static float getScalingZ(FloatTransform3D t);
  static float getScaling(FloatTransform3D t) { return (getScalingX(t) + getScalingY(t) + getScalingZ(t)) / 3.0f; }
  // The field at column * 4 + row; 0 for an index outside 0..3.
  static float get(FloatTransform3D t, int32_t column, int32_t row);
  static bool equals(FloatTransform3D x, FloatTransform3D y);
  static bool notEquals(FloatTransform3D x, FloatTransform3D y) { return !equals(x, y); }

  // t * fromFloatTransform2D(m)
  static FloatTransform3D multiplyFloatTransform2D(FloatTransform3D t, FloatTransform2D m);
  static float determinant(FloatTransform3D t);
  // Raises "Determinant is zero in FloatTransform3D inverse()" only for an exactly zero
  // determinant; a tiny one gives a large inverse.
  static FloatTransform3D inverse(FloatTransform3D t);
  // The first three rows of t (x, y, z, 1); no division.
  static FloatPoint3D transform(FloatTransform3D t, FloatPoint3D p);
  // Maps an image point through t at depth z and back onto the image plane:
  // (q.x z / q.z, q.y z / q.z) with q = t (x, y, z, 1), or (q.x, q.y) when z is below
  // FLT_EPSILON. The test is on the input depth; q.z = 0 gives inf/NaN.
  static FloatPoint2D projectPoint2D(FloatTransform3D t, FloatPoint2D p, float z);
  // The box spanned by the projections of two corners only (left-top and right-bottom).
  static FloatBox2D transformBox(FloatTransform3D t, FloatBox2D box, float z);
  // Projections of left-top, left-bottom, right-bottom and right-top, in this order.
  static VectorList<FloatPoint2D> transformBoxCorners(FloatTransform3D t, FloatBox2D box, float z);
  // diag(2/w, 2/h, 2/w, 1) M diag(w/2, h/2, w/2, 1): z is scaled like x.
  static FloatTransform3D toNormalizedCoordinates(FloatTransform3D t, FloatVector2D size);
  static FloatTransform3D toNormalizedCoordinates(FloatTransform3D t, IntVector2D size) {
    return toNormalizedCoordinates(t, IntVector2D::toFloatVector2D(size));
  }
  // diag(w/2, h/2, w/2, 1) M diag(2/w, 2/h, 2/w, 1)
  static FloatTransform3D toPixelCoordinates(FloatTransform3D t, FloatVector2D size);
  static FloatTransform3D toPixelCoordinates(FloatTransform3D t, IntVector2D size) {
    return toPixelCoordinates(t, IntVector2D::toFloatVector2D(size));
  }
  static FloatTransform3D toPixelCoordinates(FloatTransform3D t, float width, float height) {
    return toPixelCoordinates(t, FloatVector2D{width, height});
  }
  // Row by row, each field "%.8f", ", " inside a row, "\n" between rows (none after the last).
  static std::string toString(FloatTransform3D t);
};

// The matrix product x y: y is applied first. Each element is accumulated as
// ((x(r,0) y(0,k) + x(r,1) y(1,k)) + x(r,2) y(2,k)) + x(r,3) y(3,k).
FloatTransform3D operator*(const FloatTransform3D& x, const FloatTransform3D& y);

// The two point mappings are the inner loop of every warp, so they are inline.
inline FloatPoint3D FloatTransform3D::transform(FloatTransform3D t, FloatPoint3D p) {
  return {t.a * p.x + t.e * p.y + t.i * p.z + t.m, t.b * p.x + t.f * p.y + t.j * p.z + t.n,
          t.c * p.x + t.g * p.y + t.k * p.z + t.o};
}

inline FloatPoint2D FloatTransform3D::projectPoint2D(FloatTransform3D t, FloatPoint2D p, float z) {
  const float qx = t.a * p.x + t.e * p.y + t.i * z + t.m;
  const float qy = t.b * p.x + t.f * p.y + t.j * z + t.n;
  if (z < FLT_EPSILON) return {qx, qy};
  const float qz = t.c * p.x + t.g * p.y + t.k * z + t.o;
  return {(qx * z) / qz, (qy * z) / qz};
}

}  // namespace stelmar
