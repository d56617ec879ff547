// Models, RANSAC and the estimation cascade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Raises.h"
#include "analysis/EstimationModel.h"
#include "analysis/Ransac.h"
#include "camera/CameraWarp.h"
#include "math/RandomGenerators.h"

namespace stelmar {
namespace {

TEST(EstimationTest, UpdateIterationsFollowsTheConfidenceRule) {
  Ransac ransac(std::make_unique<Similarity2D>(), 110, 0.99f, 1);
  // Each row gives an inlier share and the draws it calls for with samples of three. The numbers
  // fit log(1 - 0.99) / log(1 - w^3): a share of 0.5 gives 4.605 / 0.1335 = 34.5 and expects 34,
  // 0.8 gives 6.4 and expects 6. A share of 0.1 would need thousands and is capped at 110; 0 and
  // NaN, which give no usable quotient, also end at the cap.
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
    // The offset (3, -2) is added after the scaling here, while the fitted transform holds its
    // translation in units before scaling. The expected translation is therefore 3 / 1.05 = 2.857,
    // and the checks below multiply by the fitted scaling to get back to 3 and -2.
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
  // The previous points share one spot, so they have no spread from which a rotation or scale
  // could be read, although the current points do move apart.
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
  // A draw counts as a hypothesis even when its sample gives no fit, and only a better consensus
  // lowers the number of draws. Twenty equal points produce neither, so the run uses up its whole
  // maximum of 110.
  EXPECT_EQ(ransac.lastHypotheses(), 110);
}

TEST(EstimationTest, TranslationInliersAreStrictlyCloserThanTheThreshold) {
  Translation2D model;
  const FloatTransform3D identity = FloatTransform3D::identity();
  // Under the identity the point stays at the origin, so the distance is simply the x of the
  // second point: 4.99 passes, and exactly 5 fails because the comparison is strict.
  EXPECT_TRUE(model.isInlier(identity, FloatPoint2D{0.0f, 0.0f}, FloatPoint2D{4.99f, 0.0f}, 1500.0f));
  EXPECT_FALSE(model.isInlier(identity, FloatPoint2D{0.0f, 0.0f}, FloatPoint2D{5.0f, 0.0f}, 1500.0f));
  const std::vector<FloatPoint2D> p = {{0.0f, 0.0f}, {10.0f, 10.0f}};
  const std::vector<FloatPoint2D> q = {{2.0f, 0.0f}, {10.0f, 12.0f}};
  // The two pairs move by (2, 0) and (0, 2), which average to (1, 1). These values are exact in
  // float, so the checks can use equality.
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
    // Five columns 75 px apart and rows 60 px apart: feature 7 starts at (150, 60). The distinct
    // start positions matter, because a similarity cannot be fitted to points on one spot.
    f.previousPosition = FloatPoint2D{static_cast<float>(i % 5) * 75.0f, static_cast<float>(i / 5) * 60.0f};
    f.position = FloatPoint2D{f.previousPosition.x + motions[i].x, f.previousPosition.y + motions[i].y};
    // Age 2 is what lets these features take part in the estimate; the last block of the cascade
    // test sets the age to 1 and expects no result.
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
    // The first sample already explains all 20 features, so the inlier share is 1.0, the update
    // rule asks for 0 draws and the loop stops after one.
    EXPECT_EQ(estimation.ransacs()[0]->lastHypotheses(), 1);
    EXPECT_NEAR(r.transform.translation.x, 4.0f, 1e-3f);
    EXPECT_NEAR(r.transform.scaling, 1.0f, 1e-5f);
  }
  // Motions within 5 px of (3, 0) but scattered by 2 px: no similarity within 1 px.
  std::mt19937 random(1);
  std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
  std::vector<FloatPoint2D> scattered;
  // Braces evaluate their elements from left to right, so x takes its random number before y. Each
  // motion lies at most 2.83 px from (3, 0), well inside the 5 px threshold of the translation
  // model.
  for (int32_t i = 0; i < 20; ++i) scattered.push_back({3.0f + jitter(random), jitter(random)});
  {
    Estimation estimation(false, 1, 5);
    const EstimationResult r = estimation.estimate(movedFeatures(scattered), m, m, 1500.0f, warp);
    EXPECT_EQ(r.kind, EstimationKind::translation2D);
  }
  // Every feature moves its own way: the mean unless strict.
  std::vector<FloatPoint2D> wild;
  // A fixed pattern instead of random numbers: the motions start (0, 0), (13, 29), (26, 8), (39,
  // 37). They lie too far apart for half of them to fall within 5 px of one translation, so both
  // models of level 1 fail.
  for (int32_t i = 0; i < 20; ++i) wild.push_back({static_cast<float>(i * 13 % 40), static_cast<float>(i * 29 % 50)});
  {
    Estimation estimation(false, 1, 5);
    const EstimationResult r = estimation.estimate(movedFeatures(wild), m, m, 1500.0f, warp);
    EXPECT_EQ(r.kind, EstimationKind::meanEstimation);
    // The mean is taken over all the features, not over a set of inliers, so the count is the full
    // 20.
    EXPECT_EQ(r.count, 20);
    Estimation strict(true, 1, 5);
    // Strict mode drops the fallback to the mean: the same features that gave a mean above now
    // give the none result.
    EXPECT_FALSE(EstimationResult::isValid(strict.estimate(movedFeatures(wild), m, m, 1500.0f, warp)));
  }
  // Two features, or one step of tracking only, give none.
  {
    Estimation estimation(false, 1, 5);
    // The two features agree perfectly, yet the result is none: neither the translation nor the
    // mean steps in when there are so few.
    EXPECT_FALSE(EstimationResult::isValid(
        estimation.estimate(movedFeatures({{1.0f, 0.0f}, {1.0f, 0.0f}}), m, m, 1500.0f, warp)));
    // Ten features with one common motion would suit the first model at once, so their age is the
    // one thing that can cause the refusal.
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
    // One pair in five moves by exactly 2 px and the others are unrelated, so the inlier share is
    // about 0.2. The confidence rule then wants about 4.605 / 0.00803 = 573 draws, far above the
    // largest maximum of 110, and each run must stop exactly at its maximum.
    q.push_back(i % 5 == 0 ? FloatPoint2D{p.back().x + 2.0f, p.back().y} : FloatPoint2D{anywhere(random), anywhere(random)});
  }
  for (int32_t maximum : {1, 7, 110}) {
    Ransac ransac(std::make_unique<Similarity2D>(), maximum, 0.99f, 9);
    ransac.run(static_cast<int32_t>(p.size()), p.data(), q.data(), 1500.0f);
    EXPECT_EQ(ransac.lastHypotheses(), maximum);
  }
  // With a maximum of 0 the loop draws nothing, so there is no consensus to refit and the result
  // is none.
  Ransac none(std::make_unique<Similarity2D>(), 0, 0.99f, 9);
  EXPECT_FALSE(EstimationResult::isValid(none.run(static_cast<int32_t>(p.size()), p.data(), q.data(), 1500.0f)));
  EXPECT_EQ(none.lastHypotheses(), 0);
}

// Two empty fits count as the same, one empty fit does not match a present one. Comparing bytes is
// stricter than == on floats: it tells 0.0 from -0.0, and it accepts two NaNs when their bits
// agree.
bool sameBits(const std::optional<FloatSimilarityTransform3D>& a, const std::optional<FloatSimilarityTransform3D>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::memcmp(&*a, &*b, sizeof(FloatSimilarityTransform3D)) == 0;
}

TEST(EstimationTest, SimilarityFitIsTheMatrixSolversToTheBit) {
  // Random pairs of 1 to 40 points, with the inputs that stress the solver: points on
  // one spot, on a line, all current points at the origin, huge, infinite and NaN
  // coordinates, zero coordinates of both signs.
  std::mt19937 random(12);
  std::uniform_real_distribution<float> anywhere(-400.0f, 400.0f);
  std::uniform_int_distribution<int32_t> count(1, 40);
  // Kinds 1 to 6 select one of the special inputs below; 0, 7, 8 and 9 leave the points as drawn,
  // which keeps about four trials in ten ordinary.
  std::uniform_int_distribution<int32_t> flavour(0, 9);
  const float specials[] = {0.0f, -0.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1e-30f};
  Similarity2D model;
  int32_t fits = 0;
  for (int32_t trial = 0; trial < 4000; ++trial) {
    const int32_t n = count(random);
    const int32_t kind = flavour(random);
    std::vector<FloatPoint2D> p(static_cast<size_t>(n));
    std::vector<FloatPoint2D> q(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      p[i] = {anywhere(random), anywhere(random)};
      // The current points are derived before the special kinds alter the previous ones. In kind
      // 1, for example, the previous points collapse onto one spot while the current ones stay
      // spread.
      q[i] = {p[i].x * 0.99f + anywhere(random) * 0.01f, p[i].y * 1.01f + anywhere(random) * 0.01f};
      if (kind == 1) p[i] = p[0];
      if (kind == 2) p[i] = {p[i].x, 2.0f * p[i].x - 7.0f};
      if (kind == 3) q[i] = {0.0f, 0.0f};
      // The modulus must stay equal to the number of entries in specials. Only one coordinate of
      // one pair is replaced, so the odd value has to travel through sums that also hold ordinary
      // ones.
      if (kind == 4 && i == n / 2) p[i].x = specials[trial % 7];
      if (kind == 5 && i == 0) q[i].y = specials[trial % 7];
      // Rounding to hundreds leaves whole numbers from -4 to 4, which brings many repeated points.
      // std::round keeps the sign, so -30 becomes -0.0 and 30 becomes 0.0.
      if (kind == 6) p[i] = {std::round(p[i].x / 100.0f), std::round(p[i].y / 100.0f)};
    }
    const auto fast = model.estimate(n, p.data(), q.data(), 1500.0f);
    const auto reference = model.estimateReference(n, p.data(), q.data(), 1500.0f);
    ASSERT_TRUE(sameBits(fast, reference)) << "trial " << trial << " n " << n << " kind " << kind;
    fits += fast.has_value() ? 1 : 0;
  }
  // Most samples do fit: the comparison is not one of two empty results.
  EXPECT_GT(fits, 2500);
}

// The loop of Ransac::run step by step over the matrix solver and the out-of-line
// projection: the fast run must draw, score and refit exactly as this does.
struct ReferenceRun {
  // Keeps its default value when no refit succeeds, and is then compared byte for byte with what
  // Ransac::run returned.
  EstimationResult result;
  std::vector<uint8_t> inliers;
  int32_t hypotheses = 0;
};

// The rules argument lends only its updateIterations; the seed has to be passed separately and
// must be the one the compared Ransac was built with. The sample size 3 and the maximum 110 are
// fixed here and must match that object too. n must be at least 3, or the search for three
// distinct indices would not end.
ReferenceRun referenceRansac(int32_t n, const FloatPoint2D* p, const FloatPoint2D* q, float f, uint32_t seed,
                             const Ransac& rules) {
  Similarity2D model;
  IntUniformRandomGenerator random(0, n - 1, seed);
  ReferenceRun run;
  run.inliers.assign(static_cast<size_t>(n), 0);
  const int32_t s = 3;
  int32_t best = 0;
  int32_t iterations = 110;
  for (int32_t i = 0; i < iterations; ++i) {
    ++run.hypotheses;
    std::vector<uint8_t> chosen(static_cast<size_t>(n), 0);
    // The counter advances only on an index not chosen before. A repeated index still uses up a
    // random number, so the fast run must discard repeats in the same way or the two sequences
    // drift apart.
    for (int32_t marked = 0; marked < s;) {
      const int32_t k = random.next();
      if (chosen[k] == 0) {
        chosen[k] = 1;
        ++marked;
      }
    }
    std::vector<FloatPoint2D> sp;
    std::vector<FloatPoint2D> sq;
    // The sample is collected in index order, not in the order drawn: draws of 9, 2, 5 give points
    // 2, 5, 9. Float sums depend on their order, so this matters for equality to the bit.
    for (int32_t k = 0; k < n; ++k) {
      if (chosen[k] == 0) continue;
      sp.push_back(p[k]);
      sq.push_back(q[k]);
    }
    const auto hypothesis = model.estimateReference(s, sp.data(), sq.data(), f);
    if (!hypothesis) continue;
    const FloatTransform3D m = FloatSimilarityTransform3D::toFloatTransform3D(*hypothesis);
    std::vector<uint8_t> inliers(static_cast<size_t>(n), 0);
    int32_t c = 0;
    for (int32_t k = 0; k < n; ++k) {
      const FloatPoint2D projected = FloatTransform3D::projectPoint2D(m, p[k], f);
      // A NaN distance compares false and so counts as an outlier.
      inliers[k] = FloatPoint2D::distance(projected, q[k]) < model.inlierThreshold() ? 1 : 0;
      c += inliers[k];
    }
    // A first consensus needs at least 3 inliers, and later ones must beat the best so far. On a
    // tie the earlier hypothesis and its mask stay.
    if (c > std::max(best, s - 1)) {
      run.inliers = inliers;
      // The new limit may lie at or below the current index, which ends the loop at once. With 28
      // of 35 inliers the share is 0.8 and the limit becomes 6, so an improvement at i = 9 is the
      // last draw.
      iterations = rules.updateIterations(static_cast<double>(c) / n, s, 110);
      best = c;
    }
  }
  std::vector<FloatPoint2D> sp;
  std::vector<FloatPoint2D> sq;
  for (int32_t k = 0; k < n; ++k) {
    if (run.inliers[k] == 0) continue;
    sp.push_back(p[k]);
    sq.push_back(q[k]);
  }
  // The final estimate is fitted to all inliers of the best hypothesis, not to its three sample
  // points. The mask is not scored again afterwards, so the count reported is the number of points
  // that went into the refit.
  const auto refit = best > 0 ? model.estimateReference(static_cast<int32_t>(sp.size()), sp.data(), sq.data(), f)
                              : std::nullopt;
  if (refit) run.result = EstimationResult::create(*refit, static_cast<int32_t>(sp.size()), EstimationKind::similarity2D);
  return run;
}

TEST(EstimationTest, RansacDrawsScoresAndRefitsAsTheReferenceLoop) {
  // The benchmark's case (35 pairs, 30 % outliers, 0.2 px noise) and heavier ones, over
  // several seeds: same hypotheses, same inlier mask, the same estimate to the bit.
  for (const int32_t outliersInTen : {0, 3, 5, 8}) {
    // Seeded anew for each outlier share, so one share's data does not depend on which shares ran
    // before it.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> x(-300.0f, 300.0f);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    const float c = std::cos(0.01f) * 1.01f;
    const float s = std::sin(0.01f) * 1.01f;
    std::vector<FloatPoint2D> p;
    std::vector<FloatPoint2D> q;
    for (int32_t i = 0; i < 35; ++i) {
      const FloatPoint2D a{x(random), x(random) * 0.6f};
      p.push_back(a);
      // The pattern repeats every ten pairs, so the 35 pairs hold 0, 12, 20 or 29 outliers for the
      // four shares.
      if (i % 10 < outliersInTen) {
        q.push_back({x(random), x(random)});
      } else {
        q.push_back({c * a.x - s * a.y + 3.0f + noise(random), s * a.x + c * a.y - 2.0f + noise(random)});
      }
    }
    for (uint32_t seed : {1u, 11u, 12345u, 4000000u}) {
      Ransac ransac(std::make_unique<Similarity2D>(), 110, 0.99f, seed);
      const EstimationResult fast = ransac.run(35, p.data(), q.data(), 1500.0f);
      const ReferenceRun reference = referenceRansac(35, p.data(), q.data(), 1500.0f, seed, ransac);
      EXPECT_EQ(ransac.lastHypotheses(), reference.hypotheses) << outliersInTen << " " << seed;
      // The mask and the hypothesis count belong to the latest run, so they are read before this
      // object runs again.
      EXPECT_EQ(ransac.bestInliers(), reference.inliers) << outliersInTen << " " << seed;
      EXPECT_EQ(std::memcmp(&fast, &reference.result, sizeof(EstimationResult)), 0) << outliersInTen << " " << seed;
      // With eight outliers in ten only 6 true pairs remain. Which result comes out is left open
      // there, and only the agreement with the reference loop is required.
      if (outliersInTen <= 5) {
        EXPECT_EQ(fast.kind, EstimationKind::similarity2D);
      }
    }
  }
}

// A camera at the origin looking along +z with the given focal length, turned by q:
// where the point seen at p appears afterwards.
FloatPoint2D turned(Quaternion q, FloatPoint2D p, float f) {
  return FloatTransform3D::projectPoint2D(Quaternion::toFloatTransform3D(q), p, f);
}

// The angle of the turn between two unit quaternions, from the vector part of
// conj(a) b: precise for small angles, where the scalar part is 1 to float precision.
double turnBetween(Quaternion a, Quaternion b) {
  const double aw = a.w, ax = a.x, ay = a.y, az = a.z;
  const double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  const double x = aw * bx - bw * ax - (ay * bz - az * by);
  const double y = aw * by - bw * ay - (az * bx - ax * bz);
  const double z = aw * bz - bw * az - (ax * by - ay * bx);
  // The vector part has the length sin(angle / 2). Rounding can lift it just above 1, where asin
  // would give NaN, hence the cap. A quaternion and its negative are the same turn and give the
  // same angle, since only the length is used. If the length is NaN, std::min returns 1.0 and the
  // angle becomes pi, so the callers' upper bounds still fail.
  return 2.0 * std::asin(std::min(1.0, std::sqrt(x * x + y * y + z * z)));
}

std::vector<FloatPoint2D> gridPoints(int32_t n, float spanX, float spanY) {
  std::vector<FloatPoint2D> points;
  for (int32_t i = 0; i < n; ++i) {
    // Six points to a row, with a small slant added to rows and columns. With spans 700 and 450,
    // point 8 is column 2 of row 1 and lands at (-67, -108.5).
    points.push_back({spanX * (static_cast<float>(i % 6) / 5.0f - 0.5f) + 3.0f * static_cast<float>(i / 6),
                      spanY * (static_cast<float>(i / 6) / 4.0f - 0.5f) + 2.0f * static_cast<float>(i % 6)});
  }
  return points;
}

TEST(EstimationTest, PerspectiveNPointRecoversTheTurnOfTheCamera) {
  const float degree = 3.14159265f / 180.0f;
  const struct {
    FloatVector3D axis;
    float angle;
    float focalLength;
  } cases[] = {{{0.0f, 1.0f, 0.0f}, 2.0f * degree, 1500.0f},  {{1.0f, 0.0f, 0.0f}, -3.0f * degree, 1500.0f},
               {{0.0f, 0.0f, 1.0f}, 5.0f * degree, 1500.0f},  {{1.0f, 1.0f, 0.0f}, 4.0f * degree, 800.0f},
               {{0.3f, -0.5f, 1.0f}, 10.0f * degree, 500.0f}, {{0.0f, 1.0f, 0.0f}, 0.0f, 1500.0f},
               {{-1.0f, 0.2f, 0.1f}, 0.05f * degree, 3000.0f}};
  PerspectiveNPoint model;
  EXPECT_EQ(model.kind(), EstimationKind::perspectiveNPoint);
  EXPECT_EQ(model.minPoints(), 5);
  EXPECT_EQ(model.sampleSize(), 5);
  EXPECT_EQ(model.inlierThreshold(), 1.0f);
  const std::vector<FloatPoint2D> p = gridPoints(30, 700.0f, 450.0f);
  for (const auto& c : cases) {
    const Quaternion truth = Quaternion::fromAxisAngle(c.axis, c.angle);
    std::vector<FloatPoint2D> q;
    for (const FloatPoint2D& v : p) q.push_back(turned(truth, v, c.focalLength));
    // Five is the smallest sample the model takes, and the first five grid points all belong to
    // the first row, so they lie on one line. Thirty is the whole grid.
    for (const int32_t n : {5, 30}) {
      const auto fit = model.estimate(n, p.data(), q.data(), c.focalLength);
      ASSERT_TRUE(fit.has_value()) << c.angle << " " << n;
      // Float points and a float quaternion: a few microradians, far below a pixel.
      EXPECT_LT(turnBetween(fit->rotation, truth), 2e-5) << c.angle << " " << n;
      EXPECT_EQ(fit->scaling, 1.0f);
      EXPECT_EQ(fit->translation.x, 0.0f);
      const FloatTransform3D m = FloatSimilarityTransform3D::toFloatTransform3D(*fit);
      // All 30 points are checked even when only five were fitted, so an error in the turn that
      // the sample hides would show at the far side of the grid.
      for (int32_t i = 0; i < 30; ++i) {
        EXPECT_TRUE(model.isInlier(m, p[i], q[i], c.focalLength)) << c.angle << " " << i;
        EXPECT_LT(FloatPoint2D::distance(FloatTransform3D::projectPoint2D(m, p[i], c.focalLength), q[i]), 0.05f);
      }
    }
  }
}

TEST(EstimationTest, PerspectiveNPointThroughRansacIgnoresOutliers) {
  const Quaternion truth = Quaternion::fromAxisAngle({0.2f, 1.0f, -0.1f}, 0.03f);
  const float f = 1200.0f;
  std::mt19937 random(21);
  std::uniform_real_distribution<float> anywhere(-450.0f, 450.0f);
  std::normal_distribution<float> noise(0.0f, 0.15f);
  std::vector<FloatPoint2D> p;
  std::vector<FloatPoint2D> q;
  std::vector<uint8_t> expected;
  for (int32_t i = 0; i < 40; ++i) {
    p.push_back({anywhere(random), anywhere(random) * 0.6f});
    const bool outlier = i % 10 < 3;
    const FloatPoint2D moved = turned(truth, p.back(), f);
    // Outliers land at least 5 px across and 4 px up from their true place, 6.4 px in total. That
    // is far beyond the 1 px threshold, while noise of 0.15 px stays well below it, so the
    // expected mask is clear-cut: 12 outliers and 28 inliers.
    q.push_back(outlier ? FloatPoint2D{moved.x + 5.0f + std::fabs(anywhere(random)) * 0.1f, moved.y - 4.0f}
                        : FloatPoint2D{moved.x + noise(random), moved.y + noise(random)});
    expected.push_back(outlier ? 0 : 1);
  }
  Ransac ransac(std::make_unique<PerspectiveNPoint>(), 110, 0.99f, 8);
  const EstimationResult r = ransac.run(40, p.data(), q.data(), f);
  EXPECT_EQ(r.kind, EstimationKind::perspectiveNPoint);
  EXPECT_EQ(r.count, 28);
  EXPECT_EQ(ransac.bestInliers(), expected);
  // 28 points with 0.15 px noise at f = 1200: the turn within 0.1 mrad.
  EXPECT_LT(turnBetween(r.transform.rotation, truth), 1e-4);
}

TEST(EstimationTest, PerspectiveNPointRefusesSamplesThatFixNoTurn) {
  PerspectiveNPoint model;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<FloatPoint2D> spread = gridPoints(5, 600.0f, 400.0f);
  std::vector<FloatPoint2D> moved;
  for (const FloatPoint2D& v : spread) moved.push_back({v.x + 4.0f, v.y - 1.0f});
  // The control case: these inputs do give a fit, so each refusal below comes from the one input
  // that is changed.
  EXPECT_TRUE(model.estimate(5, spread.data(), moved.data(), 1500.0f).has_value());
  // Points on one spot, or all within the inlier distance of their mean, previous or
  // current.
  const std::vector<FloatPoint2D> spot(5, FloatPoint2D{40.0f, -20.0f});
  // The mean is (40.06, -20.04) and the farthest point lies about 0.37 px from it. The points are
  // distinct, but their spread is less than the distance the model tolerates as error.
  const std::vector<FloatPoint2D> huddle = {{40.0f, -20.0f}, {40.4f, -20.0f}, {40.0f, -20.3f}, {39.7f, -20.1f},
                                            {40.2f, -19.8f}};
  EXPECT_FALSE(model.estimate(5, spot.data(), moved.data(), 1500.0f).has_value());
  EXPECT_FALSE(model.estimate(5, spread.data(), spot.data(), 1500.0f).has_value());
  EXPECT_FALSE(model.estimate(5, huddle.data(), moved.data(), 1500.0f).has_value());
  // Too few pairs, and focal lengths that place no ray.
  EXPECT_FALSE(model.estimate(1, spread.data(), moved.data(), 1500.0f).has_value());
  EXPECT_FALSE(model.estimate(0, spread.data(), moved.data(), 1500.0f).has_value());
  for (const float f : {0.0f, -1500.0f, nan, inf}) {
    EXPECT_FALSE(model.estimate(5, spread.data(), moved.data(), f).has_value()) << f;
  }
  // A coordinate that is no number, in either frame.
  for (const float bad : {nan, inf, -inf}) {
    // A fresh copy for each value, so just one coordinate is bad at a time. Used as the current
    // frame it would otherwise equal the previous one, which is a turn of zero and no reason to
    // refuse.
    std::vector<FloatPoint2D> broken = spread;
    broken[3].y = bad;
    EXPECT_FALSE(model.estimate(5, broken.data(), moved.data(), 1500.0f).has_value()) << bad;
    EXPECT_FALSE(model.estimate(5, spread.data(), broken.data(), 1500.0f).has_value()) << bad;
  }
  // Collinear points do fix a turn: the line and the camera centre span a plane, and
  // two rays in it determine the rotation.
  const Quaternion truth = Quaternion::fromAxisAngle({1.0f, 2.0f, 0.5f}, 0.04f);
  std::vector<FloatPoint2D> line;
  std::vector<FloatPoint2D> lineMoved;
  for (int32_t i = 0; i < 5; ++i) {
    line.push_back({-200.0f + 100.0f * static_cast<float>(i), 50.0f + 30.0f * static_cast<float>(i)});
    lineMoved.push_back(turned(truth, line.back(), 1500.0f));
  }
  const auto lineFit = model.estimate(5, line.data(), lineMoved.data(), 1500.0f);
  ASSERT_TRUE(lineFit.has_value());
  EXPECT_LT(turnBetween(lineFit->rotation, truth), 2e-5);
  // Through RANSAC: no hypothesis from points on one spot, the none result.
  Ransac ransac(std::make_unique<PerspectiveNPoint>(), 110, 0.99f, 3);
  const std::vector<FloatPoint2D> many(20, FloatPoint2D{7.0f, 7.0f});
  EXPECT_FALSE(EstimationResult::isValid(ransac.run(20, many.data(), many.data(), 1500.0f)));
  EXPECT_EQ(ransac.lastHypotheses(), 110);
}

TEST(EstimationTest, LevelTwoTriesTheTurnOfTheCameraFirst) {
  const struct {
    int32_t level;
    std::vector<int32_t> kinds;
  } cascades[] = {{0, {EstimationKind::translation2D}},
                  {1, {EstimationKind::similarity2D, EstimationKind::translation2D}},
                  {2, {EstimationKind::perspectiveNPoint, EstimationKind::similarity2D, EstimationKind::translation2D}},
                  {5, {EstimationKind::perspectiveNPoint, EstimationKind::similarity2D, EstimationKind::translation2D}}};
  for (const auto& c : cascades) {
    Estimation estimation(false, c.level, 5);
    std::vector<int32_t> kinds;
    // The order of ransacs() is the order in which the models are tried, so the comparison checks
    // the sequence as well as the set. Level 5 gives the same cascade as level 2.
    for (const auto& ransac : estimation.ransacs()) kinds.push_back(ransac->model().kind());
    EXPECT_EQ(kinds, c.kinds) << c.level;
  }
  // A wide-angle pan of 3 degrees: far from a similarity within a pixel, exactly a turn.
  const float f = 500.0f;
  const Quaternion pan = Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, 0.0523599f);
  FeatureList features;
  for (int32_t i = 0; i < 24; ++i) {
    Feature feature = Feature::create(0.0f, 0.0f);
    // Two rows of twelve at y = -200 and 200, with x from -330 to 330. At this focal length the
    // pan shifts the middle columns by about 26 px and the outer ones by 36 to 39 px, a change
    // across the image that no single rotation, scale and offset can follow.
    feature.previousPosition = {-330.0f + 60.0f * static_cast<float>(i % 12), -200.0f + 400.0f * static_cast<float>(i / 12)};
    feature.position = turned(pan, feature.previousPosition, f);
    feature.age = 3;
    features.add(feature);
  }
  CameraWarp warp;
  const FloatTransform2D m = FloatTransform2D::identity();
  Estimation level2(false, 2, 5);
  const EstimationResult r = level2.estimate(features, m, m, f, warp);
  EXPECT_EQ(r.kind, EstimationKind::perspectiveNPoint);
  EXPECT_EQ(r.count, 24);
  EXPECT_LT(turnBetween(r.transform.rotation, pan), 2e-5);
  Estimation level1(false, 1, 5);
  // Only the similarity is ruled out; whether a later model or the mean answers instead is left
  // open.
  EXPECT_NE(level1.estimate(features, m, m, f, warp).kind, EstimationKind::similarity2D);
}

TEST(EstimationTest, KindNamesAndTheRaiseForOthers) {
  // The numbers are written out on purpose of the check: changing the value of a kind fails here
  // even if the code that uses the named constants still agrees with itself.
  EXPECT_EQ(EstimationModel::kindName(0), "Similarity2D");
  EXPECT_EQ(EstimationModel::kindName(1), "Translation2D");
  EXPECT_EQ(EstimationModel::kindName(2), "PerspectiveNPoint");
  EXPECT_EQ(EstimationModel::kindName(3), "MeanEstimation");
  for (const int32_t kind : {4, -1, 99}) EXPECT_RAISES(EstimationModel::kindName(kind), "Invalid model in Estimation.");
}

}  // namespace
}  // namespace stelmar
