#include "camera/TransformSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Exception.h"

namespace stelmar {
namespace {

// Single-precision mapping through a 4x4 product and a projection: a few ulps of the
// point coordinates (up to 100 here).
constexpr float kTolerance = 1e-4f;
constexpr float kDepth = 1000.0f;

std::unique_ptr<TransformSequence> shiftSequence() {
  return TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}}, 100.0f, 100.0f);
}

TEST(TransformSequenceTest, RowsPickTheirSamplesAndClampOutsideTheImage) {
  const auto sequence = shiftSequence();
  struct Case {
    float y;
    float expectedShift;
  };
  const Case cases[] = {
      {-50.0f, 0.0f},  // top edge: sample 0 alone
      {0.0f, 5.0f},    // centre row: halfway between both samples
      {50.0f, 10.0f},  // bottom edge: the last sample alone
      {-400.0f, 0.0f}, // above the image
      {400.0f, 10.0f}, // below the image
      {25.0f, 7.5f},
  };
  for (const Case& c : cases) {
    const FloatPoint2D mapped = sequence->mapPoint({3.0f, c.y}, kDepth, false, 0.0f);
    EXPECT_NEAR(mapped.x, 3.0f + c.expectedShift, kTolerance) << "y " << c.y;
    EXPECT_NEAR(mapped.y, c.y, kTolerance) << "y " << c.y;
  }
}

TEST(TransformSequenceTest, GivenRowOverridesThePointsOwnRow) {
  const auto sequence = shiftSequence();
  const FloatPoint2D mapped = sequence->mapPoint({0.0f, -50.0f}, kDepth, true, 50.0f);
  EXPECT_NEAR(mapped.x, 10.0f, kTolerance);
}

TEST(TransformSequenceTest, CentreRowOfTwoRotationsIsTheirSlerpMidpoint) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::createRotationZ(0.2f);
  const auto sequence = TransformSequence::fromRotations({a, b}, 100.0f, 100.0f);
  const FloatSimilarityTransform3D middle = sequence->transformAtRow(0.0f);
  const Quaternion expected = Quaternion::slerp(a, b, 0.5f);
  EXPECT_NEAR(middle.rotation.w, expected.w, 1e-6f);
  EXPECT_NEAR(middle.rotation.z, expected.z, 1e-6f);
  EXPECT_NEAR(Quaternion::getAngleZ(middle.rotation), 0.1f, 1e-5f);
}

TEST(TransformSequenceTest, IdentityMapsEveryPointToItself) {
  const auto sequence = TransformSequence::identity();
  EXPECT_EQ(sequence->count(), 2u);
  EXPECT_EQ(sequence->size().x, 1.0f);
  EXPECT_EQ(sequence->size().y, 1.0f);
  for (FloatPoint2D p : {FloatPoint2D{0.0f, 0.0f}, FloatPoint2D{-120.5f, 33.0f}, FloatPoint2D{800.0f, -900.0f}}) {
    const FloatPoint2D mapped = sequence->mapPoint(p, kDepth, false, 0.0f);
    EXPECT_FLOAT_EQ(mapped.x, p.x);
    EXPECT_FLOAT_EQ(mapped.y, p.y);
  }
}

TEST(TransformSequenceTest, ComposePairsNearestSamplesAndTakesTheLargerSize) {
  const auto a = TransformSequence::fromTranslations({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}},
                                                     100.0f, 50.0f);
  const auto b = TransformSequence::fromTranslations({{0.0f, 10.0f, 0.0f}, {0.0f, 20.0f, 0.0f}}, 80.0f, 60.0f);
  const auto c = TransformSequence::compose(*a, *b);
  ASSERT_EQ(c->count(), 3u);
  // Sample 1 sits at t = 0.5, which rounds to b's sample 1.
  const float expected[3][2] = {{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 20.0f}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(c->sample(i).translation.x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(c->sample(i).translation.y, expected[i][1]) << i;
  }
  EXPECT_EQ(c->size().x, 100.0f);
  EXPECT_EQ(c->size().y, 60.0f);
}

TEST(TransformSequenceTest, ComposeMultipliesRotationsInOrder) {
  const Quaternion qa = Quaternion::createRotationX(0.3f);
  const Quaternion qb = Quaternion::createRotationY(0.4f);
  const auto c = TransformSequence::compose(*TransformSequence::fromRotations({qa, qa}, 1.0f, 1.0f),
                                            *TransformSequence::fromRotations({qb, qb}, 1.0f, 1.0f));
  const Quaternion expected = qa * qb;
  EXPECT_TRUE(Quaternion::equals(c->sample(0).rotation, expected));
}

TEST(TransformSequenceTest, SingleSampleSequencesComposeWithoutARow) {
  const auto a = TransformSequence::fromTranslations({{1.0f, 0.0f, 0.0f}}, 10.0f, 10.0f);
  const auto b = TransformSequence::fromTranslations({{2.0f, 0.0f, 0.0f}}, 10.0f, 10.0f);
  const auto c = TransformSequence::compose(*a, *b);
  ASSERT_EQ(c->count(), 1u);
  EXPECT_FLOAT_EQ(c->sample(0).translation.x, 3.0f);
  // One sample serves every row.
  EXPECT_NEAR(c->mapPoint({0.0f, 4.0f}, kDepth, false, 0.0f).x, 3.0f, kTolerance);
}

TEST(TransformSequenceTest, InverseUndoesEachSampleAndKeepsTheSize) {
  const auto sequence = TransformSequence::create(
      {FloatSimilarityTransform3D::create({4.0f, -2.0f, 0.0f}, Quaternion::createRotationZ(0.1f), 2.0f),
       FloatSimilarityTransform3D::identity()},
      30.0f, 20.0f);
  const auto inverse = TransformSequence::inverse(*sequence);
  EXPECT_EQ(inverse->size().x, 30.0f);
  EXPECT_EQ(inverse->size().y, 20.0f);
  const FloatSimilarityTransform3D s = inverse->sample(0);
  EXPECT_FLOAT_EQ(s.translation.x, -4.0f);
  EXPECT_FLOAT_EQ(s.translation.y, 2.0f);
  EXPECT_FLOAT_EQ(s.scaling, 0.5f);
  EXPECT_FLOAT_EQ(s.rotation.z, -Quaternion::createRotationZ(0.1f).z);
}

TEST(TransformSequenceTest, CloneCopiesAndSetIdentityResetsOnlyTheTarget) {
  auto sequence = shiftSequence();
  const auto copy = TransformSequence::clone(*sequence);
  sequence->setIdentity();
  EXPECT_TRUE(FloatSimilarityTransform3D::equals(sequence->sample(1), FloatSimilarityTransform3D::identity()));
  EXPECT_FLOAT_EQ(copy->sample(1).translation.x, 10.0f);
  EXPECT_EQ(copy->size().y, 100.0f);
}

TEST(TransformSequenceTest, RowsWithoutANumberUseTheTopSample) {
  const auto sequence = shiftSequence();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NEAR(sequence->mapPoint({0.0f, 0.0f}, kDepth, true, nan).x, 0.0f, kTolerance);
  // An image of no height gives no row either: (r + 0) / 0.
  const auto flat = TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}}, 100.0f, 0.0f);
  EXPECT_NEAR(flat->mapPoint({0.0f, 0.0f}, kDepth, false, 0.0f).x, 0.0f, kTolerance);
  EXPECT_NEAR(flat->mapPoint({0.0f, 5.0f}, kDepth, false, 0.0f).x, 10.0f, kTolerance);
}

TEST(TransformSequenceTest, EmptySampleListIsRefused) {
  EXPECT_THROW(TransformSequence::create({}, 10.0f, 10.0f), Exception);
  EXPECT_THROW(TransformSequence::fromRotations({}, 10.0f, 10.0f), Exception);
}

TEST(TransformSequenceTest, BoxCornersMapInOrderAtTheirRows) {
  const auto sequence = shiftSequence();
  const VectorList<FloatPoint2D> corners =
      sequence->mapBoxCorners(FloatBox2D::createFromValues(-50.0f, -50.0f, 100.0f, 100.0f), kDepth);
  ASSERT_EQ(corners.count(), 4);
  const float expected[4][2] = {{-50.0f, -50.0f}, {-40.0f, 50.0f}, {60.0f, 50.0f}, {50.0f, -50.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners.get(i).x, expected[i][0], kTolerance) << i;
    EXPECT_NEAR(corners.get(i).y, expected[i][1], kTolerance) << i;
  }
}

}  // namespace
}  // namespace stelmar
