// The tracking kernel one level at a time, and the tracking step over whole pyramids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "AnalysisTestSupport.h"
#include "Raises.h"
#include "analysis/FeatureHistory.h"
#include "analysis/LucasKanade.h"
#include "analysis/PyramidImage.h"
#include "analysis/PyramidResample.h"

namespace stelmar {
namespace {

using analysistest::levelOf;
using analysistest::texture;

// One feature at p whose position is prepared as the kernel expects at level 0.
Feature startingAt(float x, float y) {
  Feature f = Feature::create(x, y);
  f.position = FloatPoint2D{x / 2.0f, y / 2.0f};
  return f;
}

TEST(LucasKanadeTest, FollowsAOnePixelShiftOfATexture) {
  Ref<RasterMonochrome> a = texture(64, 48);
  Ref<RasterMonochrome> b = texture(64, 48, 1.0f, 0.0f);
  Feature f = startingAt(32.0f, 24.0f);
  int32_t status = 1;
  trackFeaturesPyramidalLK(&f, &status, 1, LucasKanadeParameters{}, 0, levelOf(*a), levelOf(*b));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(f.lostLevel, -1);
  // The texture is rounded to bytes; a tenth of a pixel is well beyond that error.
  EXPECT_NEAR(f.position.x, 33.0f, 0.1f);
  EXPECT_NEAR(f.position.y, 24.0f, 0.1f);
  EXPECT_GE(f.quality, 2.0f);
}

TEST(LucasKanadeTest, AConstantWindowIsLost) {
  Ref<RasterMonochrome> flat = RasterMonochrome::newWithStride(40, 40, 40);
  flat->fill(ColorRgba{90, 90, 90, 255});
  Feature f = startingAt(20.0f, 20.0f);
  int32_t status = 1;
  trackFeaturesPyramidalLK(&f, &status, 1, LucasKanadeParameters{}, 0, levelOf(*flat), levelOf(*flat));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.lostLevel, 0);
  EXPECT_EQ(f.quality, 0.0f);
}

TEST(LucasKanadeTest, WeakTextureKeepsTrackingButMarksTheLevel) {
  // A faint texture: the gradient matrix is invertible, its smaller eigenvalue below 2.
  Ref<RasterMonochrome> a = texture(40, 40, 0.0f, 0.0f, 0, 7, 3.0);
  Feature f = startingAt(20.0f, 20.0f);
  f.quality = 7.0f;
  int32_t status = 1;
  trackFeaturesPyramidalLK(&f, &status, 1, LucasKanadeParameters{}, 0, levelOf(*a), levelOf(*a));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(f.lostLevel, 0);
  EXPECT_EQ(f.quality, 7.0f);
}

TEST(LucasKanadeTest, NoIterationsWritesTheDoubledGuessAndMarksTheLevel) {
  Ref<RasterMonochrome> a = texture(40, 40);
  Feature f = startingAt(20.0f, 20.0f);
  f.position = FloatPoint2D{10.25f, 9.5f};
  int32_t status = 1;
  LucasKanadeParameters none;
  none.maxIterations = 0;
  trackFeaturesPyramidalLK(&f, &status, 1, none, 0, levelOf(*a), levelOf(*a));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(f.position.x, 20.5f);
  EXPECT_EQ(f.position.y, 19.0f);
  EXPECT_EQ(f.lostLevel, 0);
}

TEST(LucasKanadeTest, PatchesOverTheEdgeRepeatTheEdgePixels) {
  const uint8_t pixels[] = {10, 20, 30, 40, 50, 60};  // 3 x 2
  const LumaLevel image{pixels, 3, 2, 3};
  float out[4];
  // Rows half way between the two: left of the image every sample is the left column's
  // blend, right of it the right column's.
  ASSERT_EQ(samplePatchBilinear(image, out, 4, 4, 1, -20.0f, 0.5f), 0);
  for (float v : out) EXPECT_NEAR(v, 25.0f, 1e-3f);
  ASSERT_EQ(samplePatchBilinear(image, out, 4, 4, 1, 50.0f, 0.5f), 0);
  for (float v : out) EXPECT_NEAR(v, 45.0f, 1e-3f);
  // Far below: the bottom row (the horizontal weight never drops below 0.0001).
  ASSERT_EQ(samplePatchBilinear(image, out, 1, 1, 1, 1.0f, 30.0f), 0);
  EXPECT_NEAR(out[0], 50.0f, 1e-2f);
  EXPECT_EQ(samplePatchBilinear(image, out, 4, 0, 3, 0.0f, 0.0f), -1);
  EXPECT_EQ(samplePatchBilinearReference(image, out, 4, 4, 0, 0.0f, 0.0f), -1);
}

TEST(LucasKanadeTest, AFeatureLostAtACoarseLevelEndsInLevelZeroPixelsAndIsNotTrackedFurther) {
  // Levels of 64 x 64, 32 x 32, 16 x 16; the feature lies far outside the image, so its
  // window is off level 2 before any iteration.
  std::vector<Ref<RasterMonochrome>> levels;
  for (int32_t size : {64, 32, 16}) levels.push_back(texture(size, size));
  const float start = 1.0f / 8.0f;  // predicted position at the scale above level 2
  Feature f = Feature::create(0.0f, 0.0f);
  f.previousPosition = FloatPoint2D{400.0f, 300.0f};
  f.position = FloatPoint2D{400.0f * start, 300.0f * start};
  int32_t status = 1;
  for (int32_t level = 2; level >= 0; --level) {
    const LumaLevel plane = levelOf(*levels[static_cast<size_t>(level)]);
    trackFeaturesPyramidalLK(&f, &status, 1, LucasKanadeParameters{}, level, plane, plane);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.lostLevel, 2);
  EXPECT_EQ(f.position.x, 400.0f);
  EXPECT_EQ(f.position.y, 300.0f);

  // Lost during the iterations of level 1 (the window walks off a flat image): the
  // level-1 guess comes back doubled, and level 0 leaves it alone.
  Ref<RasterMonochrome> flat = RasterMonochrome::newWithStride(64, 64, 64);
  flat->fill(ColorRgba{50, 50, 50, 255});
  Feature g = Feature::create(0.0f, 0.0f);
  g.previousPosition = FloatPoint2D{30.0f, 30.0f};
  g.position = FloatPoint2D{7.5f, 7.5f};
  status = 1;
  trackFeaturesPyramidalLK(&g, &status, 1, LucasKanadeParameters{}, 1, levelOf(*flat), levelOf(*flat));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g.lostLevel, 1);
  EXPECT_EQ(g.position.x, 30.0f);
  const FloatPoint2D after = g.position;
  trackFeaturesPyramidalLK(&g, &status, 1, LucasKanadeParameters{}, 0, levelOf(*flat), levelOf(*flat));
  EXPECT_EQ(g.position.x, after.x);
  EXPECT_EQ(g.position.y, after.y);
}

TEST(LucasKanadeTest, NonFiniteAndFarOffPositionsAreLostWithoutReadingTheImage) {
  Ref<RasterMonochrome> a = texture(32, 32);
  std::vector<Feature> features = {startingAt(NAN, 10.0f), startingAt(1e30f, 5.0f), startingAt(10.0f, -INFINITY)};
  std::vector<int32_t> status(3, 1);
  trackFeaturesPyramidalLK(features.data(), status.data(), 3, LucasKanadeParameters{}, 0, levelOf(*a), levelOf(*a));
  EXPECT_EQ(status, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_RAISES(
      {
        LucasKanadeParameters wide;
        wide.halfWindow = 16;
        trackFeaturesPyramidalLK(features.data(), status.data(), 3, wide, 0, levelOf(*a), levelOf(*a));
      },
      "Lucas-Kanade: half window 16 is outside 1 to 15");
}

// Levels 0 to 3 of a texture shifted by (dx, dy), each made by halving the one above.
std::vector<Ref<RasterMonochrome>> halvedLevels(int32_t width, int32_t height, float dx, float dy) {
  std::vector<Ref<RasterMonochrome>> levels{texture(width, height, dx, dy)};
  for (int32_t k = 1; k <= 3; ++k) {
    const RasterMonochrome& from = *levels.back();
    Ref<RasterMonochrome> level = RasterMonochrome::newWithStride(from.width() / 2, from.height() / 2, from.width() / 2);
    resampleLuma(levelOf(from), LumaTarget{level->data(), level->width(), level->height(), level->stride()});
    levels.push_back(level);
  }
  return levels;
}

TEST(LucasKanadeTest, TracksSubPixelShiftsThroughFourLevelsWithinAFiftiethOfAPixel) {
  // Shifts of 0.3 to 6 px along (0.8, -0.6) over 120 points; the median error of the
  // step is about 0.017 px (the peer's kernel's on the same texture is the same), and
  // byte rounding of the texture keeps it from getting much smaller. A fiftieth of a
  // pixel fails a kernel that loses the sub-pixel part anywhere (a pixel-centre shift,
  // a rounded weight, a derivative off by its scale).
  const std::vector<Ref<RasterMonochrome>> from = halvedLevels(480, 320, 0.0f, 0.0f);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> x(80.0f, 400.0f);
  std::uniform_real_distribution<float> y(60.0f, 260.0f);
  std::vector<FloatPoint2D> at;
  for (int32_t i = 0; i < 120; ++i) at.push_back({x(random), y(random)});
  std::vector<float> errors;
  int32_t lost = 0;
  for (const float shift : {0.3f, 0.7f, 1.5f, 2.5f, 3.7f, 4.4f, 6.0f}) {
    const float dx = shift * 0.8f;
    const float dy = -shift * 0.6f;
    const std::vector<Ref<RasterMonochrome>> to = halvedLevels(480, 320, dx, dy);
    std::vector<Feature> features;
    for (const FloatPoint2D& p : at) {
      Feature f = Feature::create(p.x, p.y);
      f.position = FloatPoint2D{p.x / 16.0f, p.y / 16.0f};
      features.push_back(f);
    }
    std::vector<int32_t> status(features.size(), 1);
    for (int32_t level = 3; level >= 0; --level) {
      trackFeaturesPyramidalLK(features.data(), status.data(), static_cast<int32_t>(features.size()),
                               LucasKanadeParameters{}, level, levelOf(*from[static_cast<size_t>(level)]),
                               levelOf(*to[static_cast<size_t>(level)]));
    }
    for (size_t i = 0; i < features.size(); ++i) {
      if (status[i] != 1) {
        ++lost;
        continue;
      }
      errors.push_back(std::hypot(features[i].position.x - (at[i].x + dx), features[i].position.y - (at[i].y + dy)));
    }
  }
  EXPECT_EQ(lost, 0);
  ASSERT_FALSE(errors.empty());
  std::nth_element(errors.begin(), errors.begin() + static_cast<long>(errors.size() / 2), errors.end());
  const float median = errors[errors.size() / 2];
  std::printf("median tracking error %.5f px over %zu tracks\n", static_cast<double>(median), errors.size());
  EXPECT_LT(median, 0.02f);
}

// A pyramid whose levels have odd widths and rows padded past them.
Ref<RasterPyramidImage> paddedPyramid(float dx, float dy) {
  Ref<RasterMonochrome> full = texture(303, 201, dx, dy, 311);
  std::vector<Ref<RasterMonochrome>> levels{full};
  for (int32_t k = 1; k <= 2; ++k) {
    const RasterMonochrome& from = *levels.back();
    Ref<RasterMonochrome> level = RasterMonochrome::newWithStride(from.width() / 2, from.height() / 2,
                                                                  from.width() / 2 + 5 + 2 * k);
    resampleLuma(levelOf(from), LumaTarget{level->data(), level->width(), level->height(), level->stride()});
    levels.push_back(level);
  }
  return RasterPyramidImage::create(levels);
}

TEST(TrackingStepTest, TracksThroughLevelsWithOddWidthsAndPaddedStrides) {
  Ref<RasterPyramidImage> previous = paddedPyramid(0.0f, 0.0f);
  Ref<RasterPyramidImage> current = paddedPyramid(2.6f, -1.3f);
  TrackedFeatureHistory history(false);
  history.setup(*previous);
  EXPECT_EQ(history.getLevels(), 2);
  FeatureList features;
  for (float x = 60.0f; x <= 240.0f; x += 45.0f) {
    for (float y = 50.0f; y <= 150.0f; y += 50.0f) features.add(Feature::create(x, y));
  }
  const int32_t n = features.count();
  history.update(*previous, *current, features, false, false);
  ASSERT_EQ(features.count(), n);
  for (int32_t i = 0; i < n; ++i) {
    const Feature& f = features.get(i);
    // Byte rounding of the texture bounds the error well below a tenth of a pixel.
    EXPECT_NEAR(f.position.x - f.previousPosition.x, 2.6f, 0.1f) << i;
    EXPECT_NEAR(f.position.y - f.previousPosition.y, -1.3f, 0.1f) << i;
    EXPECT_EQ(f.age, 1);
    EXPECT_EQ(f.predictedPosition.x, f.position.x);
  }
}

TEST(TrackingStepTest, PrunesByQualityRegionAndStrictness) {
  TrackedFeatureHistory relaxed(false);
  TrackedFeatureHistory strict(true);
  for (TrackedFeatureHistory* h : {&relaxed, &strict}) h->setRegion(IntBox2D::createFromValues(20, 20, 728, 440));
  const auto at = [](float x, float quality, int32_t lostLevel) {
    Feature f = Feature::create(x, 100.0f);
    f.quality = quality;
    f.lostLevel = lostLevel;
    return f;
  };
  struct Case {
    Feature feature;
    bool relaxedRemoves;
    bool strictRemoves;
  };
  const Case cases[] = {
      {at(19.5f, 9.0f, -1), true, true},    {at(20.0f, 9.0f, -1), false, false},
      {at(747.99f, 9.0f, -1), false, false}, {at(748.0f, 9.0f, -1), true, true},
      {at(300.0f, 1.9f, -1), true, true},   {at(300.0f, 50.0f, 0), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relaxed.shouldRemove(c.feature), c.relaxedRemoves) << c.feature.position.x;
    EXPECT_EQ(strict.shouldRemove(c.feature), c.strictRemoves) << c.feature.position.x;
  }
}

TEST(TrackingStepTest, AnEmptyListIsLeftAlone) {
  Ref<RasterPyramidImage> pyramid = paddedPyramid(0.0f, 0.0f);
  TrackedFeatureHistory history(false);
  history.setup(*pyramid);
  FeatureList features;
  history.update(*pyramid, *pyramid, features, false, false);
  EXPECT_TRUE(features.isEmpty());
}

}  // namespace
}  // namespace stelmar
