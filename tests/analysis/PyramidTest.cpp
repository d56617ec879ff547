// Pyramid sizes, level checks, laziness and the pyramid node.
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "Raises.h"
#include "analysis/PyramidImage.h"
#include "analysis/PyramidNode.h"
#include "draw/RasterRgba.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/FrameHeader.h"
#include "settings/GeneralSettings.h"
#include "settings/MetaSlots.h"

namespace stelmar {
namespace {

// Both generator classes must raise exactly this text, so a change of wording in either one has to
// be made here as well.
constexpr const char* kLevelMessage = "Invalid number of pyramidLevels in PyramidGenerator. Valid range is 1-4.";

TEST(PyramidTest, LevelCountsOutsideOneToFourAreRefused) {
  // The refused counts 0 and 5 are the direct neighbours of the range, and the loop below takes
  // its two ends, so an off-by-one in either bound fails here.
  EXPECT_RAISES(RasterPyramidGenerator(100, 75, 0), kLevelMessage);
  EXPECT_RAISES(CompositePyramidGenerator(100, 75, 5), kLevelMessage);
  for (int32_t levels : {1, 4}) {
    RasterPyramidGenerator generator(100, 75, levels);
    Ref<PyramidImage> pyramid = generator.generate(analysistest::texture(120, 80).get(), nullptr);
    // Level 0 is not part of the requested count: asking for 4 levels gives indices 0 to 4, which
    // is five images.
    EXPECT_EQ(pyramid->topLevel(), levels);
  }
}

TEST(PyramidTest, OddSizesHalveWithTruncation) {
  RasterPyramidGenerator generator(100, 75, 2);
  Ref<PyramidImage> pyramid = generator.generate(analysistest::texture(200, 150).get(), nullptr);
  // Each size is the integer half of the one before: 75 / 2 = 37 and 37 / 2 = 18, where rounding
  // up would give 38 and 19.
  const IntVector2D expected[] = {{100, 75}, {50, 37}, {25, 18}};
  ASSERT_EQ(pyramid->topLevel(), 2);
  for (int32_t i = 0; i <= 2; ++i) {
    EXPECT_EQ(pyramid->getLevel(i)->width(), expected[i].x);
    EXPECT_EQ(pyramid->getLevel(i)->height(), expected[i].y);
  }
}

// Counts the pyramids it is asked for.
class CountingGenerator final : public PyramidGenerator {
 public:
  // The base and inner_ get the same size and level count, so what the base reports agrees with
  // the pyramids inner_ builds.
  CountingGenerator() : PyramidGenerator(64, 48, 3), inner_(64, 48, 3) {}
  Ref<PyramidImage> generate(Image* image, ImageContext* context) override {
    ++calls;
    return inner_.generate(image, context);
  }
  int32_t calls = 0;

 private:
  RasterPyramidGenerator inner_;
};

TEST(PyramidTest, NothingIsResizedUntilALevelIsAskedForAndThenOnlyOnce) {
  // The test keeps its own shared pointer, so it can still read the counter after the lazy
  // generator has been given the generator.
  auto counting = std::make_shared<CountingGenerator>();
  LazyPyramidGenerator lazy(counting);
  Ref<RasterMonochrome> source = analysistest::texture(320, 240);
  Ref<PyramidImage> pyramid = lazy.generate(source.get(), nullptr);
  EXPECT_EQ(counting->calls, 0);
  EXPECT_EQ(pyramid->width(), 320);  // the source's size until generated
  EXPECT_EQ(pyramid->topLevel(), 3);
  Image* level2 = pyramid->getLevel(2);
  EXPECT_EQ(counting->calls, 1);
  // Level 0 is 64 wide, so level 2 is 64 / 4 = 16.
  EXPECT_EQ(level2->width(), 16);
  // The second request returns the same image object, and level 0 comes from the same generated
  // pyramid, so the counter stays at 1.
  EXPECT_EQ(pyramid->getLevel(2), level2);
  EXPECT_EQ(pyramid->level0()->width(), 64);
  EXPECT_EQ(counting->calls, 1);
}

TEST(PyramidTest, TheCompositeGeneratorTakesLumaRastersAndRefusesOtherKinds) {
  CompositePyramidGenerator generator(64, 48, 2);
  Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::create(128, 96);
  // A constant luma plane stays constant however the pixels are averaged, so 77 must survive down
  // to level 2. That level is 16x12, which keeps pixel (5, 5) inside it.
  yuv->luma()->fill(ColorRgba{77, 0, 0, 255});
  Ref<PyramidImage> pyramid = generator.generate(yuv.get(), nullptr);
  auto* top = dynamic_cast<RasterMonochrome*>(pyramid->getLevel(2));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->getPixel(5, 5), 77);
  Ref<RasterRgba> rgba = RasterRgba::create(16, 16);
  EXPECT_RAISES(generator.generate(rgba.get(), nullptr), "Invalid input format in CompositePyramidGenerator!");
  EXPECT_RAISES(pyramid->resizeTo(IntVector2D{2, 2}), "resizeTo unimplemented for PyramidImage!");
  EXPECT_RAISES(pyramid->create(IntVector2D{2, 2}), "create unimplemented for PyramidImage!");
  EXPECT_RAISES(pyramid->copy(), "copy unimplemented for PyramidImage!");
  EXPECT_RAISES(pyramid->distance(pyramid.get(), IntBox2D{}), "distance unimplemented for PyramidImage!");
}

TEST(PyramidTest, TheNodeStoresALazyPyramidAndRescalesTheTransformToPyramidPixels) {
  GeneralSettings settings;
  // With no feature enabled, create returns null instead of a node, so callers must check the
  // result.
  settings.setFeatureFlags(0);
  EXPECT_EQ(PyramidNode::create(settings), nullptr);
  settings.setFeatureFlags(127);
  settings.setPyramidSize(IntVector2D{768, 480});
  settings.setPyramidLevels(3);
  std::unique_ptr<PyramidNode> node = PyramidNode::create(settings);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getSize().x, 768);

  // The frame is exactly twice the pyramid size on both axes, which makes the expected scale 2.
  analysistest::TestFrame input(analysistest::texture(1536, 960));
  Frame out = node->apply(input.frame);
  auto* holder = dynamic_cast<PyramidImageHolder*>(out.getMetaEntry(MetaSlots::pyramidImage));
  ASSERT_NE(holder, nullptr);
  auto* lazy = dynamic_cast<LazyPyramidImage*>(holder->pyramid());
  ASSERT_NE(lazy, nullptr);
  EXPECT_FALSE(lazy->isGenerated());
  // Level-0 pixel (384, 240), the pyramid's centre, is the frame's centre.
  const FloatPoint2D centre =
      FloatTransform2D::transform(FrameTransform::toFloatTransform2D(out.getTransform()), FloatPoint2D{384.0f, 240.0f});
  EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
  // The transform maps a pyramid pixel p to 2p - (768, 480) in frame coordinates centred on the
  // frame. The far corner (768, 480) therefore gives (1536 - 768, 960 - 480), which is (768, 480)
  // again.
  const FloatPoint2D corner =
      FloatTransform2D::transform(FrameTransform::toFloatTransform2D(out.getTransform()), FloatPoint2D{768.0f, 480.0f});
  EXPECT_NEAR(corner.x, 768.0f, 1e-2f);
  EXPECT_NEAR(corner.y, 480.0f, 1e-2f);
}

}  // namespace
}  // namespace stelmar
