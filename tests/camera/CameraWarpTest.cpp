#include "camera/CameraWarp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/RefCounted.h"
#include "Raises.h"
#include "graph/Meta.h"

namespace stelmar {
namespace {

constexpr float kDepth = 1000.0f;
// Pixel points up to a few hundred through single-precision 4x4 products: a few ulps.
constexpr float kTolerance = 1e-3f;
// The inverse lens table interpolates linearly; times the focal depth of 1000 its error
// stays below a hundredth of a pixel for the radii used here.
constexpr float kLensTolerance = 1e-2f;

const std::vector<FloatPoint2D> kPoints = {{0.0f, 0.0f}, {120.0f, -80.0f}, {-300.0f, 250.0f}, {450.0f, 330.0f}};

void expectNear(FloatPoint2D actual, FloatPoint2D expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
}

TEST(CameraWarpTest, IdentityWarpMapsEveryPointToItself) {
  const auto zeroLens = LensDistortion::create(0.0f, 0.0f, 0.0f, 0.0f, true);
  for (bool withLens : {false, true}) {
    CameraWarp warp;
    if (withLens) warp.setLensCorrection(LensCorrection::create(zeroLens.get(), 0.5f, 1.0f));
    const std::vector<FloatPoint2D> forward = warp.mapPoints(kPoints, kDepth);
    const std::vector<FloatPoint2D> backward = warp.inverseMapPoints(kPoints, kDepth);
    ASSERT_EQ(forward.size(), kPoints.size());
    ASSERT_EQ(backward.size(), kPoints.size());
    for (size_t i = 0; i < kPoints.size(); ++i) {
      expectNear(warp.mapPoint(kPoints[i], kDepth), kPoints[i], kTolerance, "mapPoint");
      expectNear(forward[i], kPoints[i], kTolerance, "mapPoints");
      expectNear(backward[i], kPoints[i], kTolerance, "inverseMapPoints");
    }
  }
}

TEST(CameraWarpTest, SimilarityMovesRotatesAndScales) {
  struct Case {
    const char* name;
    FloatVector3D translation;
    Quaternion rotation;
    float scaling;
    FloatPoint2D point;
    FloatPoint2D expected;
  };
  const float half = std::sqrt(0.5f);
  const Case cases[] = {
      {"translation", {5.0f, -3.0f, 0.0f}, Quaternion::identity(), 1.0f, {10.0f, 20.0f}, {15.0f, 17.0f}},
      {"scaling", {0.0f, 0.0f, 0.0f}, Quaternion::identity(), 2.0f, {10.0f, -20.0f}, {20.0f, -40.0f}},
      {"quarter turn about z", {0.0f, 0.0f, 0.0f}, Quaternion::create(half, 0.0f, 0.0f, half), 1.0f, {10.0f, 0.0f},
       {0.0f, 10.0f}},
  };
  for (const Case& c : cases) {
    const auto warp = CameraWarp::fromSimilarity(c.translation, c.rotation, c.scaling);
    const FloatPoint2D mapped = warp->mapPoint(c.point, kDepth);
    expectNear(mapped, c.expected, kTolerance, c.name);
    expectNear(warp->inverseMapPoints(std::vector<FloatPoint2D>{mapped}, kDepth)[0], c.point, kTolerance, c.name);
    const auto inverse = CameraWarp::inverse(*warp);
    expectNear(inverse->mapPoint(mapped, kDepth), c.point, kTolerance, c.name);
  }
}

TEST(CameraWarpTest, RowsVaryTheMappingFromTopToBottom) {
  CameraWarp warp;
  warp.setRotationRows(TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}}, 800.0f, 600.0f));
  warp.setTranslationRows(TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}}, 800.0f, 600.0f));
  expectNear(warp.mapPoint({0.0f, -300.0f}, kDepth), {0.0f, -300.0f}, kTolerance, "top row");
  expectNear(warp.mapPoint({0.0f, 0.0f}, kDepth), {5.0f, 2.0f}, kTolerance, "centre row");
  expectNear(warp.mapPoint({0.0f, 300.0f}, kDepth), {10.0f, 304.0f}, kTolerance, "bottom row");
  // Each output is sampled at the row of the point handed in; the refined inverse meets
  // the target within its own stopping distance.
  const FloatPoint2D target{100.0f, 120.0f};
  const FloatPoint2D refined = warp.inverseMapPoint(target, kDepth, true);
  expectNear(warp.mapPoint(refined, kDepth), target, 2e-3f, "refined inverse");
}

// The inverse takes each row's transform at the input row the point comes from, the row
// at which the forward mapping samples it, not at the output row: a correction that
// pitches by 0.02 rad moves the picture 20 pixels, and rows that yaw 0.04 rad and pitch
// 0.01 rad from top to bottom change by 0.067 pixels per row, so the output row misses
// by about 1.3 pixels. Tolerance 0.02 px: the fixed-point passes leave the rows' change
// over the last pass's row error (under 0.01 px here).
TEST(CameraWarpTest, InverseSamplesTheRowsAtTheInputRow) {
  std::unique_ptr<CameraWarp> warp =
      CameraWarp::fromSimilarity(FloatVector3D::zero(), Quaternion::fromEulerAngles(0.02f, 0.0f, 0.0f), 1.0f);
  warp->setRotationRows(TransformSequence::fromRotations(
      {Quaternion::fromEulerAngles(-0.005f, -0.02f, 0.0f), Quaternion::identity(),
       Quaternion::fromEulerAngles(0.005f, 0.02f, 0.0f)}, 800.0f, 600.0f));
  const std::vector<FloatPoint2D> targets = {{0.0f, 0.0f}, {-250.0f, -200.0f}, {300.0f, 150.0f}, {120.0f, 260.0f}};
  const std::vector<FloatPoint2D> sources = warp->inverseMapPoints(targets, kDepth);
  for (size_t i = 0; i < targets.size(); ++i) {
    expectNear(warp->mapPoint(sources[i], kDepth), targets[i], 0.02f, "forward of the inverse");
    expectNear(warp->inverseMapPoint(targets[i], kDepth, false), sources[i], kTolerance, "one point");
  }
}

TEST(CameraWarpTest, PartialLensWithFullStrengthOnlyUndistorts) {
  const auto partial = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, true);
  const auto whole = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  CameraWarp partialWarp;
  partialWarp.setLensCorrection(LensCorrection::create(partial.get(), 1.0f, 1.0f));
  CameraWarp wholeWarp;
  wholeWarp.setLensCorrection(LensCorrection::forLens(whole.get()));
  CameraWarp halfWarp;
  halfWarp.setLensCorrection(LensCorrection::create(partial.get(), 0.0f, 1.0f));
  for (const FloatPoint2D& p : kPoints) {
    const FloatPoint2D undistorted =
        LensDistortion::undistortPoint(LensCorrection::forLens(whole.get()), p / kDepth, {0.0f, 0.0f}, 1.0f) * kDepth;
    expectNear(partialWarp.mapPoint(p, kDepth), undistorted, kTolerance, "strength 1");
    expectNear(wholeWarp.mapPoint(p, kDepth), undistorted, kTolerance, "whole lens");
    // Strength 0 distorts again what it undistorted.
    expectNear(halfWarp.mapPoint(p, kDepth), p, kLensTolerance, "strength 0");
    // The inverse distorts back.
    expectNear(wholeWarp.inverseMapPoints(std::vector<FloatPoint2D>{undistorted}, kDepth)[0], p, kLensTolerance,
               "inverse");
  }
}

TEST(CameraWarpTest, LensShiftRowsMoveTheDistortionCentre) {
  const auto lens = LensDistortion::create(0.2f, 0.0f, 0.0f, 0.0f, false);
  CameraWarp warp;
  warp.setLensCorrection(LensCorrection::forLens(lens.get()));
  const FloatVector3D top{30.0f, 300.0f, 0.0f};
  const FloatVector3D bottom{-40.0f, 10.0f, 0.0f};
  warp.setTranslationRows(TransformSequence::fromTranslations({top, bottom}, 800.0f, 600.0f));
  // A point at minus its row's lens translation is the distortion centre: the lens
  // leaves it where it is and the rows then move it onto the image centre.
  const FloatPoint2D topCentre{-30.0f, -300.0f};
  expectNear(warp.mapPoint(topCentre, kDepth), {0.0f, 0.0f}, kTolerance, "top row centre");

  // Elsewhere the undistortion runs about the shifted centre.
  const FloatPoint2D p{200.0f, 300.0f};
  const FloatPoint2D centre{40.0f / kDepth, -10.0f / kDepth};
  const FloatPoint2D expected =
      LensDistortion::undistortPoint(LensCorrection::forLens(lens.get()), p / kDepth, centre, 1.0f) * kDepth +
      FloatPoint2D{bottom.x, bottom.y};
  expectNear(warp.mapPoint(p, kDepth), expected, kTolerance, "bottom row");
}

TEST(CameraWarpTest, CloneCopiesRowsAndSharesTheLens) {
  const auto lens = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false);
  auto warp = CameraWarp::create(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 1.5f,
                                 TransformSequence::fromTranslations({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}, 8.0f, 6.0f),
                                 TransformSequence::identity(), LensCorrection::create(lens.get(), 0.3f, 1.2f));
  const auto copy = CameraWarp::clone(*warp);
  warp->setRotationRows(TransformSequence::identity());
  EXPECT_FLOAT_EQ(copy->getRotationRows().sample(1).translation.x, 2.0f);
  EXPECT_EQ(copy->getRotationRows().size().x, 8.0f);
  EXPECT_EQ(copy->getLensCorrection().lens, lens.get());
  EXPECT_FLOAT_EQ(copy->getLensCorrection().scale, 1.2f);
  EXPECT_FLOAT_EQ(copy->getScaling(), 1.5f);
  EXPECT_FLOAT_EQ(copy->getTranslation().z, 3.0f);
  EXPECT_EQ(CameraWarp::inverse(*warp)->getLensCorrection().lens, nullptr);
}

TEST(CameraWarpTest, MissingRowsAreRefused) {
  CameraWarp warp;
  EXPECT_THROW(warp.setRotationRows(nullptr), Exception);
  EXPECT_THROW(warp.setTranslationRows(nullptr), Exception);
  EXPECT_THROW(CameraWarp::create(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, nullptr,
                                  TransformSequence::identity(), LensCorrection::none()),
               Exception);
  // The warp keeps mapping through the rows it had.
  expectNear(warp.mapPoint({3.0f, 4.0f}, kDepth), {3.0f, 4.0f}, kTolerance, "after refusal");
}

TEST(CameraWarpTest, BoxCornersInOrder) {
  const auto warp = CameraWarp::fromSimilarity({1.0f, 2.0f, 0.0f}, Quaternion::identity(), 1.0f);
  const VectorList<FloatPoint2D> corners =
      warp->mapBoxCorners(FloatBox2D::createFromValues(-10.0f, -20.0f, 30.0f, 40.0f), kDepth);
  ASSERT_EQ(corners.count(), 4);
  const FloatPoint2D expected[] = {{-9.0f, -18.0f}, {-9.0f, 22.0f}, {21.0f, 22.0f}, {21.0f, -18.0f}};
  for (int32_t i = 0; i < 4; ++i) expectNear(corners.get(i), expected[i], kTolerance, "corner");
}

TEST(CameraWarpTest, AspectRatioCropBox) {
  struct Case {
    int32_t w1, h1, w2, h2;
    float left, top, width, height;
  };
  const Case cases[] = {
      {1920, 1080, 4, 3, 0.125f, 0.0f, 0.75f, 1.0f},
      {1080, 1920, 9, 16, 0.0f, 0.0f, 1.0f, 1.0f},
      {1000, 1000, 2, 1, 0.0f, 0.25f, 1.0f, 0.5f},
      // No aspect ratio to match: the full box, not a division by zero.
      {1920, 0, 4, 3, 0.0f, 0.0f, 1.0f, 1.0f},
      {1920, 1080, 0, 3, 0.0f, 0.0f, 1.0f, 1.0f},
      {1920, 1080, 4, -3, 0.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const FloatBox2D box = aspectRatioCropBox(c.w1, c.h1, c.w2, c.h2);
    EXPECT_FLOAT_EQ(FloatBox2D::left(box), c.left) << c.w1 << "x" << c.h1 << " to " << c.w2 << "x" << c.h2;
    EXPECT_FLOAT_EQ(FloatBox2D::top(box), c.top) << c.w1 << "x" << c.h1 << " to " << c.w2 << "x" << c.h2;
    EXPECT_FLOAT_EQ(FloatBox2D::width(box), c.width) << c.w1 << "x" << c.h1 << " to " << c.w2 << "x" << c.h2;
    EXPECT_FLOAT_EQ(FloatBox2D::height(box), c.height) << c.w1 << "x" << c.h1 << " to " << c.w2 << "x" << c.h2;
  }
  const FloatBox2D bySize = aspectRatioCropBox(IntVector2D{1920, 1080}, IntVector2D{4, 3});
  EXPECT_FLOAT_EQ(FloatBox2D::width(bySize), 0.75f);
}

TEST(CameraWarpTest, AspectRatioCropIntBoxTruncates) {
  const IntBox2D half = aspectRatioCropIntBox(IntBox2D::createFromValues(10, 5, 101, 100), 101, 200);
  EXPECT_EQ(IntBox2D::width(half), 50);
  EXPECT_EQ(IntBox2D::left(half), 35);  // 10 + 25.25
  EXPECT_EQ(IntBox2D::top(half), 5);
  EXPECT_EQ(IntBox2D::height(half), 100);
  // A left edge that rounds past the 32-bit limit in float saturates there.
  const IntBox2D edge = aspectRatioCropIntBox(IntBox2D::createFromValues(INT_MAX - 10, 0, 100, 10), 1, 1);
  EXPECT_EQ(IntBox2D::left(edge), INT_MAX);
  EXPECT_EQ(IntBox2D::width(edge), 10);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// mapPoints makes each row's transforms once for all points of the row: every point, in
// mesh order and shuffled, comes out bit for bit as mapPoint gives it, with rows, a
// lens whose centre moves with the rows, and a partial correction.
TEST(CameraWarpTest, MapPointsEqualsMapPointForEveryPoint) {
  const auto lens = LensDistortion::create(0.12f, -0.03f, 0.0f, 0.0f, true);
  std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity({3.0f, -2.0f, 0.0f}, Quaternion::fromEulerAngles(0.01f, -0.02f, 0.03f), 1.01f);
  warp->setRotationRows(TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {6.0f, -2.0f, 0.0f}, {1.0f, 3.0f, 0.0f}}, 800.0f, 600.0f));
  warp->setTranslationRows(TransformSequence::fromTranslations({{5.0f, 9.0f, 0.0f}, {-4.0f, 1.0f, 0.0f}}, 800.0f, 600.0f));
  std::vector<FloatPoint2D> points;
  for (float y = -300.0f; y <= 300.0f; y += 37.5f) {
    for (float x = -400.0f; x <= 400.0f; x += 50.0f) points.push_back({x, y});
  }
  // The same points out of row order, so that the per-row reuse is also left.
  std::vector<FloatPoint2D> shuffled(points.rbegin(), points.rend());
  for (size_t i = 0; i + 3 < shuffled.size(); i += 4) std::swap(shuffled[i], shuffled[i + 3]);
  for (const LensCorrection correction :
       {LensCorrection::none(), LensCorrection::forLens(lens.get()), LensCorrection::create(lens.get(), 0.4f, 1.0f)}) {
    warp->setLensCorrection(correction);
    for (const std::vector<FloatPoint2D>* list : {&points, &shuffled}) {
      const std::vector<FloatPoint2D> mapped = warp->mapPoints(*list, 900.0f);
      ASSERT_EQ(mapped.size(), list->size());
      for (size_t i = 0; i < list->size(); ++i) {
        const FloatPoint2D one = warp->mapPoint((*list)[i], 900.0f);
        ASSERT_EQ(std::memcmp(&mapped[i], &one, sizeof(one)), 0) << i << ": " << mapped[i].x << ", " << mapped[i].y;
      }
    }
  }
}

// The into-buffer mapping runs the points of a row eight and four at a time where the
// processor can, the rest one by one, and finds the row's end as it goes: rows of every
// length around those blocks (so each of the three paths runs, and each meets the
// next row inside a block), into a misaligned buffer and in place, give mapPoint's bits, and
// the buffer after the points is left alone. A depth under FLT_EPSILON takes the
// unprojected path, which must agree too.
TEST(CameraWarpTest, MapPointsIntoBufferEqualsMapPointForRowsOfEveryLength) {
  std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity({3.0f, -2.0f, 0.5f}, Quaternion::fromEulerAngles(0.01f, -0.02f, 0.03f), 1.01f);
  warp->setRotationRows(TransformSequence::fromRotations(
      {Quaternion::fromEulerAngles(0.0f, 0.0f, 0.0f), Quaternion::fromEulerAngles(0.02f, -0.01f, 0.01f),
       Quaternion::fromEulerAngles(-0.01f, 0.03f, 0.0f)}, 800.0f, 600.0f));
  warp->setTranslationRows(TransformSequence::fromTranslations({{5.0f, 9.0f, 0.0f}, {-4.0f, 1.0f, 0.0f}}, 800.0f, 600.0f));
  for (const float depth : {900.0f, 0.0f}) {
    for (size_t length = 1; length <= 11; ++length) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", rows of " + std::to_string(length));
      std::vector<FloatPoint2D> points;
      // Rows of -0 and 0 are one run; a row that is not a number equals nothing.
      for (float y : {-300.0f, -0.0f, 0.0f, 17.25f, std::nanf(""), 300.0f, 450.0f}) {
        for (size_t i = 0; i < length; ++i) points.push_back({-400.0f + 73.5f * static_cast<float>(i), y});
      }
      // One spare point ahead (misaligning the output) and one behind (a guard).
      const FloatPoint2D guard{-1.5f, 2.5f};
      std::vector<FloatPoint2D> buffer(points.size() + 2, guard);
      warp->mapPoints(points, depth, std::span<FloatPoint2D>(buffer).subspan(1, points.size()));
      std::vector<FloatPoint2D> inPlace = points;
      warp->mapPoints(inPlace, depth, inPlace);
      for (size_t i = 0; i < points.size(); ++i) {
        const FloatPoint2D one = warp->mapPoint(points[i], depth);
        ASSERT_EQ(std::memcmp(&buffer[i + 1], &one, sizeof(one)), 0) << i << ": " << buffer[i + 1].x << ", " << buffer[i + 1].y;
        ASSERT_EQ(std::memcmp(&inPlace[i], &one, sizeof(one)), 0) << i;
      }
      EXPECT_EQ(std::memcmp(&buffer.front(), &guard, sizeof(guard)), 0);
      EXPECT_EQ(std::memcmp(&buffer.back(), &guard, sizeof(guard)), 0);
    }
  }
  std::vector<FloatPoint2D> points(5, FloatPoint2D{1.0f, 2.0f});
  std::vector<FloatPoint2D> small(4);
  EXPECT_RAISES(warp->mapPoints(points, 900.0f, small), "CameraWarp mapPoints: 5 points into room for 4");
}

}  // namespace
}  // namespace stelmar
