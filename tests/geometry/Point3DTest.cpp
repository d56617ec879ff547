/*
 * Runs the three-component vector and point types on small literal inputs with known results.
 * Axis-aligned vectors fix the handedness and the angle conventions, since a swapped axis or sign
 * shows at once. The remaining tests cover the limits of component access, the rules for NaN and
 * very short vectors, integer truncation, and the text form in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Point3D.h"
#include "Raises.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.14159265f;

TEST(FloatVector3D, CrossProductFollowsTheRightHandRule) {
  // x cross y gives z, and swapping the operands negates the result; z cross x gives y for the
  // point type too.
  EXPECT_TRUE(FloatVector3D::equals(FloatVector3D::crossProduct({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
  EXPECT_TRUE(FloatVector3D::equals(FloatVector3D::crossProduct({0, 1, 0}, {1, 0, 0}), {0, 0, -1}));
  EXPECT_TRUE(FloatPoint3D::equals(FloatPoint3D::crossProduct({0, 0, 1}, {1, 0, 0}), {0, 1, 0}));
}

TEST(FloatVector3D, AngleTakesItsSignFromTheZComponentOnly) {
  struct Case {
    FloatVector3D a, b;
    float expected;
  };
  // The cross product of {1, 0, 0} and {0, 0, 1} is {0, -1, 0}. Its z is 0, which counts as
  // positive, so the last two cases give +pi/2 in either order. Swapping the operands negates the
  // angle only when that z is not 0.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, kPi / 2},
      {{0, 1, 0}, {1, 0, 0}, -kPi / 2},
      {{1, 0, 0}, {0, 0, 1}, kPi / 2},
      {{0, 0, 1}, {1, 0, 0}, kPi / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(FloatVector3D::angle(c.a, c.b), c.expected, 1e-6f);
}

TEST(FloatPoint3D, SphericalAngles) {
  // The origin has no direction, and its inclination is 0 rather than NaN. Otherwise the angle is
  // measured from the positive z axis: 0 along it, pi/2 in the xy plane, pi on the opposite side.
  EXPECT_EQ(FloatPoint3D::inclination({0, 0, 0}), 0.0f);
  EXPECT_EQ(FloatPoint3D::inclination({0, 0, 5}), 0.0f);
  EXPECT_NEAR(FloatPoint3D::inclination({0, 0, -5}), kPi, 1e-6f);
  EXPECT_NEAR(FloatPoint3D::inclination({1, 0, 0}), kPi / 2, 1e-6f);
  EXPECT_NEAR(FloatPoint3D::azimuth({0, 2, 0}), kPi / 2, 1e-6f);
  // The arguments are radius, azimuth, inclination. With the two angles swapped the point would be
  // {0, 0, 2} instead of {2, 0, 0}.
  const FloatPoint3D p = FloatPoint3D::fromSpherical(2, 0, kPi / 2);
  EXPECT_NEAR(p.x, 2.0f, 1e-6f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

TEST(FloatVector3D, GetRaisesOutsideTheThreeComponents) {
  const FloatVector3D v{1, 2, 3};
  EXPECT_EQ(FloatVector3D::get(v, 0), 1.0f);
  EXPECT_EQ(FloatVector3D::get(v, 2), 3.0f);
  // The nearest invalid index on either side; the streamed text tells which of the two failed.
  for (int32_t index : {3, -1}) {
    EXPECT_RAISES(FloatVector3D::get(v, index), "Index out of bounds in FloatVector3D") << "index " << index;
  }
}

TEST(FloatPoint3D, PredicatesAndComponentRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(FloatPoint3D::isNumber({1, 2, 3}));
  EXPECT_FALSE(FloatPoint3D::isNumber({1, nan, 3}));
  const FloatVector3D tiny = FloatVector3D::normalized({0, 0, 1e-8f});
  // Too short to be divided by its length, the vector is returned as it came.
  EXPECT_EQ(tiny.z, 1e-8f);
  EXPECT_TRUE(FloatPoint3D::equals(FloatPoint3D::clampScalar({-5, 0.5f, 5}, 0, 1), {0, 0.5f, 1}));
  EXPECT_TRUE(FloatPoint3D::equals(2.0f - FloatPoint3D{1, 2, 3}, {1, 0, -1}));
  EXPECT_FLOAT_EQ(FloatPoint3D::squaredNorm({1, 2, 2}), 9.0f);
  EXPECT_FLOAT_EQ(FloatVector3D::norm({2, 3, 6}), 7.0f);
  EXPECT_TRUE(FloatVector3D::equals(FloatVector3D::linearInterpolation({0, 0, 0}, {2, 4, 8}, 0.5f), {1, 2, 4}));
  EXPECT_TRUE(FloatVector3D::equals(FloatVector3D::divideInt({3, 6, 9}, 3), {1, 2, 3}));
  EXPECT_TRUE((FloatVector3D{1, 2, 3} < FloatVector3D{2, 3, 4}));
  // One equal component, 3 and 3, is enough to make the strict comparison false.
  EXPECT_FALSE((FloatVector3D{1, 2, 3} < FloatVector3D{2, 3, 3}));
}

TEST(IntVector3D, VolumeAndZeroVolume) {
  // A single zero component makes the volume 0.
  EXPECT_TRUE(IntVector3D::hasZeroVolume({4, 0, 7}));
  EXPECT_EQ(IntVector3D::volume({2, 3, 4}), 24);
  EXPECT_FLOAT_EQ(IntVector3D::norm({2, 3, 6}), 7.0f);
  EXPECT_EQ(IntVector3D::scalarProduct({1, 2, 3}, {4, 5, 6}), 32);
  EXPECT_EQ(IntVector3D::sign({0, -1, 1}), (IntVector3D{1, -1, 1}));
  EXPECT_EQ((IntVector3D{-7, 7, 8} / 2), (IntVector3D{-3, 3, 4}));
}

TEST(Point3DText, FormatsAndParsesThreeComponents) {
  EXPECT_EQ(FloatVector3D::toString({1, -2.5f, 0}, 1), "1.0, -2.5, 0.0");
  EXPECT_EQ(FloatPoint3D::toString({1, 2, 3}, 0), "1, 2, 3");
  EXPECT_EQ(IntVector3D::toString({640, 480, 3}), "640, 480, 3");
  // A part that is no number reads as 0, and a fourth part is ignored. In the integer case below,
  // the missing third part reads as 0.
  const FloatPoint3D p = FloatPoint3D::parse("1.5, x, -3, 9");
  EXPECT_EQ(p.x, 1.5f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, -3.0f);
  EXPECT_EQ(IntPoint3D::parse("1,2"), (IntPoint3D{1, 2, 0}));
}

}  // namespace
}  // namespace stelmar
