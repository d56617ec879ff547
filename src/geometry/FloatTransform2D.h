#pragma once

#include <cstdint>
#include <string>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"

namespace stelmar {

struct FloatTransform3D;

// A 3x3 projective transform of image coordinates, stored column by column (the order
// of an OpenGL ES mat3 uniform, uploaded as it stands):
//
//   | a d g |
//   | b e h |      (g, h) is the translation, (c, f, i) the projective row.
//   | c f i |
//
// Modifiers return K * M: K is applied after M. Products are full products, so
// infinities and NaNs of M propagate.
struct FloatTransform2D {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  float d = 0.0f, e = 0.0f, f = 0.0f;
  float g = 0.0f, h = 0.0f, i = 0.0f;

  static FloatTransform2D create(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return {a, b, c, d, e, f, g, h, i};
  }
  static FloatTransform2D createAffine(float a, float b, float d, float e, float g, float h) {
    return {a, b, 0.0f, d, e, 0.0f, g, h, 1.0f};
  }
  static FloatTransform2D zero() { return {}; }
  static FloatTransform2D identity() { return {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}; }
  static FloatTransform2D createTranslation(float tx, float ty) {
    return {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, tx, ty, 1.0f};
  }
  static FloatTransform2D createUniformTranslation(float t) { return createTranslation(t, t); }
  static FloatTransform2D createScaling(float sx, float sy) { return {sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 1.0f}; }
  static FloatTransform2D createUniformScaling(float s) { return createScaling(s, s); }
  // Counter-clockwise for a y-up frame.
  static FloatTransform2D createZRotation(float angle);
  static FloatTransform2D createSimilarity(float tx, float ty, float scale, float angle);
  static FloatTransform2D createRigid(float tx, float ty, float angle) { return createSimilarity(tx, ty, 1.0f, angle); }
  static FloatTransform2D createSkewX(float angle);
  static FloatTransform2D createSkewY(float angle);
  static FloatTransform2D createFlipX() { return createScaling(-1.0f, 1.0f); }
  static FloatTransform2D createFlipY() { return createScaling(1.0f, -1.0f); }

  static FloatTransform2D translate(FloatTransform2D m, float tx, float ty);
  static FloatTransform2D translate(FloatTransform2D m, FloatVector2D t) { return translate(m, t.x, t.y); }
  static FloatTransform2D translate(FloatTransform2D m, FloatPoint2D t) { return translate(m, t.x, t.y); }
  static FloatTransform2D translateUniform(FloatTransform2D m, float t) { return translate(m, t, t); }
  // For an affine M the translation becomes t.
  static FloatTransform2D setTranslation(FloatTransform2D m, FloatVector2D t) {
    return translate(m, t.x - m.g, t.y - m.h);
  }
  static FloatTransform2D scale(FloatTransform2D m, float sx, float sy);
  static FloatTransform2D scaleUniform(FloatTransform2D m, float s) { return scale(m, s, s); }
  static FloatTransform2D setScaling(FloatTransform2D m, float s) { return scaleUniform(m, s / getScaling(m)); }
  static FloatTransform2D setScalingX(FloatTransform2D m, float s) { return scale(m, s / getScalingX(m), 1.0f); }
  static FloatTransform2D setScalingY(FloatTransform2D m, float s) { return scale(m, 1.0f, s / getScalingY(m)); }
  static FloatTransform2D rotate(FloatTransform2D m, float angle);
  static FloatTransform2D setRotation(FloatTransform2D m, float angle) { return rotate(m, angle - getRotation(m)); }
  static FloatTransform2D skewX(FloatTransform2D m, float angle);
  static FloatTransform2D skewY(FloatTransform2D m, float angle);
  static FloatTransform2D flipX(FloatTransform2D m);
  static FloatTransform2D flipY(FloatTransform2D m);

  static FloatVector2D getTranslation(FloatTransform2D m) { return {m.g, m.h}; }
  static float getScalingX(FloatTransform2D m);
  static float getScalingY(FloatTransform2D m);
  static float getScaling(FloatTransform2D m) { return (getScalingX(m) + getScalingY(m)) * 0.5f; }
  static float getRotation(FloatTransform2D m);
  // The field at column * 3 + row; 0 for an index outside 0..2.
  static float get(FloatTransform2D m, int32_t column, int32_t row);
  static float determinant(FloatTransform2D m);
  static bool isInvertible(FloatTransform2D m);
  static bool isAffine(FloatTransform2D m);
  static bool isIdentity(FloatTransform2D m) { return equals(m, identity()); }
  static bool isSimilarity(FloatTransform2D m);
  static bool isRigid(FloatTransform2D m);
  static bool equals(FloatTransform2D x, FloatTransform2D y);
  static bool notEquals(FloatTransform2D x, FloatTransform2D y) { return !equals(x, y); }

  // fromFloatTransform2D(m) * t
  static FloatTransform3D multiplyFloatTransform3D(FloatTransform2D m, FloatTransform3D t);
  // Raises "Determinant is zero in FloatTransform2D inverse()" when |det| <= FLT_EPSILON.
  static FloatTransform2D inverse(FloatTransform2D m);
  // Divides by w = c x + f y + i without a test: the vanishing line maps to inf/NaN.
  static FloatPoint2D transform(FloatTransform2D m, FloatPoint2D p);
  static FloatPoint3D transform(FloatTransform2D m, FloatPoint3D p);
  static FloatVector3D transform(FloatTransform2D m, FloatVector3D v);
  // The box spanned by the images of two corners only (left-top and right-bottom).
  static FloatBox2D transformBox(FloatTransform2D m, FloatBox2D box);
  // diag(2/w, 2/h, 1) M diag(w/2, h/2, 1)
  static FloatTransform2D toNormalizedCoordinates(FloatTransform2D m, FloatVector2D size);
  static FloatTransform2D toNormalizedCoordinates(FloatTransform2D m, IntVector2D size) {
    return toNormalizedCoordinates(m, IntVector2D::toFloatVector2D(size));
  }
  // diag(w/2, h/2, 1) M diag(2/w, 2/h, 1)
  static FloatTransform2D toPixelCoordinates(FloatTransform2D m, FloatVector2D size);
  static FloatTransform2D toPixelCoordinates(FloatTransform2D m, IntVector2D size) {
    return toPixelCoordinates(m, IntVector2D::toFloatVector2D(size));
  }
  // Each field "%8f" in storage order, ", " inside a column, a tab after each column.
  static std::string toString(FloatTransform2D m);
};

// The matrix product x y: y is applied first.
FloatTransform2D operator*(FloatTransform2D x, FloatTransform2D y);
FloatTransform2D operator/(FloatTransform2D m, float s);

}  // namespace stelmar
