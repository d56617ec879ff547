/*
 * Checks poses made of a translation, a rotation and a scaling, first singly and then in lists.
 * Composition, interpolation and means work on the three parts separately, so each part is
 * compared on its own. The list tests take their poses from numberedPoses and use weights that
 * show which neighbours entered a window. Empty input gives the neutral pose, with scaling 1,
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Exception.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/FloatSimilarityTransform3DVectorList.h"

namespace stelmar {
namespace {

using S = FloatSimilarityTransform3D;
using SL = FloatSimilarityTransform3DVectorList;
using Q = Quaternion;

constexpr float kPi = 3.1415927f;

void expectSameRotation(Q actual, Q expected, float tolerance) {
  // Flips actual when it is the opposite representative of the same rotation.
  const float sign = Q::dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
  EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
  EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
  EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
}

TEST(SimilarityTransformTest, MatrixFormRotatesThenTranslatesThenScalesXY) {
  // x becomes (1 + 10) * 2 = 22 and y 1 * 2 = 2, while z stays 1. Scaling before translating would
  // give 12 for x.
  const FloatPoint3D p = FloatTransform3D::transform(S::toFloatTransform3D(S::create({10, 0, 0}, Q::identity(), 2)), {1, 1, 1});
  EXPECT_TRUE(FloatPoint3D::equals(p, {22, 2, 1}));
  const FloatPoint3D r = FloatTransform3D::transform(
      S::toFloatTransform3D(S::create({0, 0, 0}, Q::createRotationZ(kPi / 2), 1)), {1, 0, 0});
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
}

TEST(SimilarityTransformTest, ComposeInverseInterpolate) {
  const S a = S::create({1, 0, 0}, Q::createRotationZ(0.1f), 2);
  const S b = S::create({0, 2, 0}, Q::createRotationZ(0.2f), 3);
  // The translations are added as they are, neither turned nor scaled by the other pose, the
  // angles add up to 0.3 and the scalings multiply to 6. The result is thus in general not the
  // product of the two matrix forms.
  const S c = S::compose(a, b);
  EXPECT_TRUE(FloatVector3D::equals(c.translation, {1, 2, 0}));
  expectSameRotation(c.rotation, Q::createRotationZ(0.3f), 1e-6f);
  EXPECT_EQ(c.scaling, 6.0f);
  EXPECT_EQ(S::inverse(S::createScaling(4)).scaling, 0.25f);
  // A zero scaling raises nothing; its inverse is 1 / 0, infinity.
  EXPECT_EQ(S::inverse(S::createScaling(0)).scaling, std::numeric_limits<float>::infinity());
  const S start = S::interpolate(a, b, 0);
  // The braces list rotation, translation, scaling, while create takes the translation first. Even
  // at 0 the rotation comes back normalized, so the expected one is normalized as well.
  EXPECT_TRUE(S::equals(start, {Q::normalized(a.rotation), a.translation, a.scaling}));
  const S end = S::interpolate(a, b, 1);
  EXPECT_TRUE(FloatVector3D::equals(end.translation, b.translation));
  EXPECT_EQ(end.scaling, 3.0f);
  expectSameRotation(end.rotation, b.rotation, 1e-6f);
  EXPECT_FALSE(S::equals(a, b));
}

TEST(SimilarityTransformTest, FromFloatTransform2D) {
  const S s = S::fromFloatTransform2D(FloatTransform2D::createSimilarity(5, 7, 2, 0.3f));
  expectSameRotation(s.rotation, Q::createRotationZ(0.3f), 1e-6f);
  EXPECT_NEAR(s.scaling, 2.0f, 1e-6f);
  EXPECT_TRUE(FloatVector3D::equals(s.translation, {5, 7, 0}));
  // atan folds the angle into (-pi/2, pi/2).
  const S folded = S::fromFloatTransform2D(FloatTransform2D::createSimilarity(0, 0, 1, 2.0f));
  // The angle 2.0 comes back as about -1.14, because angles half a turn apart have the same
  // tangent.
  expectSameRotation(folded.rotation, Q::createRotationZ(2.0f - kPi), 1e-6f);
}

TEST(SimilarityTransformTest, WeightedMeanAndText) {
  const VectorList<S> one = VectorList<S>::of({S::create({2, 4, 6}, Q::createRotationX(0.4f), 2)});
  // Translation and scaling are plain weighted sums, so the single weight 0.5 halves them. The
  // rotation stays at its full angle. For a true mean the weights must add up to 1.
  const S half = S::weightedMean(one, FloatVectorList::of({0.5f}));
  EXPECT_TRUE(FloatVector3D::equals(half.translation, {1, 2, 3}));
  EXPECT_EQ(half.scaling, 1.0f);
  expectSameRotation(half.rotation, Q::createRotationX(0.4f), 1e-5f);
  // The quaternion mean may rewrite the list it is given, so the rotations of these poses must not
  // be handed to it in place.
  EXPECT_TRUE(Q::equals(one.get(0).rotation, Q::createRotationX(0.4f))) << "caller's list unchanged";
  EXPECT_TRUE(S::equals(S::weightedMean(VectorList<S>(), FloatVectorList()), S::createScaling(1)));
  EXPECT_EQ(S::toString(S::createScaling(2), 1),
            "Translation: 0.0, 0.0, 0.0 Rotation: Real: 1.0 Imaginary: 0.0 0.0 0.0 Scaling: 2.0");
}

// Poses whose translation x is their index, so a window's mean shows which poses it
// took.
SL numberedPoses(int32_t n) {
  SL list;
  // The rotation grows with the index as well, while the scaling stays 1, so a window's mean
  // scaling equals the sum of its weights.
  for (int32_t i = 0; i < n; ++i) list.add(S::createRigid({static_cast<float>(i), 0, 0}, Q::createRotationZ(0.01f * i)));
  return list;
}

TEST(SimilarityTransformListTest, WindowedMeanClampsIndicesAtTheEnds) {
  const SL list = numberedPoses(10);
  // Weights 1, 10, 100, ... encode the window's poses digit by digit.
  const S start = list.windowedMean(0, FloatVectorList::of({1, 10, 100, 1000, 10000}));
  // Five weights around index 0 reach from -2 to 2. The negative indices become 0, so the poses
  // are 0, 0, 0, 1, 2 and the sum is 21000.
  EXPECT_EQ(start.translation.x, 0 * 1 + 0 * 10 + 0 * 100 + 1 * 1000 + 2 * 10000);
  const S end = list.windowedMean(9, FloatVectorList::of({1, 10, 100}));
  // Index 10 is past the end and becomes 9, so pose 9 counts twice: 8 + 90 + 900 = 998.
  EXPECT_EQ(end.translation.x, 8 * 1 + 9 * 10 + 9 * 100);
  const S mid = list.windowedMean(5, FloatVectorList::of({0.25f, 0.5f, 0.25f}));
  // 4 * 0.25 + 5 * 0.5 + 6 * 0.25 = 5; the weights add up to 1, so the scaling remains 1.
  EXPECT_EQ(mid.translation.x, 5.0f);
  EXPECT_EQ(mid.scaling, 1.0f);
  expectSameRotation(mid.rotation, Q::createRotationZ(0.05f), 1e-5f);
  EXPECT_TRUE(S::equals(list.windowedMean(3, FloatVectorList()), S::createScaling(1)));
}

// An even weight count would pair the window's last pose with a weight past the list.
TEST(SimilarityTransformListTest, WindowedMeanRejectsEvenWeightCount) {
  EXPECT_THROW(numberedPoses(4).windowedMean(1, FloatVectorList::of({0.5f, 0.5f})), Exception);
  // With no poses, the neutral pose is returned before any index could matter.
  EXPECT_TRUE(S::equals(SL().windowedMean(0, FloatVectorList::of({1})), S::createScaling(1)));
}

TEST(SimilarityTransformListTest, ComponentsMeansAndText) {
  const SL list = numberedPoses(3);
  EXPECT_EQ(list.getTranslationsX().get(2), 2.0f);
  EXPECT_EQ(list.getTranslationsY().get(2), 0.0f);
  EXPECT_EQ(list.getScalings().get(1), 1.0f);
  EXPECT_NEAR(list.getAnglesZ().get(2), 0.02f, 1e-6f);
  EXPECT_EQ(list.getAnglesX().count(), 3);
  EXPECT_EQ(list.getTranslations().get(1).x, 1.0f);
  EXPECT_TRUE(Q::equals(list.getRotations().get(1), Q::createRotationZ(0.01f)));
  // A single weight of 1 makes each window just its own pose, so the means repeat the list, one
  // result for each pose.
  const SL means = list.windowedMeans(FloatVectorList::of({1}));
  ASSERT_EQ(means.count(), 3);
  EXPECT_EQ(means.get(2).translation.x, 2.0f);
  EXPECT_EQ(SL().windowedMeans(FloatVectorList::of({1})).count(), 0);
  EXPECT_EQ(SL().toString("|", 1), "");
  SL single;
  single.add(S::createScaling(2));
  // The separator stands between poses only, so a single pose has none and an empty list gives an
  // empty text.
  EXPECT_EQ(single.toString("|", 1), S::toString(S::createScaling(2), 1));
  single.add(S::createScaling(3));
  EXPECT_EQ(single.toString("|", 0), S::toString(S::createScaling(2), 0) + "|" + S::toString(S::createScaling(3), 0));
}

}  // namespace
}  // namespace stelmar
