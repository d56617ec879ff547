/*
 * Checks 4x4 matrices that act on 3D points, and the projection of 2D points and boxes placed at a
 * depth z. Matrices are filled column by column but printed row by row, and the right factor of a
 * product acts first. Projection transforms (x, y, z), then scales the result by z / q.z, where q
 * is the transformed point; close to depth zero this step is skipped. Several cases compare floats
 * exactly, so the order of arithmetic steps matters as well as the formula.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/FloatTransform3D.h"
#include "Raises.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.14159265f;

TEST(FloatTransform3D, ProjectPoint2D) {
  struct Case {
    const char* name;
    FloatTransform3D t;
    FloatPoint2D p;
    float z;
    FloatPoint2D expected;
    float tolerance;
  };
  // Moving a plane from depth 500 to 1000 halves its points: 10 * 500 / 1000 = 5. At depth 1e-8
  // the division is left out and the result is just the shifted point (11, 22); dividing by the
  // new depth of about 3 would shrink it almost to zero.
  const Case cases[] = {
      {"identity", FloatTransform3D::identity(), {10, 20}, 500, {10, 20}, 0},
      {"orthographic branch", FloatTransform3D::identity(), {10, 20}, 0, {10, 20}, 0},
      {"depth below epsilon", FloatTransform3D::createTranslation(1, 2, 3), {10, 20}, 1e-8f, {11, 22}, 0},
      {"rotation about y", FloatTransform3D::createRotationY(0.1f), {0, 0}, 1000, {1000 * std::tan(0.1f), 0}, 1e-2f},
      {"translation in depth", FloatTransform3D::createTranslation(0, 0, 500), {10, 20}, 500, {5, 10}, 0},
  };
  for (const Case& c : cases) {
    const FloatPoint2D q = FloatTransform3D::projectPoint2D(c.t, c.p, c.z);
    EXPECT_NEAR(q.x, c.expected.x, c.tolerance) << c.name;
    EXPECT_NEAR(q.y, c.expected.y, c.tolerance) << c.name;
  }
  const FloatPoint2D rotated = FloatTransform3D::projectPoint2D(FloatTransform3D::createRotationY(0.1f), {0, 0}, 1000);
  // The point (0, 0, 1000) turns to (1000 sin 0.1, 0, 1000 cos 0.1), and the projection gives 1000
  // tan 0.1, about 100.335.
  EXPECT_NEAR(rotated.x, 100.33f, 5e-3f);
  // q.z = 0 gives infinities without an error.
  const FloatPoint2D vanished =
      FloatTransform3D::projectPoint2D(FloatTransform3D::createTranslation(0, 0, -100), {1, 1}, 100);
  // The translation moves depth 100 to 0, so x is 1 * 100 / 0.
  EXPECT_TRUE(std::isinf(vanished.x));
}

TEST(FloatTransform3D, ProjectPoint2DMultipliesBeforeDividing) {
  // (q.x z) / q.z rounds differently from q.x (z / q.z); the order is part of the result.
  const FloatTransform3D t = FloatTransform3D::create(1, 0, 0.1f, 0, 0, 1, 0.3f, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // These values bring rounding into play, and the exact comparison below then fixes the order of
  // the steps. Simplifying the formula in projectPoint2D can change the last bits and fail this
  // test.
  const FloatPoint2D p{3.7f, -1.3f};
  const float z = 487.0f;
  const float qx = p.x + 0 * p.y + 0 * z + 0;
  // The factors 0.1 and 0.3 are the third entries of the first two columns, so the new depth
  // depends on x and y.
  const float qz = 0.1f * p.x + 0.3f * p.y + 1 * z + 0;
  EXPECT_EQ(FloatTransform3D::projectPoint2D(t, p, z).x, (qx * z) / qz);
}

TEST(FloatTransform3D, InverseRejectsOnlyAnExactZeroDeterminant) {
  // The determinant is about 1e-9, smaller than one that FloatTransform2D already rejects, but
  // here it is inverted.
  const FloatTransform3D inv = FloatTransform3D::inverse(FloatTransform3D::createScaling(1e-3f, 1e-3f, 1e-3f));
  EXPECT_NEAR(inv.a, 1000.0f, 1e-2f);
  EXPECT_NEAR(inv.f, 1000.0f, 1e-2f);
  EXPECT_NEAR(inv.k, 1000.0f, 1e-2f);
  EXPECT_EQ(inv.p, 1.0f);
  EXPECT_EQ(inv.b, 0.0f);
  EXPECT_RAISES(FloatTransform3D::inverse(FloatTransform3D::zero()),
                "Determinant is zero in FloatTransform3D inverse()");
  const FloatTransform3D m = FloatTransform3D::translate(
      FloatTransform3D::rotateX(FloatTransform3D::createRotationZ(0.4f), 0.3f), 5, -7, 2);
  EXPECT_TRUE(FloatTransform3D::equals(m * FloatTransform3D::inverse(m), FloatTransform3D::identity()));
  EXPECT_NEAR(FloatTransform3D::determinant(FloatTransform3D::createScaling(2, 3, 4)), 24.0f, 0);
  // Rotations and translations keep volume, so their product has determinant 1 up to rounding.
  EXPECT_NEAR(FloatTransform3D::determinant(m), 1.0f, 1e-6f);
}

TEST(FloatTransform3D, InverseOfAGeneralMatrix) {
  // The bottom row is 0.5, 0, 0.25, 1, so an inverse that assumed an affine matrix would fail
  // here.
  const FloatTransform3D m = FloatTransform3D::create(2, 1, 0, 0.5f, 0, 3, 1, 0, 1, 0, 4, 0.25f, 3, -2, 1, 1);
  const FloatTransform3D product = m * FloatTransform3D::inverse(m);
  for (int32_t column = 0; column < 4; ++column) {
    for (int32_t row = 0; row < 4; ++row) {
      EXPECT_NEAR(FloatTransform3D::get(product, column, row), column == row ? 1.0f : 0.0f, 1e-6f);
    }
  }
}

TEST(FloatTransform3D, ProductAppliesTheRightOperandFirst) {
  const FloatTransform3D t = FloatTransform3D::createTranslation(1, 0, 0);
  const FloatTransform3D r = FloatTransform3D::createRotationZ(kPi / 2);
  // The right factor turns (1, 0, 0) into (0, 1, 0), then the translation gives (1, 1, 0). In the
  // other order the point first moves to (2, 0, 0) and then turns to (0, 2, 0).
  const FloatPoint3D a = FloatTransform3D::transform(t * r, {1, 0, 0});
  EXPECT_NEAR(a.x, 1, 1e-6f);
  EXPECT_NEAR(a.y, 1, 1e-6f);
  EXPECT_NEAR(a.z, 0, 1e-6f);
  const FloatPoint3D b = FloatTransform3D::transform(r * t, {1, 0, 0});
  EXPECT_NEAR(b.x, 0, 1e-6f);
  EXPECT_NEAR(b.y, 2, 1e-6f);
  EXPECT_NEAR(b.z, 0, 1e-6f);
  // The modifiers build K in full: even a zero factor times a NaN of M gives NaN.
  FloatTransform3D withNaN = FloatTransform3D::identity();
  withNaN.m = std::nanf("");
  EXPECT_TRUE(std::isnan(FloatTransform3D::scale(withNaN, 0, 1, 1).m));
}

TEST(FloatTransform3D, RotationsAreCounterClockwise) {
  // Positive quarter turns follow the cycle of the axes: about x they take y to z, about y they
  // take z to x, and about z they take x to y. A flipped sign in one of them would give -1.
  const FloatPoint3D x = FloatTransform3D::transform(FloatTransform3D::createRotationX(kPi / 2), {0, 1, 0});
  EXPECT_NEAR(x.z, 1, 1e-6f);
  const FloatPoint3D y = FloatTransform3D::transform(FloatTransform3D::createRotationY(kPi / 2), {0, 0, 1});
  EXPECT_NEAR(y.x, 1, 1e-6f);
  const FloatPoint3D z = FloatTransform3D::transform(FloatTransform3D::createRotationZ(kPi / 2), {1, 0, 0});
  EXPECT_NEAR(z.y, 1, 1e-6f);
  // The rotation applies to the offset from the center: (2, 1) minus (1, 1) is (1, 0), half a turn
  // makes it (-1, 0), and adding the center back gives (0, 1).
  const FloatTransform3D around = FloatTransform3D::aroundCenter(FloatTransform3D::createRotationZ(kPi), {1, 1, 0});
  const FloatPoint3D c = FloatTransform3D::transform(around, {2, 1, 0});
  EXPECT_NEAR(c.x, 0, 1e-6f);
  EXPECT_NEAR(c.y, 1, 1e-6f);
}

TEST(FloatTransform3D, QueriesAndScalingModifiers) {
  const FloatTransform3D m = FloatTransform3D::create(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(FloatTransform3D::get(m, 3, 0), 13.0f);  // m
  EXPECT_EQ(FloatTransform3D::get(m, 0, 3), 4.0f);   // d
  // As in the 2D class, an index out of range reads as 0 instead of raising.
  EXPECT_EQ(FloatTransform3D::get(m, 4, 0), 0.0f);
  // The translation is read directly from the last column and is not divided by its fourth entry,
  // 16.
  EXPECT_TRUE(FloatVector3D::equals(FloatTransform3D::getTranslation(m), {13, 14, 15}));
  const FloatTransform3D s = FloatTransform3D::createScaling(2, 4, 6);
  // The factors 2, 4 and 6 give a single value of 4, their mean.
  EXPECT_FLOAT_EQ(FloatTransform3D::getScaling(s), 4.0f);
  EXPECT_FLOAT_EQ(FloatTransform3D::getScaling(FloatTransform3D::setScaling(s, 8)), 8.0f);
  EXPECT_FLOAT_EQ(FloatTransform3D::getScalingY(FloatTransform3D::setScalingY(s, 1)), 1.0f);
  // Changing the y scaling must leave the x scaling at its old value of 2.
  EXPECT_FLOAT_EQ(FloatTransform3D::getScalingX(FloatTransform3D::setScalingY(s, 1)), 2.0f);
  // The twelve values fill the columns three at a time, and the bottom row is set to 0, 0, 0, 1.
  // So the tenth value lands in m, the x translation.
  const FloatTransform3D affine = FloatTransform3D::createAffine(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(affine.d, 0.0f);
  EXPECT_EQ(affine.p, 1.0f);
  EXPECT_EQ(affine.m, 10.0f);
}

TEST(FloatTransform3D, BoxesProjectTheirCorners) {
  const FloatTransform3D t = FloatTransform3D::createTranslation(0, 0, 500);
  const FloatBox2D box = FloatBox2D::createFromValues(-10, -20, 20, 40);
  const FloatBox2D projected = FloatTransform3D::transformBox(t, box, 500);
  EXPECT_TRUE(FloatBox2D::equals(projected, FloatBox2D::createFromValues(-5, -10, 10, 20)));
  const VectorList<FloatPoint2D> corners = FloatTransform3D::transformBoxCorners(t, box, 500);
  ASSERT_EQ(corners.count(), 4);
  // The corners run around the outline from the one with the smallest x and y, going along y
  // first. Code that joins them in this order gets a rectangle without crossing edges.
  const FloatPoint2D expected[] = {{-5, -10}, {-5, 10}, {5, 10}, {5, -10}};
  for (int32_t n = 0; n < 4; ++n) EXPECT_TRUE(FloatPoint2D::equals(corners.get(n), expected[n])) << n;
}

TEST(FloatTransform3D, NormalizedAndPixelCoordinatesScaleZLikeX) {
  const FloatTransform3D n =
      FloatTransform3D::toNormalizedCoordinates(FloatTransform3D::createTranslation(320, 240, 320), IntVector2D{640, 480});
  EXPECT_TRUE(FloatTransform3D::equals(n, FloatTransform3D::createTranslation(1, 1, 1)));
  EXPECT_TRUE(FloatTransform3D::equals(FloatTransform3D::toPixelCoordinates(n, 640, 480),
                                       FloatTransform3D::createTranslation(320, 240, 320)));
}

TEST(FloatTransform3D, TextRowByRow) {
  // Rows are separated by line breaks, with none after the last.
  EXPECT_EQ(FloatTransform3D::toString(FloatTransform3D::identity()),
            "1.00000000, 0.00000000, 0.00000000, 0.00000000\n"
            "0.00000000, 1.00000000, 0.00000000, 0.00000000\n"
            "0.00000000, 0.00000000, 1.00000000, 0.00000000\n"
            "0.00000000, 0.00000000, 0.00000000, 1.00000000");
  const std::string translated = FloatTransform3D::toString(FloatTransform3D::createTranslation(7, 0, 0));
  // The x translation ends the first line because the text shows rows, although create takes
  // columns.
  EXPECT_EQ(translated.substr(0, translated.find('\n')), "1.00000000, 0.00000000, 0.00000000, 7.00000000");
}

}  // namespace
}  // namespace stelmar
