/*
 * Checks 3x3 matrices that act on 2D points: construction, products, inverse, reading and
 * replacing rotation, scaling and translation, predicates, coordinate conversion and embedding
 * into 4x4 matrices. Entries are passed column by column, and points are multiplied from the
 * right, so in a product the right factor acts first. Most cases build a matrix with a factory,
 * send a point through transform and compare the result with expectPoint. The rest compare entries
 * or whole matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/FloatTransform2D.h"
#include "geometry/FloatTransform3D.h"
#include "Raises.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.14159265f;

// With the default tolerance of 0 the coordinates must match exactly. Cases that go through sine
// or cosine pass a small tolerance instead.
void expectPoint(FloatPoint2D p, float x, float y, float tolerance = 0.0f) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

TEST(FloatTransform2D, TransformOfBasicMatrices) {
  expectPoint(FloatTransform2D::transform(FloatTransform2D::createTranslation(3, 4), FloatPoint2D{1, 1}), 4, 5);
  expectPoint(FloatTransform2D::transform(FloatTransform2D::createScaling(2, 3), FloatPoint2D{1, 1}), 2, 3);
  // The point moves by 2 for y = 2, so the skew factor at a quarter turn is 1, as with a sine. A
  // tangent would give a huge value here.
  expectPoint(FloatTransform2D::transform(FloatTransform2D::createSkewX(kPi / 2), FloatPoint2D{0, 2}), 2, 2, 1e-6f);
  // The vanishing line maps to infinities without an error.
  const FloatTransform2D projective = FloatTransform2D::create(1, 0, 1, 0, 1, 0, 0, 0, 0);
  // The third coordinate of the product equals x, which is 0 for this point. So x becomes 0 / 0
  // and y becomes 5 / 0.
  const FloatPoint2D vanished = FloatTransform2D::transform(projective, FloatPoint2D{0, 5});
  EXPECT_TRUE(std::isnan(vanished.x) || std::isinf(vanished.x));
  EXPECT_TRUE(std::isinf(vanished.y));
}

TEST(FloatTransform2D, ProductAppliesTheRightOperandFirst) {
  const FloatTransform2D t = FloatTransform2D::createTranslation(10, 0);
  const FloatTransform2D s = FloatTransform2D::createScaling(2, 2);
  // Scaling first gives 1 * 2 + 10 = 12. In the other order the translation comes first: (1 + 10)
  // * 2 = 22.
  expectPoint(FloatTransform2D::transform(t * s, FloatPoint2D{1, 0}), 12, 0);
  expectPoint(FloatTransform2D::transform(s * t, FloatPoint2D{1, 0}), 22, 0);
  // Modifiers apply their matrix after M.
  expectPoint(FloatTransform2D::transform(FloatTransform2D::scale(t, 2, 2), FloatPoint2D{1, 0}), 22, 0);
}

TEST(FloatTransform2D, RotationQueries) {
  const FloatTransform2D r = FloatTransform2D::rotate(FloatTransform2D::identity(), kPi / 2);
  expectPoint(FloatTransform2D::transform(r, FloatPoint2D{1, 0}), 0, 1, 1e-6f);
  EXPECT_FLOAT_EQ(FloatTransform2D::getRotation(r), kPi / 2);
  // The angle is replaced, not added to: the result reads 0.25 and not pi / 2 + 0.25.
  const FloatTransform2D set = FloatTransform2D::setRotation(r, 0.25f);
  EXPECT_NEAR(FloatTransform2D::getRotation(set), 0.25f, 1e-6f);
  const FloatTransform2D scaled = FloatTransform2D::setScaling(FloatTransform2D::createScaling(2, 4), 6);
  EXPECT_FLOAT_EQ(FloatTransform2D::getScaling(scaled), 6);
  EXPECT_TRUE(FloatVector2D::equals(
      FloatTransform2D::getTranslation(FloatTransform2D::setTranslation(FloatTransform2D::createScaling(2, 2), {7, 8})),
      {7, 8}));
}

TEST(FloatTransform2D, InverseRejectsDeterminantsWithinEpsilon) {
  // The determinant is about 1e-8, not zero, yet it is rejected. The case below has about 1e-6 and
  // passes, so the limit lies between the two. Matrices with very small scales must be rescaled
  // before they are inverted.
  EXPECT_RAISES(FloatTransform2D::inverse(FloatTransform2D::createScaling(1e-4f, 1e-4f)),
                "Determinant is zero in FloatTransform2D inverse()");
  EXPECT_FALSE(FloatTransform2D::isInvertible(FloatTransform2D::createScaling(1e-4f, 1e-4f)));
  const FloatTransform2D inv = FloatTransform2D::inverse(FloatTransform2D::createScaling(1e-3f, 1e-3f));
  EXPECT_NEAR(inv.a, 1000.0f, 1e-2f);
  EXPECT_NEAR(inv.e, 1000.0f, 1e-2f);
  EXPECT_EQ(inv.i, 1.0f);
  const FloatTransform2D m = FloatTransform2D::createSimilarity(5, -2, 2, 0.7f);
  EXPECT_TRUE(FloatTransform2D::isIdentity(m * FloatTransform2D::inverse(m)));
}

TEST(FloatTransform2D, SimilarityAndRigidPredicates) {
  const FloatTransform2D similarity = FloatTransform2D::createSimilarity(5, -2, 2, 0);
  EXPECT_TRUE(FloatTransform2D::isSimilarity(similarity));
  // Uniform scaling by 2 keeps angles but not lengths, so the matrix is a similarity without being
  // rigid.
  EXPECT_FALSE(FloatTransform2D::isRigid(similarity));
  const FloatTransform2D rigid = FloatTransform2D::createRigid(5, -2, 0);
  EXPECT_TRUE(FloatTransform2D::isSimilarity(rigid));
  EXPECT_TRUE(FloatTransform2D::isRigid(rigid));
  EXPECT_FALSE(FloatTransform2D::isSimilarity(FloatTransform2D::createScaling(1, 2)));
  EXPECT_TRUE(FloatTransform2D::isAffine(rigid));
  // The third entry of the first column is nonzero, so the divisor would depend on x. An affine
  // matrix needs 0, 0, 1 in the bottom row.
  EXPECT_FALSE(FloatTransform2D::isAffine(FloatTransform2D::create(1, 0, 1e-3f, 0, 1, 0, 0, 0, 1)));
}

TEST(FloatTransform2D, GetReadsColumnsAndRows) {
  const FloatTransform2D m = FloatTransform2D::create(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // The column comes first and the row second. As create fills column by column, column 2, row 0
  // is the seventh value. An index out of range reads as 0 and raises nothing.
  EXPECT_EQ(FloatTransform2D::get(m, 2, 0), 7.0f);  // g
  EXPECT_EQ(FloatTransform2D::get(m, 0, 2), 3.0f);  // c
  EXPECT_EQ(FloatTransform2D::get(m, 3, 0), 0.0f);
  EXPECT_EQ(FloatTransform2D::get(m, 0, -1), 0.0f);
  // All entries below the diagonal are zero, so the determinant is the product of the diagonal, 2
  // * 3 * 4 = 24.
  EXPECT_FLOAT_EQ(FloatTransform2D::determinant(FloatTransform2D::create(2, 0, 0, 1, 3, 0, 5, 6, 4)), 24.0f);
}

TEST(FloatTransform2D, NormalizedAndPixelCoordinates) {
  const float w = 640;
  const float h = 480;
  const FloatTransform2D normalized =
      FloatTransform2D::toNormalizedCoordinates(FloatTransform2D::createTranslation(w / 2, 0), FloatVector2D{w, h});
  // Half the width counts as 1 in normalized coordinates: 320 / (640 / 2) = 1. Converting back
  // multiplies by the same 320.
  EXPECT_TRUE(FloatTransform2D::equals(normalized, FloatTransform2D::createTranslation(1, 0)));
  const FloatTransform2D back = FloatTransform2D::toPixelCoordinates(normalized, IntVector2D{640, 480});
  EXPECT_TRUE(FloatTransform2D::equals(back, FloatTransform2D::createTranslation(w / 2, 0)));
}

TEST(FloatTransform2D, TransformBoxUsesTwoCorners) {
  // A rotation by 90 degrees maps the corners (0, 0) and (2, 1) to (0, 0) and (-1, 2):
  // only those two span the result.
  const FloatBox2D box =
      FloatTransform2D::transformBox(FloatTransform2D::createZRotation(kPi / 2), FloatBox2D::createFromValues(0, 0, 2, 1));
  // The smaller x and y of the two mapped corners form the new origin, so the left edge is at -1
  // although the input box started at 0.
  EXPECT_NEAR(box.leftTop.x, -1, 1e-6f);
  EXPECT_NEAR(box.leftTop.y, 0, 1e-6f);
  EXPECT_NEAR(box.size.x, 1, 1e-6f);
  EXPECT_NEAR(box.size.y, 2, 1e-6f);
  // A 3D point is taken as a homogeneous one: its z multiplies the translation, giving 1 + 1 * 2 =
  // 3 and 1 + 2 * 2 = 5. There is no division by z, which stays 2.
  const FloatPoint3D p = FloatTransform2D::transform(FloatTransform2D::createTranslation(1, 2), FloatPoint3D{1, 1, 2});
  EXPECT_TRUE(FloatPoint3D::equals(p, {3, 5, 2}));
}

TEST(FloatTransform2D, TextOfTheColumns) {
  // A tab follows each column, including the last one.
  EXPECT_EQ(FloatTransform2D::toString(FloatTransform2D::identity()),
            "1.000000, 0.000000, 0.000000\t0.000000, 1.000000, 0.000000\t0.000000, 0.000000, 1.000000\t");
  // The first 32 characters cover the first column and the start of the second. The translation
  // sits in the last column and must not show up here.
  EXPECT_EQ(FloatTransform2D::toString(FloatTransform2D::createTranslation(-1.5f, 200)).substr(0, 32),
            "1.000000, 0.000000, 0.000000\t0.0");
}

TEST(FloatTransform2D, EmbeddingInThreeDimensions) {
  const FloatTransform2D m = FloatTransform2D::create(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const FloatTransform3D t = FloatTransform3D::fromFloatTransform2D(m);
  // The third row and column of the 3x3 matrix move to the fourth place, and the new z row and
  // column are those of the identity. So 7 and 8 become the x and y translation, and z passes
  // through unchanged.
  const FloatTransform3D expected =
      FloatTransform3D::create(1, 2, 0, 3, 4, 5, 0, 6, 0, 0, 1, 0, 7, 8, 0, 9);
  EXPECT_TRUE(FloatTransform3D::equals(t, expected));
  // Multiplying by a 4x4 identity from either side must embed the 3x3 matrix in the same way as
  // the direct conversion.
  EXPECT_TRUE(FloatTransform3D::equals(FloatTransform2D::multiplyFloatTransform3D(m, FloatTransform3D::identity()), expected));
  EXPECT_TRUE(FloatTransform3D::equals(FloatTransform3D::multiplyFloatTransform2D(FloatTransform3D::identity(), m), expected));
}

}  // namespace
}  // namespace stelmar
