// Models, RANSAC and the estimation cascade.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/EstimationModel.h"
#include "analysis/Ransac.h"
#include "camera/CameraWarp.h"

namespace stelmar {
namespace {

TEST(EstimationTest, UpdateIterationsFollowsTheConfidenceRule) {
  Ransac ransac(std::make_unique<Similarity2D>(), 110, 0.99f, 1);
  const struct {
    double w;
    int32_t expected;
  } cases[] = {{0.5, 34}, {0.8, 6}, {1.0, 0}, {0.1, 110}, {0.0, 110}, {NAN, 110}};
  for (const auto& c : cases) EXPECT_EQ(ransac.updateIterations(c.w, 3, 110), c.expected) << c.w;
}

TEST(EstimationTest, SimilarityFitRecoversRotationScaleAndTranslation) {
  const float angle = 10.0f * 3.14159265f / 180.0f;
  const float scale = 1.05f;
  const std::vector<FloatPoint2D> p = {{10.0f, 20.0f}, {-50.0f, 5.0f}, {30.0f, -40.0f}};
  std::vector<FloatPoint2D> q;
  for (const FloatPoint2D& v : p) {
    q.push_back({scale * (std::cos(angle) * v.x - std::sin(angle) * v.y) + 3.0f,
                 scale * (std::sin(angle) * v.x + std::cos(angle) * v.y) - 2.0f});
  }
  Similarity2D model;
  const auto fit = model.estimate(3, p.data(), q.data(), 1500.0f);
  ASSERT_TRUE(fit.has_value());
  // Float normal equations over coordinates of tens of pixels: a few 1e-4 at most.
  EXPECT_NEAR(fit->scaling, scale, 1e-4f);
  EXPECT_NEAR(Quaternion::getAngleZ(fit->rotation), angle, 1e-4f);
  EXPECT_NEAR(fit->translation.x * fit->scaling, 3.0f, 2e-3f);
  EXPECT_NEAR(fit->translation.y * fit->scaling, -2.0f, 2e-3f);
}

TEST(EstimationTest, DegenerateSamplesGiveNoFitInsteadOfEndingTheHost) {
  Similarity2D model;
  const std::vector<FloatPoint2D> same = {{5.0f, 5.0f}, {5.0f, 5.0f}, {5.0f, 5.0f}};
  const std::vector<FloatPoint2D> moved = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
  EXPECT_FALSE(model.estimate(3, same.data(), moved.data(), 1500.0f).has_value());
  // Every current point at the origin: the fit has no scaling, so no translation either.
  const std::vector<FloatPoint2D> spread = {{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}};
  const std::vector<FloatPoint2D> collapsed(3, FloatPoint2D{0.0f, 0.0f});
  EXPECT_FALSE(model.estimate(3, spread.data(), collapsed.data(), 1500.0f).has_value());
  // Through RANSAC: no hypothesis, the none result.
  Ransac ransac(std::make_unique<Similarity2D>(), 110, 0.99f, 3);
  std::vector<FloatPoint2D> many(20, FloatPoint2D{7.0f, 7.0f});
  const EstimationResult r = ransac.run(20, many.data(), many.data(), 1500.0f);
  EXPECT_FALSE(EstimationResult::isValid(r));
  EXPECT_EQ(ransac.lastHypotheses(), 110);
}

TEST(EstimationTest, TranslationInliersAreStrictlyCloserThanTheThreshold) {
  Translation2D model;
  const FloatTransform3D identity = FloatTransform3D::identity();
  EXPECT_TRUE(model.isInlier(identity, FloatPoint2D{0.0f, 0.0f}, FloatPoint2D{4.99f, 0.0f}, 1500.0f));
  EXPECT_FALSE(model.isInlier(identity, FloatPoint2D{0.0f, 0.0f}, FloatPoint2D{5.0f, 0.0f}, 1500.0f));
  const std::vector<FloatPoint2D> p = {{0.0f, 0.0f}, {10.0f, 10.0f}};
  const std::vector<FloatPoint2D> q = {{2.0f, 0.0f}, {10.0f, 12.0f}};
  const FloatSimilarityTransform3D mean = meanEstimation(2, p.data(), q.data());
  EXPECT_EQ(mean.translation.x, 1.0f);
  EXPECT_EQ(mean.translation.y, 1.0f);
  EXPECT_EQ(mean.scaling, 1.0f);
  EXPECT_FALSE(EstimationResult::isValid(EstimationResult::none()));
  EXPECT_TRUE(EstimationResult::isValid(EstimationResult::create(mean, 2, EstimationKind::meanEstimation)));
}

// Features placed on a grid 300 px wide, tracked for two steps, with the given motions.
FeatureList movedFeatures(const std::vector<FloatPoint2D>& motions) {
  FeatureList features;
  for (size_t i = 0; i < motions.size(); ++i) {
    Feature f = Feature::create(0.0f, 0.0f);
    f.previousPosition = FloatPoint2D{static_cast<float>(i % 5) * 75.0f, static_cast<float>(i / 5) * 60.0f};
    f.position = FloatPoint2D{f.previousPosition.x + motions[i].x, f.previousPosition.y + motions[i].y};
    f.age = 2;
    features.add(f);
  }
  return features;
}

TEST(EstimationTest, TheCascadeTakesTheFirstModelThatHalfTheFeaturesAgreeWith) {
  CameraWarp warp;
  const FloatTransform2D m = FloatTransform2D::identity();
  {
    Estimation estimation(false, 1, 5);
    const EstimationResult r = estimation.estimate(movedFeatures(std::vector<FloatPoint2D>(20, {4.0f, 0.0f})), m, m,
                                                   1500.0f, warp);
    EXPECT_EQ(r.kind, EstimationKind::similarity2D);
    EXPECT_EQ(r.count, 20);
    EXPECT_EQ(estimation.ransacs()[0]->lastHypotheses(), 1);
    EXPECT_NEAR(r.transform.translation.x, 4.0f, 1e-3f);
    EXPECT_NEAR(r.transform.scaling, 1.0f, 1e-5f);
  }
  // Motions within 5 px of (3, 0) but scattered by 2 px: no similarity within 1 px.
  std::mt19937 random(1);
  std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
  std::vector<FloatPoint2D> scattered;
  for (int32_t i = 0; i < 20; ++i) scattered.push_back({3.0f + jitter(random), jitter(random)});
  {
    Estimation estimation(false, 1, 5);
    const EstimationResult r = estimation.estimate(movedFeatures(scattered), m, m, 1500.0f, warp);
    EXPECT_EQ(r.kind, EstimationKind::translation2D);
  }
  // Every feature moves its own way: the mean unless strict.
  std::vector<FloatPoint2D> wild;
  for (int32_t i = 0; i < 20; ++i) wild.push_back({static_cast<float>(i * 13 % 40), static_cast<float>(i * 29 % 50)});
  {
    Estimation estimation(false, 1, 5);
    const EstimationResult r = estimation.estimate(movedFeatures(wild), m, m, 1500.0f, warp);
    EXPECT_EQ(r.kind, EstimationKind::meanEstimation);
    EXPECT_EQ(r.count, 20);
    Estimation strict(true, 1, 5);
    EXPECT_FALSE(EstimationResult::isValid(strict.estimate(movedFeatures(wild), m, m, 1500.0f, warp)));
  }
  // Two features, or one step of tracking only, give none.
  {
    Estimation estimation(false, 1, 5);
    EXPECT_FALSE(EstimationResult::isValid(
        estimation.estimate(movedFeatures({{1.0f, 0.0f}, {1.0f, 0.0f}}), m, m, 1500.0f, warp)));
    FeatureList young = movedFeatures(std::vector<FloatPoint2D>(10, {1.0f, 0.0f}));
    for (int32_t i = 0; i < young.count(); ++i) {
      Feature f = young.get(i);
      f.age = 1;
      young.set(i, f);
    }
    EXPECT_FALSE(EstimationResult::isValid(estimation.estimate(young, m, m, 1500.0f, warp)));
  }
}

TEST(EstimationTest, HypothesesNeverExceedTheConfiguredMaximum) {
  // Half inliers, half noise over many pairs: the update rule asks for more than the
  // maximum, which caps it.
  std::mt19937 random(2);
  std::uniform_real_distribution<float> anywhere(-300.0f, 300.0f);
  std::vector<FloatPoint2D> p;
  std::vector<FloatPoint2D> q;
  for (int32_t i = 0; i < 2000; ++i) {
    p.push_back({anywhere(random), anywhere(random)});
    q.push_back(i % 5 == 0 ? FloatPoint2D{p.back().x + 2.0f, p.back().y} : FloatPoint2D{anywhere(random), anywhere(random)});
  }
  for (int32_t maximum : {1, 7, 110}) {
    Ransac ransac(std::make_unique<Similarity2D>(), maximum, 0.99f, 9);
    ransac.run(static_cast<int32_t>(p.size()), p.data(), q.data(), 1500.0f);
    EXPECT_EQ(ransac.lastHypotheses(), maximum);
  }
  Ransac none(std::make_unique<Similarity2D>(), 0, 0.99f, 9);
  EXPECT_FALSE(EstimationResult::isValid(none.run(static_cast<int32_t>(p.size()), p.data(), q.data(), 1500.0f)));
  EXPECT_EQ(none.lastHypotheses(), 0);
}

}  // namespace
}  // namespace stelmar
