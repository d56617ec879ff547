/*
 * Runs single frames through StabilizerCore::process and checks how settings, crop boxes, path
 * filter, limiter and blur reduction combine into the correction left in the lens warp. A test
 * builds the settings, then a StabilizerFrameHistory, then the core that takes both; the sensor
 * warp brings the measured motion in and the lens warp carries the result out. What the core
 * decided on the way is read back after process through its accessors for the boxes, the limit
 * factor and the camera model. Flags switch off the stages that a test does not want in its
 * result.
 */
#include "stabilizer/StabilizerCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "LogCapture.h"
#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/CropLimiter.h"
#include "stabilizer/LookAheadPathFilter.h"
#include "stabilizer/MotionClassScores.h"
#include "stabilizer/PathFilter.h"
#include "stabilizer/StabilizerFrameHistory.h"

namespace stelmar {
namespace {

constexpr float kW = 1920.0f;
constexpr float kH = 1080.0f;
constexpr float kF = 1500.0f;
// 333333 ticks of 100 ns are 1/30 s, the interval at which the adaptation rate is not scaled up or
// down.
const TimeSpan kFrame = TimeSpan::fromTicks(333333);

// The crop factor given here is also a separate argument of process, so a test that changes it has
// to pass the same value in both places.
StabilizerSettings settingsOf(int32_t mode, int32_t latency, int32_t flags, float cropFactor = 0.8f) {
  StabilizerSettings s;
  s.setMode(mode);
  s.setLatency(latency);
  s.setFlags(flags);
  s.setCropFactor(cropFactor);
  return s;
}

// Modes 2 and 4 switch to look-ahead from latency 20 on (19 still smooths), while modes 1, 3 and 5
// stay crop-aware even at latency 30. Flag bit 0 overrides mode and latency; bit 1 alone leaves
// the choice as it was.
TEST(StabilizerCore, PathFilterByModeLatencyAndFlag) {
  struct Case {
    int32_t mode, latency, flags;
    const std::type_info& filter;
  };
  const Case cases[] = {
      {2, 0, 0, typeid(SmoothingPathFilter)},     {2, 19, 0, typeid(SmoothingPathFilter)},
      {2, 20, 0, typeid(LookAheadPathFilter)},    {4, 30, 0, typeid(LookAheadPathFilter)},
      {4, 5, 0, typeid(SmoothingPathFilter)},     {1, 0, 0, typeid(CropAwarePathFilter)},
      {1, 30, 0, typeid(CropAwarePathFilter)},    {3, 30, 0, typeid(CropAwarePathFilter)},
      {5, 0, 0, typeid(CropAwarePathFilter)},     {2, 30, 1, typeid(PassThroughPathFilter)},
      {1, 0, 1, typeid(PassThroughPathFilter)},   {2, 0, 2, typeid(SmoothingPathFilter)},
  };
  for (const Case& c : cases) {
    const StabilizerSettings settings = settingsOf(c.mode, c.latency, c.flags);
    StabilizerFrameHistory history(settings.getLookAheadCount());
    for (bool gpu : {true, false}) {
      StabilizerCore core(settings, 11, 21, gpu, history);
      // typeid gives the dynamic type only through a reference to a polymorphic object, hence the
      // reference rather than a copy.
      const PathFilter& filter = core.pathFilter();
      EXPECT_EQ(typeid(filter), c.filter) << c.mode << " " << c.latency << " " << c.flags;
      const CropLimiter& limiter = core.cropLimiter();
      EXPECT_EQ(typeid(limiter) == typeid(GpuRenderCropLimiter), gpu);
    }
  }
}

TEST(StabilizerCore, CropBoxAndFilterBox) {
  // Output 960 x 540 in a 1920 x 1080 frame: the largest output-shaped box is the frame.
  struct Case {
    float cropFactor, zoom, cropShare, filterShare;
  };
  for (const Case c : {Case{0.5f, 1.0f, 0.5f, 0.6f}, Case{1.0f, 0.5f, 0.5f, 0.6f}, Case{0.8f, 1.0f, 0.8f, 0.8f},
                       Case{0.8f, NAN, 0.8f, 0.8f}}) {
    const StabilizerSettings settings = settingsOf(2, 0, 0, c.cropFactor);
    StabilizerFrameHistory history(0);
    StabilizerCore core(settings, 11, 21, true, history);
    CameraWarp sensor;
    CameraWarp lens;
    core.process(sensor, lens, {kW, kH}, {960.0f, 540.0f}, c.cropFactor, 2.0f, c.zoom, kF, kFrame, nullptr);
    EXPECT_NEAR(core.lastCropBox().size.x, c.cropShare * kW, 1e-2f) << c.cropFactor << " x " << c.zoom;
    EXPECT_NEAR(core.lastCropBox().size.y, c.cropShare * kH, 1e-2f);
    EXPECT_NEAR(FloatBox2D::center(core.lastCropBox()).x, 0.0f, 1e-3f);
    EXPECT_NEAR(core.lastFilterBox().size.x, c.filterShare * kW, 1e-2f);
    EXPECT_NEAR(core.lastFilterBox().size.y, c.filterShare * kH, 1e-2f);
    // The free function has to give the same box as the core, also for the NaN zoom.
    const FloatBox2D shared = stabilizerCropBox(c.cropFactor, c.zoom, {kW, kH}, {960.0f, 540.0f});
    EXPECT_TRUE(FloatBox2D::equals(shared, core.lastCropBox()));
  }
}

// The pass-through filter answers the whole hold correction, so whatever shrinks it
// is the limiter's doing.
TEST(StabilizerCore, CropLimitUnlessFlagBitOne) {
  for (int32_t flags : {1, 3}) {
    const StabilizerSettings settings = settingsOf(2, 0, flags, 0.9f);
    StabilizerFrameHistory history(0);
    StabilizerCore core(settings, 11, 21, true, history);
    CameraWarp sensor;
    // At crop factor 0.9 the horizontal margin is atan(960/1500) - atan(864/1500), about 0.047
    // rad, so a yaw of 0.2 is far more than the box allows. The limits of 0.1 and 0.5 below leave
    // room for how the limiter searches.
    sensor.setRotation(Quaternion::createRotationY(0.2f));
    CameraWarp lens;
    core.process(sensor, lens, {kW, kH}, {kW, kH}, 0.9f, 1.0f, 1.0f, kF, kFrame, nullptr);
    // The correction is the inverse of the sensor motion; the minus sign makes the yaw comparable
    // with the 0.2 put in.
    const float yaw = -Quaternion::getAngleY(Quaternion::normalized(lens.getRotation()));
    if (flags == 3) {
      EXPECT_NEAR(yaw, 0.2f, 1e-5f);
      EXPECT_EQ(core.lastLimitFactor(), 1.0f);
    } else {
      EXPECT_GT(yaw, 0.0f);
      EXPECT_LT(yaw, 0.1f);
      EXPECT_LT(core.lastLimitFactor(), 0.5f);
    }
    // The next frame's path filter starts from the correction that left the core.
    EXPECT_NEAR(Quaternion::angleBetween(core.cameraModel().getRotation(), lens.getRotation()), 0.0f, 1e-6f);
  }
}

TEST(StabilizerCore, RowsInvertedInGyroModesTranslationRowsInEvery) {
  const auto rotationRows = [] {
    return TransformSequence::fromRotations({Quaternion::createRotationX(0.004f), Quaternion::identity()}, kW, kH);
  };
  const auto translationRows = [] {
    return TransformSequence::fromTranslations({{1.5f, 0.0f, 0.0f}, {-1.5f, 0.0f, 0.0f}}, kW, kH);
  };
  for (int32_t mode : {1, 2}) {
    const StabilizerSettings settings = settingsOf(mode, 0, StabilizerFlags::noCropLimit);
    StabilizerFrameHistory history(0);
    StabilizerCore core(settings, 11, 21, true, history);
    CameraWarp sensor;
    sensor.setRotationRows(rotationRows());
    sensor.setTranslationRows(translationRows());
    CameraWarp lens;
    // A marker about z, an axis the sensor rows don't use: mode 1 must leave it in place, while
    // mode 2 must replace it with the inverted sensor rows.
    lens.setRotationRows(TransformSequence::fromRotations({Quaternion::createRotationZ(0.001f)}, kW, kH));
    core.process(sensor, lens, {kW, kH}, {kW, kH}, 0.8f, 1.0f, 1.0f, kF, kFrame, nullptr);
    const float rowAngle = Quaternion::getAngleX(lens.getRotationRows().sample(0).rotation);
    if (mode == 2) {
      EXPECT_NEAR(rowAngle, -0.004f, 1e-6f);
    } else {
      EXPECT_NEAR(Quaternion::getAngleZ(lens.getRotationRows().sample(0).rotation), 0.001f, 1e-6f);
    }
    EXPECT_NEAR(lens.getTranslationRows().sample(0).translation.x, -1.5f, 1e-6f) << mode;
  }
}

TEST(StabilizerCore, ReductionPullsTowardIdentityOnlyWithScores) {
  MotionClassScores blurred;
  blurred.blurVector = {0.05f, 0.0f};  // far beyond the excess at which the measure is 1
  struct Case {
    float reduction;
    bool withScores;
    bool reduced;
  };
  for (const Case c : {Case{0.0f, true, false}, Case{1.0f, false, false}, Case{1.0f, true, true}}) {
    // With the hold correction passed through and no limiter, reduction is the only stage left
    // that can change the yaw of 0.02.
    StabilizerSettings settings = settingsOf(2, 0, StabilizerFlags::passThrough | StabilizerFlags::noCropLimit);
    settings.setReduction(c.reduction);
    StabilizerFrameHistory history(0);
    StabilizerCore core(settings, 11, 21, true, history);
    CameraWarp sensor;
    sensor.setRotation(Quaternion::createRotationY(0.02f));
    CameraWarp lens;
    core.process(sensor, lens, {kW, kH}, {kW, kH}, 0.8f, 1.0f, 1.0f, kF, kFrame, c.withScores ? &blurred : nullptr);
    const float yaw = -Quaternion::getAngleY(Quaternion::normalized(lens.getRotation()));
    // Measure 1 with reduction 1 moves the correction the whole way to identity.
    EXPECT_NEAR(yaw, c.reduced ? 0.0f : 0.02f, 1e-5f) << c.reduction << " " << c.withScores;
  }
}

// One NaN in the translation must not reach the output, nor the stored camera model, from which
// the next frame's filter starts.
TEST(StabilizerCore, NonFiniteCorrectionLeavesTheFrameUncorrected) {
  const StabilizerSettings settings = settingsOf(2, 0, StabilizerFlags::passThrough | StabilizerFlags::noCropLimit);
  StabilizerFrameHistory history(0);
  StabilizerCore core(settings, 11, 21, false, history);
  CameraWarp sensor;
  sensor.setTranslation({NAN, 0.0f, 0.0f});
  CameraWarp lens;
  // The capture has to exist before process runs, since the message is logged during that call.
  LogCapture log;
  core.process(sensor, lens, {kW, kH}, {kW, kH}, 0.8f, 1.0f, 1.0f, kF, kFrame, nullptr);
  EXPECT_TRUE(isFinite(lens.getSimilarity()));
  EXPECT_TRUE(isFinite(core.cameraModel().getSimilarity()));
  EXPECT_TRUE(log.contains("StabilizerCore: the correction is not a number; the frame is left uncorrected"));
}

}  // namespace
}  // namespace stelmar
