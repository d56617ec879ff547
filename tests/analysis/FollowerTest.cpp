// Feature lists, corner detection, the follower's cells and its bounded work, and the
// optical-flow analyzer node.
#include <gtest/gtest.h>

#include <cmath>

#include "AnalysisTestSupport.h"
#include "Raises.h"
#include "analysis/Follower.h"
#include "analysis/OpticalFlowAnalyzer.h"
#include "analysis/PointGenerator.h"
#include "analysis/PyramidImage.h"
#include "camera/CameraWarp.h"
#include "settings/Settings.h"

namespace stelmar {
namespace {

using analysistest::texture;

TEST(FeatureListTest, SpacingDiameterSpreadAndIds) {
  FeatureList list;
  list.add(Feature::create(0.0f, 0.0f));
  FeatureList candidates;
  candidates.add(Feature::create(5.0f, 0.0f));   // exactly 5 px: refused
  candidates.add(Feature::create(0.0f, 5.01f));  // kept
  candidates.add(Feature::create(3.0f, 5.01f));  // 3 px from the one just kept: refused
  list.addFarFrom(candidates, 5.0f);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.get(1).position.y, 5.01f);
  EXPECT_EQ(list.get(1).id, candidates.get(0).id + 1);

  FeatureList points;
  EXPECT_EQ(points.diameter(), 0.0f);
  EXPECT_EQ(points.displacementSpread(), 0.0f);
  for (const FloatPoint2D p : {FloatPoint2D{0.0f, 0.0f}, FloatPoint2D{30.0f, 40.0f}, FloatPoint2D{3.0f, 4.0f}}) {
    Feature f = Feature::create(p.x, p.y);
    f.previousPosition = FloatPoint2D{p.x - 2.0f, p.y + 1.0f};
    points.add(f);
  }
  EXPECT_EQ(points.diameter(), 50.0f);
  EXPECT_EQ(points.displacementSpread(), 0.0f);
  EXPECT_EQ(points.findById(12345678901ull, nullptr), -1);
  points.removeIf([](const Feature& f) { return f.position.x < 31.0f && f.position.x > 0.0f; });
  EXPECT_EQ(points.count(), 1);
}

TEST(CornerPointGeneratorTest, FindsCornersOfASquareAndNothingOnAFlatBox) {
  Ref<RasterMonochrome> image = RasterMonochrome::newWithStride(80, 60, 83);
  image->fill(ColorRgba{20, 20, 20, 255});
  CornerPointGenerator generator;
  EXPECT_EQ(generator.generate(image.get(), 4, IntBox2D::createFromValues(10, 10, 60, 40)).count(), 0);
  for (int32_t y = 20; y < 40; ++y) {
    for (int32_t x = 30; x < 50; ++x) image->setPixel(x, y, 220);
  }
  const FeatureList corners = generator.generate(image.get(), 4, IntBox2D::createFromValues(10, 10, 60, 40));
  ASSERT_EQ(corners.count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const FloatPoint2D p = corners.get(i).position;
    // Each corner found within the 5-point derivative's reach of a true corner.
    const float cx = p.x < 40.0f ? 30.0f : 50.0f;
    const float cy = p.y < 30.0f ? 20.0f : 40.0f;
    EXPECT_LE(std::fabs(p.x - cx), 3.0f) << p.x;
    EXPECT_LE(std::fabs(p.y - cy), 3.0f) << p.y;
    for (int32_t j = 0; j < i; ++j) EXPECT_GE(FloatPoint2D::distance(p, corners.get(j).position), 3.0f);
  }
  // A box reaching past the image is cut to the part the derivatives can read.
  EXPECT_EQ(generator.generate(image.get(), 4, IntBox2D::createFromValues(-50, -50, 400, 400)).count(), 4);
}

TEST(CornerPointGeneratorTest, BestPointsCompeteWithinTheMinimumDistance) {
  BestPointList best;
  best.reset(4, 3.0f);
  best.offer(FloatPoint2D{0.0f, 0.0f}, 10.0f);
  best.offer(FloatPoint2D{2.9f, 0.0f}, 5.0f);   // weaker and too close: dropped
  best.offer(FloatPoint2D{3.0f, 0.0f}, 5.0f);   // far enough: kept
  EXPECT_EQ(best.count(), 2);
  best.offer(FloatPoint2D{0.0f, 2.0f}, 20.0f);  // stronger and close: replaces the first
  EXPECT_EQ(best.points()[0].y, 2.0f);
  best.offer(FloatPoint2D{50.0f, 0.0f}, 7.0f);
  best.offer(FloatPoint2D{90.0f, 0.0f}, 8.0f);
  EXPECT_EQ(best.responseThreshold(), 5.0f);
  best.offer(FloatPoint2D{200.0f, 0.0f}, 4.0f);  // below the weakest: the caller's threshold refuses it
  best.offer(FloatPoint2D{200.0f, 0.0f}, 6.0f);  // above: replaces the weakest
  EXPECT_EQ(best.points()[1].x, 200.0f);
  EXPECT_EQ(best.responseThreshold(), 6.0f);
}

// A follower over a seeded estimation, with the settings it reads.
struct FollowerFixture {
  Settings settings;
  Follower follower{std::make_unique<TrackedFeatureHistory>(false), std::make_unique<Estimation>(false, 1, 3),
                    std::make_unique<CornerPointGenerator>(), &settings};
  CameraWarp warp;

  FollowerResult step(const Ref<RasterMonochrome>& image) {
    Ref<PyramidImage> pyramid = RasterPyramidGenerator(768, 480, 3).generate(image.get(), nullptr);
    return follower.track(pyramid, FloatTransform2D::identity(), 1500.0f, 905.0f, warp);
  }
};

TEST(FollowerTest, CellsOfTheCentralRegion) {
  FollowerFixture f;
  f.step(texture(768, 480));
  const IntBox2D expected[] = {{{306, 191}, {153, 96}}, {{153, 96}, {153, 96}}, {{459, 96}, {153, 96}},
                               {{153, 288}, {153, 96}}, {{459, 288}, {153, 96}}};
  ASSERT_EQ(f.follower.getCells().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(IntBox2D::equals(f.follower.getCells()[i].box, expected[i])) << i;
    EXPECT_EQ(f.follower.getCells()[i].capacity, 7);
  }
  EXPECT_TRUE(IntBox2D::equals(f.follower.getRegion(), IntBox2D{{153, 96}, {460, 288}}));
  EXPECT_EQ(f.follower.maxFeatures(), 35);
  // The first frame serves the top-left cell's top-right quadrant, tracked onto itself.
  EXPECT_TRUE(IntBox2D::equals(f.follower.getCells()[1].quadrant, IntBox2D{{229, 96}, {76, 48}}));
  ASSERT_GT(f.follower.getFeatures().count(), 0);
  for (int32_t i = 0; i < f.follower.getFeatures().count(); ++i) EXPECT_EQ(f.follower.getFeatures().get(i).age, 1);
}

TEST(FollowerTest, KeepsTheOldestPerCellAndBoundsTheWorkOfAFrame) {
  FollowerFixture f;
  Ref<RasterMonochrome> image = texture(768, 480);
  f.step(image);
  FeatureList& features = f.follower.getFeatures();
  features.clear();
  // 9 in the centre cell, 5 in the middle-top ninth (no cell), one outside the region,
  // then thousands spread over the region.
  std::vector<uint64_t> centreIds;
  for (int32_t i = 0; i < 9; ++i) {
    features.add(Feature::create(320.0f + 10.0f * static_cast<float>(i), 230.0f));
    centreIds.push_back(features.get(i).id);
  }
  for (int32_t i = 0; i < 5; ++i) features.add(Feature::create(330.0f + 20.0f * static_cast<float>(i), 120.0f));
  features.add(Feature::create(50.0f, 50.0f));
  f.follower.keepInCells();
  ASSERT_EQ(features.count(), 10);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(features.get(i).id, centreIds[static_cast<size_t>(i)]);
  EXPECT_EQ(features.get(9).position.x, 370.0f);

  for (int32_t i = 0; i < 5000; ++i) {
    features.add(Feature::create(160.0f + static_cast<float>(i % 100) * 4.5f, 100.0f + static_cast<float>(i / 100) * 5.5f));
  }
  const FollowerResult result = f.step(image);
  // 7 per cell and 3 elsewhere in the region are tracked, plus at most 4 new points.
  EXPECT_LE(features.count(), 5 * 7 + 3 + 4);
  EXPECT_LE(result.fill, (5.0f * 7 + 3 + 4) / 35.0f);
}

TEST(FollowerTest, RefillsOneQuadrantOfOneDeficientCellPerFrameInRotation) {
  FollowerFixture f;
  Ref<RasterMonochrome> image = texture(768, 480);
  f.step(image);
  // Frame after frame the choice moves on among the cells short of features, and each
  // cell's quadrants turn top-right, top-left, bottom-left, bottom-right.
  const IntBox2D topLeft = f.follower.getCells()[1].box;
  EXPECT_EQ(f.follower.getCells()[1].nextQuadrant, 1);
  for (int32_t frame = 0; frame < 12; ++frame) f.step(image);
  for (const FeatureCell& cell : f.follower.getCells()) EXPECT_GE(cell.nextQuadrant, 0);
  int32_t inTopLeft = 0;
  for (int32_t i = 0; i < f.follower.getFeatures().count(); ++i) {
    inTopLeft += IntBox2D::containsFloatPoint(topLeft, f.follower.getFeatures().get(i).position) ? 1 : 0;
  }
  EXPECT_GT(inTopLeft, 0);
  EXPECT_LE(inTopLeft, 7);
  // No two features closer than the generator's spacing of new points allows.
  const FeatureList& features = f.follower.getFeatures();
  for (int32_t i = 0; i < features.count(); ++i) {
    for (int32_t j = 0; j < i; ++j) {
      EXPECT_GT(FloatPoint2D::distance(features.get(i).position, features.get(j).position), 1.0f);
    }
  }
}

TEST(FollowerTest, QuadrantsTurnInTheirOrder) {
  FeatureCell cell;
  cell.box = IntBox2D::createFromValues(100, 50, 41, 21);
  const IntPoint2D corners[] = {{120, 50}, {100, 50}, {100, 60}, {120, 60}, {120, 50}};
  for (const IntPoint2D& corner : corners) {
    const IntBox2D q = cell.takeNextQuadrant();
    EXPECT_EQ(q.leftTop.x, corner.x);
    EXPECT_EQ(q.leftTop.y, corner.y);
    EXPECT_EQ(q.size.x, 20);
    EXPECT_EQ(q.size.y, 10);
  }
}

TEST(FollowerTest, ConsistencyAndFill) {
  FollowerFixture f;
  f.step(texture(768, 480));
  FeatureList& features = f.follower.getFeatures();
  features.clear();
  for (int32_t i = 0; i < 35; ++i) {
    Feature g = Feature::create(200.0f + static_cast<float>(i), 200.0f);
    g.previousPosition = FloatPoint2D{g.position.x - 3.0f, 200.0f};
    features.add(g);
  }
  auto [consistency, fill] = f.follower.flowMetrics(1000.0f);
  EXPECT_EQ(consistency, 1.0f);
  EXPECT_EQ(fill, 1.0f);
  // Displacements of 0 and 20 px: a spread of 100 squared pixels, a tenth of 1000.
  for (int32_t i = 0; i < 35; ++i) {
    Feature g = features.get(i);
    g.previousPosition = FloatPoint2D{g.position.x - (i % 2 == 0 ? 0.0f : 20.0f), 200.0f};
    features.set(i, g);
  }
  features.removeIf([](const Feature& g) { return g.id % 2 == 0 && g.position.x > 233.0f; });
  EXPECT_NEAR(features.displacementSpread(), 100.0f, 1.0f);
  EXPECT_LE(f.follower.flowMetrics(1000.0f).first, 0.01f);
  features.clear();
  EXPECT_EQ(f.follower.flowMetrics(1000.0f).first, 0.0f);
}

TEST(FollowerTest, FollowsAShiftedTextureAndResetStartsAFreshTrack) {
  FollowerFixture f;
  FollowerResult result;
  for (int32_t frame = 0; frame < 12; ++frame) result = f.step(texture(768, 480, 1.5f * static_cast<float>(frame), 0.0f));
  ASSERT_TRUE(result.valid);
  EXPECT_NEAR(result.motion.translation.x * result.motion.scaling, 1.5f, 0.1f);
  EXPECT_NEAR(result.motion.translation.y, 0.0f, 0.1f);
  EXPECT_GT(result.consistency, 0.99f);
  f.follower.reset();
  EXPECT_EQ(f.follower.getFrameCount(), 0);
  EXPECT_TRUE(f.follower.getFeatures().isEmpty());
  f.step(texture(768, 480));
  EXPECT_EQ(f.follower.getFrameCount(), 1);
}

TEST(OpticalFlowAnalyzerTest, SkipsOnTheResetFlagAndAlwaysWritesAMotion) {
  Settings settings;
  settings.getGeneralSettings().setFeatureFlags(127);
  EXPECT_EQ(OpticalFlowAnalyzer::create(&settings), nullptr);
  settings.setStabilizerModeInternal(StabilizeMode::opticalFlow);
  std::unique_ptr<OpticalFlowAnalyzer> analyzer = OpticalFlowAnalyzer::create(&settings);
  ASSERT_NE(analyzer, nullptr);
  EXPECT_FALSE(analyzer->isStrict());

  analysistest::TestFrame without(texture(64, 48));
  EXPECT_RAISES(analyzer->apply(without.frame), "OpticalFlowAnalyzer: PyramidImage is not in Meta!");

  analysistest::TestFrame input(texture(768, 480));
  Ref<PyramidImage> pyramid = RasterPyramidGenerator(768, 480, 3).generate(input.image.get(), nullptr);
  Frame frame = input.frame.setMetaEntry(MetaSlots::pyramidImage, new PyramidImageHolder(pyramid));
  Frame out = analyzer->apply(frame);
  // The first frame has no pairs yet: an identity motion and the two scores.
  auto* warp = dynamic_cast<CameraWarp*>(out.getMetaEntry(MetaSlots::opticalFlowMotion));
  ASSERT_NE(warp, nullptr);
  EXPECT_EQ(warp->getScaling(), 1.0f);
  EXPECT_EQ(warp->getTranslation().x, 0.0f);
  EXPECT_NE(out.getMetaEntry(MetaSlots::opticalFlowValueA), nullptr);
  EXPECT_GT(out.readMetaEntry<float>(MetaSlots::opticalFlowValueB, 0.0f), 0.0f);
  EXPECT_EQ(out.getMetaEntry(MetaSlots::debugPolylines), nullptr);
  // Without a graph a skipped frame cannot be signalled; the strictness follows mode 3.
  settings.setStabilizerModeInternal(StabilizeMode::gyroTranslation);
  settings.setTrackerMode(2);
  EXPECT_TRUE(OpticalFlowAnalyzer::create(&settings)->isStrict());
}

}  // namespace
}  // namespace stelmar
