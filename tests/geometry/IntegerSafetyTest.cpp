/*
 * Checks the limits of integer arithmetic in the point, vector and box types: conversion from
 * float, division and 32-bit sums. Conversions clamp to the int32_t range and turn NaN into 0,
 * division by zero gives 0, and sums and products wrap. The first test checks saturateToInt32
 * directly, and the next one checks that operators and conversions of the geometry types give the
 * same results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"
#include "math/IntArithmetic.h"
#include "math/Saturate.h"

// Integer operations of the geometry types must not trap or overflow into undefined
// behaviour, and float-to-integer conversions must have a defined result whatever the
// float holds. The sanitizer build turns any slip here into a failure.

namespace stelmar {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SaturatingConversion, TruncatesAndSaturates) {
  struct Case {
    float value;
    int32_t expected;
  };
  // 2147483648 is 2^31, one more than kMax, so it saturates, while -2^31 is exactly kMin.
  // 2147483520 is the largest float below 2^31 and must come through unchanged.
  const Case cases[] = {
      {-1.7f, -1},       {2.9f, 2},     {-0.5f, 0},        {kNaN, 0},         {kInf, kMax},
      {-kInf, kMin},     {3.4e38f, kMax}, {-3.4e38f, kMin}, {2147483648.0f, kMax}, {-2147483648.0f, kMin},
      {2147483520.0f, 2147483520},
  };
  for (const Case& c : cases) EXPECT_EQ(saturateToInt32(c.value), c.expected) << c.value;
  EXPECT_EQ(saturateToInt32(int64_t{1} << 40), kMax);
}

TEST(SaturatingConversion, EveryFloatToIntegerOperationUsesIt) {
  EXPECT_EQ(FloatPoint2D::toIntPoint2D({kNaN, kInf}), (IntPoint2D{0, kMax}));
  EXPECT_EQ(FloatVector2D::toIntVector2D({-kInf, 1e20f}), (IntVector2D{kMin, kMax}));
  EXPECT_EQ((IntVector2D{5, -5} * kInf), (IntVector2D{kMax, kMin}));
  EXPECT_EQ((IntVector2D{5, 0} / 0.0f), (IntVector2D{kMax, 0}));  // 0 / 0 is NaN
  EXPECT_EQ((kNaN * IntPoint2D{1, 1}), (IntPoint2D{0, 0}));
  EXPECT_EQ(FloatVector3D::toIntVector3D({kNaN, kInf, -kInf}), (IntVector3D{0, kMax, kMin}));
  EXPECT_EQ((IntVector3D{1, 2, 3} * 1e30f), (IntVector3D{kMax, kMax, kMax}));
  // Each field converts by itself: NaN to 0, 1e30 and infinity to kMax, and 10.9 is cut to 10.
  const IntBox2D box = FloatBox2D::toIntBox2D(FloatBox2D::createFromValues(kNaN, 1e30f, 10.9f, kInf));
  EXPECT_EQ(box, IntBox2D::createFromValues(0, kMax, 10, kMax));
  EXPECT_EQ(IntBox2D::scaleAroundCenter(IntBox2D::createFromValues(0, 0, 10, 10), kNaN).size, (IntVector2D{0, 0}));
}

TEST(IntegerDivision, NeverTraps) {
  EXPECT_EQ((IntVector2D{7, -7} / 0), (IntVector2D{0, 0}));
  // The true quotient of kMin / -1 is 2^31, which does not fit, so the result wraps back to kMin.
  // Without special handling this division is undefined in C++ and traps on x86.
  EXPECT_EQ((IntVector2D{kMin, 6} / -1), (IntVector2D{kMin, -6}));
  EXPECT_EQ((5 / IntPoint2D{0, -1}), (IntPoint2D{0, -5}));
  // Components are handled one by one, so the overflow in x does not affect the division by zero
  // in y.
  EXPECT_EQ(IntVector2D::divideComponents({kMin, 1}, {-1, 0}), (IntVector2D{kMin, 0}));
  EXPECT_EQ((IntVector3D{kMin, 3, 3} / -1), (IntVector3D{kMin, -3, -3}));
  EXPECT_EQ(IntPoint3D::divideByVector({1, 2, 3}, {0, 0, 0}), (IntPoint3D{0, 0, 0}));
  EXPECT_EQ((IntBox2D::createFromValues(10, 10, 4, 4) / 0), IntBox2D::empty());
  // The remainder is 0 in mathematics, but kMin % -1 is undefined in C++ because the matching
  // quotient overflows.
  EXPECT_EQ(truncatingModulo(kMin, -1), 0);
  EXPECT_EQ(truncatingModulo(7, 0), 0);
  // The remainder takes the sign of the dividend: -7 = -3 * 2 - 1.
  EXPECT_EQ(truncatingModulo(-7, 2), -1);
}

TEST(IntegerSums, WrapInThirtyTwoBits) {
  // 65536^2 wraps to 0: the documented wrapped result, computed without overflow.
  EXPECT_EQ(IntVector2D::area({65536, 65536}), 0);
  EXPECT_TRUE(IntVector2D::hasZeroArea({65536, 65536}));
  // The squared length wraps to 0 as well, so a norm of 0 does not prove that the vector is zero.
  EXPECT_EQ(IntVector2D::norm({65536, 0}), 0.0f);
  // 46341^2 = 2147488281 wraps to a negative sum, whose square root is NaN.
  EXPECT_TRUE(std::isnan(IntVector2D::norm({46341, 0})));
  // 2 * kMax is 2^32 - 2, which wraps to -2.
  EXPECT_EQ(IntVector2D::scalarProduct({kMax, 1}, {2, 0}), -2);
  EXPECT_EQ((IntPoint2D{kMax, 0} + IntPoint2D{1, 0}).x, kMin);
  EXPECT_EQ(IntVector2D::negate({kMin, 1}), (IntVector2D{kMin, -1}));
  // 2^10 * 2^10 * 2^12 is 2^32, which wraps to 0.
  EXPECT_EQ(IntVector3D::volume({1024, 1024, 4096}), 0);
  // Unlike norm, distance must not square in 32 bits: the square of 2^31 would wrap to 0 there,
  // but the full length is expected.
  EXPECT_FLOAT_EQ(IntPoint2D::distance({kMin, 0}, {0, 0}), 2147483648.0f);
}

}  // namespace
}  // namespace stelmar
