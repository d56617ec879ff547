#include "stabilizer/BlurAnalyzerNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "GpuTestSupport.h"
#include "LogCapture.h"
#include "NodeFrames.h"
#include "camera/Calibration.h"
#include "camera/DeviceCalibrations.h"
#include "camera/ExposureGainSchedule.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/GpuImage.h"
#include "gpu/OpenGLContext.h"
#include "settings/Settings.h"
#include "stabilizer/MotionClassScores.h"

namespace stelmar {
namespace {

// Luma from a function of the pixel, chroma a constant (what a read past a luma row
// would see), no padding behind the rows (beyond the byte an odd width needs).
Ref<RasterYuv420Semiplanar> lumaImage(int32_t width, int32_t height, const std::function<uint8_t(int, int)>& luma,
                                      uint8_t chroma = 128) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::createWithStride(width, height, (width + 1) / 2 * 2);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image->luma()->row(y);
    for (int32_t x = 0; x < width; ++x) row[x] = luma(x, y);
  }
  for (int32_t y = 0; y < (height + 1) / 2; ++y) std::memset(image->chroma()->row(y), chroma, (width + 1) / 2 * 2);
  return image;
}

Ref<RasterYuv420Semiplanar> uniform(int32_t width, int32_t height, uint8_t value) {
  return lumaImage(width, height, [value](int, int) { return value; });
}

IntBox2D wholeImage(int32_t width, int32_t height) {
  return BlurAnalyzerNode::measurementBox(nullptr, 1500.0f, 1.0f,
                                          FloatVector2D{static_cast<float>(width), static_cast<float>(height)});
}

class BlurAnalyzerNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.getStabilizerSettings().setMotionBlurReduction(1);
    settings_.setDeviceCalibration(std::make_unique<Tarvik2QCalibration>());
  }

  const Calibration& calibration() const { return *dynamic_cast<const Calibration*>(settings_.getDeviceCalibration()); }

  // One frame of 10 ms at sensitivity 1500 (a light amount of 15000) through a new node.
  struct Output {
    int32_t sensitivity;
    TimeSpan exposure;
  };
  // The frame takes the scores over.
  Output run(Ref<RasterYuv420Semiplanar> image, MotionClassScores* scores = nullptr) {
    std::unique_ptr<BlurAnalyzerNode> node = BlurAnalyzerNode::create(&settings_);
    EXPECT_NE(node, nullptr);
    NodeFrame frame(0, 1000000, 10 * kMs, 0, static_cast<float>(image->width()), static_cast<float>(image->height()));
    frame.header().setInputImage(image.get());
    frame.header().setSensitivity(1500);
    frame.header().setOutputSensitivity(-1);
    if (scores != nullptr) frame.set(MetaSlots::motionClassScores, scores);
    const Frame out = node->apply(frame.frame());
    return {out.getHeader()->getOutputSensitivity(), out.getHeader()->getOutputExposureTime()};
  }

  Settings settings_;
};

TEST_F(BlurAnalyzerNodeTest, BuiltOnlyWithReductionOnAndBothTables) {
  EXPECT_NE(BlurAnalyzerNode::create(&settings_), nullptr);
  settings_.getStabilizerSettings().setMotionBlurReduction(0);
  EXPECT_EQ(BlurAnalyzerNode::create(&settings_), nullptr);

  // wendle_aeblur_0 has a schedule but no table, loxley_0 neither; both were a null
  // dereference once the first frame arrived.
  struct Case {
    const char* name;
    std::unique_ptr<Calibration> calibration;
  };
  Case cases[] = {{"wendle_aeblur_0", std::make_unique<WendleAeblurACalibration>()},
                  {"loxley_0", std::make_unique<LoxleyCalibration>()},
                  {"no calibration", nullptr}};
  for (Case& c : cases) {
    Settings settings;
    settings.getStabilizerSettings().setMotionBlurReduction(1);
    settings.setDeviceCalibration(std::move(c.calibration));
    LogCapture log(4);
    EXPECT_EQ(BlurAnalyzerNode::create(&settings), nullptr) << c.name;
    EXPECT_EQ(log.countContaining("BlurAnalyzerNode: motion blur reduction needs a calibration with an "
                                  "exposure-gain schedule and a lookup table"),
              1)
        << c.name;
  }
}

TEST_F(BlurAnalyzerNodeTest, MidGreyKeepsTheLightAmount) {
  // 15000 unchanged: the still schedule takes it at 20 ms and gain 750.
  const Output out = run(uniform(320, 240, 128));
  EXPECT_EQ(out.exposure, TimeSpan::fromMilliseconds(20.0));
  EXPECT_EQ(out.sensitivity, 750);
}

TEST_F(BlurAnalyzerNodeTest, DarkerImageRaisesTheLightAmountByTheTable) {
  const float ratio = calibration().lookupTable()->ratio(64.0f, 128.0f);
  EXPECT_NEAR(ratio, 2.67f, 0.01f);
  // 15000 x 2.67 lies past the still schedule's 30000: 30 ms, the gain takes the rest.
  const Output out = run(uniform(320, 240, 64));
  EXPECT_EQ(out.exposure, TimeSpan::fromMilliseconds(30.0));
  EXPECT_EQ(out.sensitivity, static_cast<int32_t>(std::lround(15000.0f * ratio / 30.0f)));
}

TEST_F(BlurAnalyzerNodeTest, ShakeFromTheFrameScoresSelectsTheMotionSchedule) {
  auto* scores = new MotionClassScores();
  scores->drift = 0.5f;
  const Output out = run(uniform(320, 240, 128), scores);
  EXPECT_EQ(out.exposure, TimeSpan::fromMilliseconds(10.0));
  EXPECT_EQ(out.sensitivity, 1500);
}

TEST_F(BlurAnalyzerNodeTest, WideFrameSamplesEveryNineteenthPixelOfEveryNineteenthRow) {
  // Sampling starts one pixel right of the box's left edge: columns 1, 20, 39, ... and
  // rows 0, 19, 38, ... Only those pixels are bright, so any other sample lowers the mean.
  auto grid = [](int x, int y) -> uint8_t { return (x % 19 == 1 && y % 19 == 0) ? 200 : 0; };
  const Ref<RasterYuv420Semiplanar> image = lumaImage(1920, 1080, grid);
  EXPECT_EQ(BlurAnalyzerNode::meanLuma(*image, wholeImage(1920, 1080), 0.01f), 200);
}

TEST_F(BlurAnalyzerNodeTest, BlackMeasuresOne) {
  EXPECT_EQ(BlurAnalyzerNode::meanLuma(*uniform(320, 240, 0), wholeImage(320, 240), 0.01f), 1);
  // A light amount of 15000 x value(index(128)) / value(index(1)) instead of a division by 0.
  const Output out = run(uniform(320, 240, 0));
  EXPECT_GT(out.sensitivity, 0);
}

TEST_F(BlurAnalyzerNodeTest, BoxFollowsTheLensCentreWithinTheCropMargin) {
  CameraWarp lens;
  // Identity: the box of the output's size sits at the centre.
  IntBox2D box = BlurAnalyzerNode::measurementBox(&lens, 1500.0f, 0.8f, FloatVector2D{1000.0f, 500.0f});
  EXPECT_EQ(box.leftTop.x, -400);
  EXPECT_EQ(box.leftTop.y, -200);
  EXPECT_EQ(box.size.x, 800);
  EXPECT_EQ(box.size.y, 400);
}

TEST_F(BlurAnalyzerNodeTest, BoxLargerThanTheImageOrNarrowFramesAreClipped) {
  // A crop factor above 1 asks for a box beyond the image; it is clipped to the image.
  const Ref<RasterYuv420Semiplanar> image = uniform(320, 240, 77);
  for (float crop : {1.5f, 4.0f, NAN}) {
    const IntBox2D box = BlurAnalyzerNode::measurementBox(nullptr, 1500.0f, crop, FloatVector2D{320.0f, 240.0f});
    EXPECT_EQ(BlurAnalyzerNode::meanLuma(*image, box, 0.01f), crop == crop ? 77 : 0) << crop;
  }
  settings_.getStabilizerSettings().setCropFactor(2.0f);
  EXPECT_EQ(run(uniform(320, 240, 128)).exposure, TimeSpan::fromMilliseconds(20.0));

  // Below 100 pixels the step would be 0: every pixel is sampled instead, and the last
  // column stays inside the row (the chroma bytes behind it would raise the mean).
  const Ref<RasterYuv420Semiplanar> narrow = uniform(64, 2, 10);
  std::memset(narrow->chroma()->row(0), 255, 64);
  EXPECT_EQ(BlurAnalyzerNode::meanLuma(*narrow, wholeImage(64, 2), 0.01f), 10);
  EXPECT_EQ(BlurAnalyzerNode::meanLuma(*uniform(1, 1, 50), wholeImage(1, 1), 0.01f), 0)
      << "one pixel lies left of the first sample: nothing to measure";
}

TEST_F(BlurAnalyzerNodeTest, FramesWithoutMeasurementKeepTheirOutputs) {
  std::unique_ptr<BlurAnalyzerNode> node = BlurAnalyzerNode::create(&settings_);
  NodeFrame frame(0, 1000000, 10 * kMs);
  frame.header().setOutputSensitivity(-1);
  const Frame out = node->apply(frame.frame());  // no input image
  EXPECT_EQ(out.getHeader()->getOutputSensitivity(), -1);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// A frame uploaded to the GPU is read back for the measurement.
TEST(BlurAnalyzerNodeGpuTest, GpuInputIsReadBackAndMeasured) {
  STELMAR_REQUIRE_EGL();
  std::unique_ptr<OpenGLContext> gl = OpenGLContext::create(nullptr);
  Settings settings;
  settings.getStabilizerSettings().setMotionBlurReduction(1);
  settings.setDeviceCalibration(std::make_unique<Tarvik2QCalibration>());
  std::unique_ptr<BlurAnalyzerNode> node = BlurAnalyzerNode::create(&settings);
  {
    Ref<Image> gpu = gl->createImage(uniform(320, 240, 128).get());
    ASSERT_NE(dynamic_cast<GpuYuv420Semiplanar*>(gpu.get()), nullptr);
    NodeFrame frame(0, 1000000, 10 * kMs, 0, 320.0f, 240.0f);
    frame.header().setInputImage(gpu.get());
    frame.header().setSensitivity(1500);
    const Frame out = node->apply(frame.frame());
    EXPECT_EQ(out.getHeader()->getOutputExposureTime(), TimeSpan::fromMilliseconds(20.0));
    EXPECT_EQ(out.getHeader()->getOutputSensitivity(), 750);
  }
  gl.reset();
}

}  // namespace
}  // namespace stelmar
