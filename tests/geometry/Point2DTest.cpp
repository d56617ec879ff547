/*
 * Runs the two-component float and integer types on literal inputs and compares the results with
 * values worked out by hand. Results that must match bit for bit use EXPECT_EQ, those that may
 * carry rounding use EXPECT_FLOAT_EQ or a tolerance. The float tests pin down what happens with
 * zero, NaN and nearly equal input, the integer tests whether a result is truncated or rounded.
 * The tests share nothing but two constants, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "geometry/Point2D.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.14159265f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FloatVector2D, NormalizedLeavesNearZeroVectorsUnchanged) {
  // A length of 1e-8 is too short to divide by, so the input comes back bit for bit; {3, 4} has
  // length 5 and is divided by it.
  const FloatVector2D tiny = FloatVector2D::normalized({1e-8f, 0.0f});
  EXPECT_EQ(tiny.x, 1e-8f);
  EXPECT_EQ(tiny.y, 0.0f);
  const FloatVector2D unit = FloatVector2D::normalized({3.0f, 4.0f});
  EXPECT_FLOAT_EQ(unit.x, 0.6f);
  EXPECT_FLOAT_EQ(unit.y, 0.8f);
}

TEST(FloatVector2D, ClampNormShortensOnlyLongVectors) {
  // Length 5 is below the limit 10, so nothing changes; with the limit 2.5 both components are
  // scaled by 2.5 / 5 = 0.5.
  EXPECT_TRUE(FloatVector2D::equals(FloatVector2D::clampNorm({3, 4}, 10), {3, 4}));
  const FloatVector2D clamped = FloatVector2D::clampNorm({3, 4}, 2.5f);
  EXPECT_FLOAT_EQ(clamped.x, 1.5f);
  EXPECT_FLOAT_EQ(clamped.y, 2.0f);
}

TEST(FloatVector2D, AngleIsSignedByTheCrossProduct) {
  struct Case {
    FloatVector2D a, b;
    float expected;
  };
  const Case cases[] = {
      {{1, 0}, {0, 1}, kPi / 2},
      {{0, 1}, {1, 0}, -kPi / 2},
      {{1, 0}, {-1, 0}, kPi},  // cross product 0 gives the positive sign
  };
  for (const Case& c : cases) EXPECT_NEAR(FloatVector2D::angle(c.a, c.b), c.expected, 1e-6f);
  // A zero vector has no direction, and the result is NaN rather than 0, so a caller that may pass
  // one has to test for it.
  EXPECT_TRUE(std::isnan(FloatVector2D::angle({0, 0}, {1, 0})));
}

TEST(FloatVector2D, EqualityIsAbsoluteWithinFltEpsilon) {
  // FLT_EPSILON is about 1.19e-7: a difference of 1e-7 passes, 2e-7 does not. Near 1e6
  // neighbouring floats are 0.0625 apart, so there only identical values pass.
  EXPECT_TRUE(FloatVector2D::equals({0, 0}, {1e-7f, -1e-7f}));
  EXPECT_FALSE(FloatVector2D::equals({0, 0}, {2e-7f, 0}));
  // Large values that differ in their last bit are unequal.
  EXPECT_FALSE(FloatVector2D::equals({1e6f, 0}, {std::nextafter(1e6f, 2e6f), 0}));
  // NaN differs from itself, and notEquals stays the exact opposite of equals even then.
  const FloatVector2D nan{kNaN, 0};
  EXPECT_FALSE(FloatVector2D::equals(nan, nan));
  EXPECT_TRUE(FloatVector2D::notEquals(nan, nan));
}

TEST(FloatVector2D, ScalarRulesOfSignClampMinimumMaximum) {
  // Zero of either sign counts as positive, so a sign is 1 or -1 and not 0. NaN fails the
  // comparison with zero and ends up at -1.
  const FloatVector2D s = FloatVector2D::sign({0.0f, -0.0f});
  EXPECT_EQ(s.x, 1.0f);
  EXPECT_EQ(s.y, 1.0f);
  EXPECT_EQ(FloatVector2D::sign({kNaN, -2}).x, -1.0f);
  // low above high: the upper bound is tested first.
  EXPECT_EQ(FloatVector2D::clamp({5, 5}, {10, 10}, {0, 0}).x, 0.0f);
  // With a NaN first operand the second is returned.
  EXPECT_EQ(FloatVector2D::maximum({kNaN, 1}, {3, 0}).x, 3.0f);
  EXPECT_EQ(FloatVector2D::minimum({kNaN, 1}, {3, 0}).x, 3.0f);
  // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is tested; computing 0 - x would give +0
  // here.
  const FloatVector2D n = FloatVector2D::negate({0.0f, 1.0f});
  EXPECT_TRUE(std::signbit(n.x));
}

TEST(FloatVector2D, ComparisonsArePartialOrders) {
  // An operator holds only if both components satisfy it. {1, 2} and {2, 1} are therefore neither
  // less nor greater, which rules these operators out for sorting.
  EXPECT_TRUE((FloatVector2D{1, 2} < FloatVector2D{2, 3}));
  EXPECT_FALSE((FloatVector2D{1, 2} < FloatVector2D{2, 2}));
  EXPECT_TRUE((FloatVector2D{1, 2} <= FloatVector2D{2, 2}));
  EXPECT_FALSE((FloatVector2D{1, 2} < FloatVector2D{2, 1}));
  EXPECT_FALSE((FloatVector2D{1, 2} > FloatVector2D{2, 1}));
  EXPECT_FALSE((FloatVector2D{kNaN, 2} <= FloatVector2D{5, 5}));
  EXPECT_FALSE((FloatVector2D{kNaN, 2} >= FloatVector2D{-5, -5}));
}

TEST(FloatVector2D, LinearInterpolationPolarAndFreeScalars) {
  const FloatVector2D l = FloatVector2D::linearInterpolation({0, 10}, {10, 20}, 0.25f);
  EXPECT_EQ(l.x, 2.5f);
  EXPECT_EQ(l.y, 12.5f);
  // kPi / 2 is not exactly a quarter turn, so x is a tiny value instead of 0.
  const FloatVector2D p = FloatVector2D::polar(2, kPi / 2);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 2.0f, 1e-6f);
  const FloatVector2D q = 6.0f / FloatVector2D{2, 3};
  EXPECT_EQ(q.x, 3.0f);
  EXPECT_EQ(q.y, 2.0f);
  // The divisor is an integer but the division is done in float: 3 / 2 stays 1.5.
  const FloatVector2D r = FloatVector2D::divideInt({3, 1}, 2);
  EXPECT_EQ(r.x, 1.5f);
  EXPECT_EQ(r.y, 0.5f);
  EXPECT_NEAR(FloatVector2D::pNorm({3, 4}, 2), 5.0f, 1e-6f);
  EXPECT_EQ(FloatVector2D::direction({0, 1}), std::atan2(1.0f, 0.0f));
  // As areas these are 1e-8, which counts as zero, and 1e-6, which does not.
  EXPECT_TRUE(FloatVector2D::hasZeroArea({1e-4f, 1e-4f}));
  EXPECT_FALSE(FloatVector2D::hasZeroArea({1e-3f, 1e-3f}));
}

TEST(FloatPoint2D, IsCounterClockwiseIsStrict) {
  EXPECT_TRUE(FloatPoint2D::isCounterClockwise({0, 0}, {1, 0}, {0, 1}));
  // Three points on one line give false, so false does not mean clockwise.
  EXPECT_FALSE(FloatPoint2D::isCounterClockwise({0, 0}, {1, 0}, {2, 0}));
  EXPECT_FALSE(FloatPoint2D::isCounterClockwise({0, 0}, {1, 0}, {0, -1}));
}

TEST(FloatPoint2D, ConversionsTruncateTowardZero) {
  EXPECT_EQ(FloatPoint2D::toIntPoint2D({-1.7f, 2.9f}), (IntPoint2D{-1, 2}));
  EXPECT_EQ(FloatVector2D::toIntVector2D({-0.5f, 0.99f}), (IntVector2D{0, 0}));
  EXPECT_FLOAT_EQ(FloatPoint2D::squaredDistance({1, 1}, {4, 5}), 25.0f);
}

TEST(FloatPoint2D, TextWithDecimals) {
  struct Case {
    FloatVector2D v;
    int32_t decimals;
    const char* text;
  };
  const Case cases[] = {
      {{1.5f, -2.0f}, 2, "1.50, -2.00"},
      {{1, 2}, 0, "1, 2"},
      {{0.125f, 3}, 1, "0.1, 3.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatVector2D::toString(c.v, c.decimals), c.text);
    EXPECT_EQ(FloatPoint2D::toString(FloatVector2D::toFloatPoint2D(c.v), c.decimals), c.text);
  }
  EXPECT_EQ(IntVector2D::toString({640, 480}), "640, 480");
  // A negative count of decimals prints none; long outputs are not cut.
  EXPECT_EQ(FloatVector2D::toString({1.5f, -2.25f}, -4), "2, -2");
  const std::string huge = FloatVector2D::toString({3.4e38f, -3.4e38f}, 8);
  // Each number has 39 digits before the point, the point and 8 decimals; with one minus sign and
  // the two-character separator that makes 99.
  EXPECT_EQ(huge.size(), 2 * (39 + 1 + 8) + 1 + 2);
  EXPECT_EQ(huge.substr(huge.size() - 9), ".00000000");
  EXPECT_EQ(IntPoint2D::toString({-1, 0}), "-1, 0");
}

TEST(FloatPoint2D, ParseReadsLikeTheCLibrary) {
  struct Case {
    const char* text;
    float x, y;
  };
  const Case cases[] = {
      {"3, 4.5", 3.0f, 4.5f},
      {"a,2", 0.0f, 2.0f},
      {"  -1.25e1 ,7xyz,99", -12.5f, 7.0f},
      {"5", 5.0f, 0.0f},  // a missing part reads as 0
      {"", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const FloatPoint2D p = FloatPoint2D::parse(c.text);
    EXPECT_EQ(p.x, c.x) << c.text;
    EXPECT_EQ(p.y, c.y) << c.text;
  }
  EXPECT_EQ(IntVector2D::parse(" 12, -7.9"), (IntVector2D{12, -7}));
  EXPECT_EQ(IntPoint2D::parse("x,3"), (IntPoint2D{0, 3}));
}

TEST(IntVector2D, IntegerArithmeticTruncates) {
  EXPECT_EQ((IntVector2D{-7, 7} / 2), (IntVector2D{-3, 3}));
  // The scalar must not become an int first: 0.5 would turn into 0. The product 1.5 is truncated
  // to 1, and -1.5 to -1.
  EXPECT_EQ((IntVector2D{3, -3} * 0.5f), (IntVector2D{1, -1}));
  EXPECT_EQ((IntVector2D{3, -3} * 0.5), (IntVector2D{1, -1}));
  EXPECT_EQ((0.5f * IntVector2D{3, -3}), (IntVector2D{1, -1}));
  EXPECT_EQ((IntVector2D{3, 4} * 2), (IntVector2D{6, 8}));
  EXPECT_EQ((7 / IntVector2D{2, -3}), (IntVector2D{3, -2}));
  EXPECT_EQ(IntVector2D::sign({0, -5}), (IntVector2D{1, -1}));
  EXPECT_EQ(IntVector2D::divideComponents({9, -9}, {2, 4}), (IntVector2D{4, -2}));
  EXPECT_EQ(IntVector2D::polar(2.9f, 0.0f), (IntVector2D{2, 0}));
  EXPECT_FLOAT_EQ(IntVector2D::norm({3, 4}), 5.0f);
  EXPECT_TRUE(IntVector2D::isSquare({5, 5}));
  EXPECT_TRUE(IntVector2D::hasZeroArea({0, 9}));
}

TEST(IntPoint2D, LinearInterpolationRoundsToNearest) {
  // Halves go away from zero, 1.5 to 2 and -1.5 to -2, where floor(x + 0.5) would give -1. The
  // conversions tested above truncate instead.
  EXPECT_EQ(IntPoint2D::linearInterpolation({0, 0}, {3, -3}, 0.5f), (IntPoint2D{2, -2}));
  EXPECT_EQ(IntPoint2D::linearInterpolation({0, 0}, {10, 10}, 0.24f), (IntPoint2D{2, 2}));
  EXPECT_FLOAT_EQ(IntPoint2D::distance({0, 0}, {3, 4}), 5.0f);
}

}  // namespace
}  // namespace stelmar
