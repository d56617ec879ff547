#include "camera/LensDistortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stelmar {
namespace {

// The inverse table interpolates linearly between radii 0.01 apart; over the radii used
// here the undistorted radius bends by far less than 1e-4 across one interval.
constexpr float kTableTolerance = 1e-4f;

TEST(LensDistortionTest, BuildersAndQueries) {
  const auto lens = LensDistortion::create(0.1f, 0.2f, 0.3f, 0.0f, true);
  EXPECT_TRUE(lens->isAutoScale());
  EXPECT_EQ(lens->scale(), 0.0f);
  EXPECT_TRUE(lens->isPartial());
  EXPECT_EQ(lens->k2(), 0.2f);
  const auto fixed = LensDistortion::createWithScale(0.1f, 0.0f, 0.0f, 0.5f, false, 1.25f);
  EXPECT_FALSE(fixed->isAutoScale());
  EXPECT_EQ(fixed->scale(), 1.25f);
  EXPECT_EQ(fixed->fisheye(), 0.5f);

  const LensCorrection none = LensCorrection::none();
  EXPECT_EQ(none.lens, nullptr);
  EXPECT_EQ(none.scale, 1.0f);
  EXPECT_FALSE(LensCorrection::isActive(none));
  EXPECT_FALSE(LensCorrection::isPartial(none));
  EXPECT_EQ(LensCorrection::strength(LensCorrection::create(nullptr, 0.7f, 1.0f)), 0.0f);

  const LensCorrection forLens = LensCorrection::forLens(lens.get());
  EXPECT_EQ(forLens.amount, 0.0f);
  EXPECT_EQ(forLens.scale, 1.0f);
  EXPECT_TRUE(LensCorrection::isActive(forLens));
  EXPECT_TRUE(LensCorrection::isPartial(forLens));
  EXPECT_EQ(LensCorrection::strength(LensCorrection::create(lens.get(), 0.7f, 1.0f)), 0.7f);
}

TEST(LensDistortionTest, ALensWithoutDistortionIsNotActive) {
  const auto zero = LensDistortion::create(0.0f, 0.0f, 0.0f, 0.0f, false);
  EXPECT_TRUE(zero->isZero());
  EXPECT_FALSE(LensCorrection::isActive(LensCorrection::forLens(zero.get())));
  // Within FLT_EPSILON still counts as zero; the fisheye term alone makes a lens.
  EXPECT_TRUE(LensDistortion::create(1e-8f, -1e-8f, 0.0f, 0.0f, false)->isZero());
  EXPECT_FALSE(LensDistortion::create(0.0f, 0.0f, 0.0f, 0.27f, false)->isZero());
  EXPECT_FALSE(LensDistortion::create(0.0f, 0.0f, 1e-3f, 0.0f, false)->isZero());
}

TEST(LensDistortionTest, PolynomialRoundTrip) {
  const auto lens = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  const LensCorrection c = LensCorrection::forLens(lens.get());
  const FloatPoint2D distorted = LensDistortion::distortPoint(c, {0.5f, 0.0f}, {0.0f, 0.0f}, 1.0f);
  EXPECT_FLOAT_EQ(distorted.x, 0.5125f);
  EXPECT_FLOAT_EQ(distorted.y, 0.0f);
  const FloatPoint2D back = LensDistortion::undistortPoint(c, distorted, {0.0f, 0.0f}, 1.0f);
  EXPECT_NEAR(back.x, 0.5f, kTableTolerance);
  EXPECT_NEAR(back.y, 0.0f, kTableTolerance);

  // Off-axis and about a moved centre.
  const FloatPoint2D centre{0.05f, -0.02f};
  const FloatPoint2D p{0.3f, 0.4f};
  const FloatPoint2D there = LensDistortion::distortPoint(c, p, centre, 1.0f);
  const FloatPoint2D again = LensDistortion::undistortPoint(c, there, centre, 1.0f);
  EXPECT_NEAR(again.x, p.x, kTableTolerance);
  EXPECT_NEAR(again.y, p.y, kTableTolerance);
}

TEST(LensDistortionTest, FactorBlendsBetweenInputAndResult) {
  const auto lens = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  const LensCorrection c = LensCorrection::forLens(lens.get());
  const FloatPoint2D p{0.5f, 0.0f};
  struct Case {
    float factor;
    float expectedX;
  };
  for (const Case& k : {Case{0.0f, 0.5f}, Case{1.0f, 0.5125f}, Case{0.5f, 0.50625f}}) {
    EXPECT_FLOAT_EQ(LensDistortion::distortPoint(c, p, {0.0f, 0.0f}, k.factor).x, k.expectedX) << k.factor;
  }
  const FloatPoint2D unchanged = LensDistortion::undistortPoint(c, {0.7f, -0.2f}, {0.0f, 0.0f}, 0.0f);
  EXPECT_EQ(unchanged.x, 0.7f);
  EXPECT_EQ(unchanged.y, -0.2f);
}

TEST(LensDistortionTest, TableEdges) {
  const auto lens = LensDistortion::create(0.1f, 0.05f, 0.0f, 0.0f, false);
  const LensCorrection c = LensCorrection::forLens(lens.get());
  const FloatPoint2D centre{0.25f, -0.125f};
  // Radius 0 lands on the centre exactly.
  const FloatPoint2D atCentre = LensDistortion::undistortPoint(c, centre, centre, 1.0f);
  EXPECT_EQ(atCentre.x, centre.x);
  EXPECT_EQ(atCentre.y, centre.y);

  const float t149 = lens->tableEntry(149);
  const float t150 = lens->tableEntry(150);
  struct Case {
    float radius;
    float expected;
  };
  const Case cases[] = {
      {1.5f, t150},                        // entries 149 and 150, fraction 1
      {2.0f, t149 + (t150 - t149) * 51.0f}, // extrapolated from the last two entries
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(LensDistortion::undistortPoint(c, {k.radius, 0.0f}, {0.0f, 0.0f}, 1.0f).x, k.expected, 1e-5f)
        << k.radius;
  }
  EXPECT_EQ(lens->tableEntry(0), 0.0f);
}

TEST(LensDistortionTest, FisheyeOnlyLensRoundTrips) {
  const float fisheye = 0.27f;
  const auto lens = LensDistortion::create(0.0f, 0.0f, 0.0f, fisheye, false);
  const LensCorrection c = LensCorrection::forLens(lens.get());
  for (float r : {0.1f, 0.6f, 1.2f}) {
    const FloatPoint2D p{r * 0.6f, r * 0.8f};
    const FloatPoint2D distorted = LensDistortion::distortPoint(c, p, {0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(FloatPoint2D::norm(distorted), std::atan(fisheye * r) / fisheye, 1e-6f) << r;
    const FloatPoint2D back = LensDistortion::undistortPoint(c, distorted, {0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(back.x, p.x, 1e-5f) << r;
    EXPECT_NEAR(back.y, p.y, 1e-5f) << r;
  }
}

TEST(LensDistortionTest, TableIgnoresTheFisheyeTerm) {
  const auto plain = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  const auto withFisheye = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.27f, false);
  for (int32_t i : {1, 50, 150}) EXPECT_EQ(withFisheye->tableEntry(i), plain->tableEntry(i)) << i;
  // A polynomial-free lens inverts to the identity.
  const auto fisheyeOnly = LensDistortion::create(0.0f, 0.0f, 0.0f, 0.27f, false);
  EXPECT_FLOAT_EQ(fisheyeOnly->tableEntry(75), 0.75f);
}

TEST(LensDistortionTest, CorrectionScaleScalesTheOffset) {
  const auto lens = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  const LensCorrection c = LensCorrection::create(lens.get(), 0.0f, 2.0f);
  // The polynomial sees the unscaled offset, the result the scaled one.
  EXPECT_FLOAT_EQ(LensDistortion::distortPoint(c, {0.5f, 0.0f}, {0.0f, 0.0f}, 1.0f).x, 1.025f);
  // The inverse divides the scale out before the table and does not multiply it back.
  EXPECT_NEAR(LensDistortion::undistortPoint(c, {1.025f, 0.0f}, {0.0f, 0.0f}, 1.0f).x, 0.5f, kTableTolerance);
}

TEST(LensDistortionTest, InverseJacobianWritesOnlyThePointersGiven) {
  float xx = 0.0f;
  float yy = 0.0f;
  LensDistortion::inverseJacobian(0.3f, 0.0f, 0.0f, 0.0f, 0.0f, &xx, nullptr, nullptr, &yy);
  EXPECT_FLOAT_EQ(xx, 1.0f);
  EXPECT_FLOAT_EQ(yy, 1.0f);
  // On the x axis with k1 only: Jxx = 1 + 3 k1 x^2, Jyy = 1 + k1 x^2, no cross term.
  float xy = 1.0f;
  LensDistortion::inverseJacobian(0.5f, 0.0f, 0.1f, 0.0f, 0.0f, &xx, &xy, nullptr, &yy);
  EXPECT_FLOAT_EQ(xx, 1.0f / 1.075f);
  EXPECT_FLOAT_EQ(yy, 1.0f / 1.025f);
  EXPECT_FLOAT_EQ(xy, 0.0f);
}

TEST(LensDistortionTest, UnusableInputGivesNoNumberInsteadOfATableIndex) {
  const auto lens = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A zero scale divides the offset to infinity; a NaN point stays NaN.
  const FloatPoint2D zeroScale =
      LensDistortion::undistortPoint(LensCorrection::create(lens.get(), 0.0f, 0.0f), {0.5f, 0.0f}, {0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(std::isfinite(zeroScale.x));
  const LensCorrection c = LensCorrection::forLens(lens.get());
  EXPECT_TRUE(std::isnan(LensDistortion::undistortPoint(c, {nan, 0.0f}, {0.0f, 0.0f}, 1.0f).x));
  EXPECT_FALSE(std::isfinite(LensDistortion::undistortPoint(c, {inf, 0.0f}, {0.0f, 0.0f}, 1.0f).x));
}

TEST(LensDistortionTest, CorrectionWithoutLensLeavesPointsAlone) {
  const FloatPoint2D p{0.4f, -0.3f};
  const FloatPoint2D d = LensDistortion::distortPoint(LensCorrection::none(), p, {0.1f, 0.1f}, 1.0f);
  const FloatPoint2D u = LensDistortion::undistortPoint(LensCorrection::none(), p, {0.1f, 0.1f}, 1.0f);
  EXPECT_EQ(d.x, p.x);
  EXPECT_EQ(u.y, p.y);
}

}  // namespace
}  // namespace stelmar
