#include "stabilizer/PathFilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraWarp.h"

namespace stelmar {
namespace {

constexpr int64_t kFrameTicks = 333333;  // 1/30 s
const FloatBox2D kFullFrame = FloatBox2D::createAround({0.0f, 0.0f}, {1920.0f, 1080.0f});

struct SoftLimitCase {
  const char* name;
  float x, limit, rate, a;
  bool absolute;
  float expected;
};

// Hand-computed from the limiter's rule; tolerance is float rounding of a few steps.
TEST(SoftLimit, HoldZonePullBackAndLimit) {
  const SoftLimitCase cases[] = {
      // threshold 0.5 x 0.7 x 0.06 = 0.021: a roll of 0.01 is held unchanged
      {"roll inside hold zone", 0.01f, 0.35f, 0.06f, 0.5f, false, 0.01f},
      // limit 0.28, threshold 0.084: 0.3 -> 0.2784 -> 0.26472
      {"yaw hold example", 0.3f, 0.28f, 0.3f, 0.1f, false, 0.26472f},
      {"yaw hold example mirrored", -0.3f, 0.28f, 0.3f, 0.1f, false, -0.26472f},
      // a = 0 (dt 0): nothing pulled back, only clamped to the limit
      {"no adaptation clamps only", 0.3f, 0.28f, 0.3f, 0.0f, false, 0.28f},
      {"no adaptation below limit", 0.2f, 0.28f, 0.3f, 0.0f, false, 0.2f},
      // no room: every value goes to 0, and sign(0) is +1
      {"zero limit", 0.05f, 0.0f, 0.3f, 0.5f, false, 0.0f},
      {"zero limit negative", -0.05f, 0.0f, 0.3f, 0.5f, false, 0.0f},
      // absolute threshold in pixels: 10 px below a 15 px threshold passes
      {"absolute threshold holds", 10.0f, 40.0f, 15.0f, 0.5f, true, 10.0f},
      // 25 px: 25 + (15 - 25) x 0.5 = 20, below 0.75 x 40 = 30
      {"absolute threshold pulls", 25.0f, 40.0f, 15.0f, 0.5f, true, 20.0f},
  };
  for (const SoftLimitCase& c : cases) {
    EXPECT_NEAR(softLimit(c.x, c.limit, c.rate, c.a, c.absolute), c.expected, 1e-6f) << c.name;
  }
}

TEST(AdaptationRate, FollowsBoxRatioAndInterval) {
  const TimeSpan frame = TimeSpan::fromTicks(kFrameTicks);
  // 2.25 x ratio - 1.725, times 30 x dt: 0.525 at ratio 1, 0.075 at 0.8, floor 0.05.
  EXPECT_NEAR(adaptationRate(1920.0f, 1920.0f, frame), 0.525f, 1e-5f);
  EXPECT_NEAR(adaptationRate(0.8f * 1920.0f, 1920.0f, frame), 0.075f, 1e-5f);
  EXPECT_NEAR(adaptationRate(0.6f * 1920.0f, 1920.0f, frame), 0.05f, 1e-5f);
  // Twice the interval follows twice as fast; never above 1.
  EXPECT_NEAR(adaptationRate(0.8f * 1920.0f, 1920.0f, TimeSpan::fromTicks(2 * kFrameTicks)), 0.15f, 1e-5f);
  EXPECT_EQ(adaptationRate(1920.0f, 1920.0f, TimeSpan::fromTicks(10 * kFrameTicks)), 1.0f);
  // A zero or backward interval does not adapt at all.
  EXPECT_EQ(adaptationRate(1920.0f, 1920.0f, TimeSpan::fromTicks(0)), 0.0f);
  EXPECT_EQ(adaptationRate(1920.0f, 1920.0f, TimeSpan::fromTicks(-kFrameTicks)), 0.0f);
  // A frame without width falls to the floor rate rather than NaN.
  EXPECT_NEAR(adaptationRate(0.0f, 0.0f, frame), 0.05f, 1e-5f);
}

TEST(CropAngularMargins, FromTheBoxAndTheFocalLength) {
  const float f = 1500.0f;
  const FloatVector3D none = cropAngularMargins(1920.0f, 1080.0f, kFullFrame, f);
  EXPECT_NEAR(none.x, 0.0f, 1e-6f);
  EXPECT_NEAR(none.y, 0.0f, 1e-6f);
  EXPECT_NEAR(none.z, 0.0f, 1e-6f);

  const FloatBox2D box = FloatBox2D::createAround({0.0f, 0.0f}, {1536.0f, 864.0f});
  const FloatVector3D m = cropAngularMargins(1920.0f, 1080.0f, box, f);
  EXPECT_NEAR(m.x, std::atan(540.0f / f) - std::atan(432.0f / f), 1e-6f);
  EXPECT_NEAR(m.y, std::atan(960.0f / f) - std::atan(768.0f / f), 1e-6f);
  const float d = std::hypot(1536.0f, 864.0f);
  EXPECT_NEAR(m.z, std::asin(1080.0f / d) - std::atan(864.0f / 1536.0f), 1e-6f);
  // A box larger than the frame has no margin, never a negative one.
  const FloatVector3D over = cropAngularMargins(1920.0f, 1080.0f, FloatBox2D::scaleAroundCenter(kFullFrame, 1.1f), f);
  EXPECT_EQ(over.x, 0.0f);
  EXPECT_EQ(over.y, 0.0f);
  EXPECT_EQ(over.z, 0.0f);
}

// One frame through PathFilter::apply: the previous correction in cameraModel, the
// frame's motion in the sensor model.
struct Step {
  CameraWarp sensor;
  CameraWarp lens;
  CameraWarp previous;

  FloatSimilarityTransform3D run(PathFilter& filter, FloatBox2D box, int64_t dt = kFrameTicks) {
    filter.apply(sensor, lens, previous, 1920.0f, 1080.0f, box, 1500.0f, TimeSpan::fromTicks(dt));
    return lens.getSimilarity();
  }
};

float angleOf(Quaternion q) { return 2.0f * std::atan2(std::hypot(q.x, std::hypot(q.y, q.z)), std::fabs(q.w)); }

TEST(PathFilters, PassThroughHoldsTheVirtualCamera) {
  PassThroughPathFilter filter;
  Step step;
  step.sensor.setRotation(Quaternion::createRotationY(0.02f));
  step.sensor.setTranslation({3.0f, -2.0f, 0.0f});
  const FloatSimilarityTransform3D c = step.run(filter, kFullFrame);
  // P = S, V = identity: the hold correction is exactly inverse(S).
  EXPECT_NEAR(Quaternion::angleBetween(c.rotation, Quaternion::createRotationY(-0.02f)), 0.0f, 1e-6f);
  EXPECT_NEAR(c.translation.x, -3.0f, 1e-6f);
  EXPECT_NEAR(c.translation.y, 2.0f, 1e-6f);
  EXPECT_NEAR(c.scaling, 1.0f, 1e-6f);
  // The path accumulates the sensor motion.
  step.run(filter, kFullFrame);
  EXPECT_NEAR(Quaternion::angleBetween(filter.getPath().rotation, Quaternion::createRotationY(0.04f)), 0.0f, 1e-6f);
  filter.reset();
  EXPECT_TRUE(Quaternion::isIdentity(filter.getPath().rotation));
}

TEST(PathFilters, SmoothingHoldsSmallAnglesAndFollowsLargeOnes) {
  const FloatBox2D box = FloatBox2D::createAround({0.0f, 0.0f}, {1536.0f, 864.0f});
  const FloatVector3D margins = cropAngularMargins(1920.0f, 1080.0f, box, 1500.0f);
  // Still sensor, previous correction a small yaw inside the hold zone: kept as it is.
  {
    SmoothingPathFilter filter;
    Step step;
    const float yaw = 0.2f * 0.7f * margins.y;
    step.previous.setRotation(Quaternion::createRotationY(yaw));
    const FloatSimilarityTransform3D c = step.run(filter, box);
    EXPECT_NEAR(Quaternion::getAngleY(c.rotation), yaw, 1e-6f);
    EXPECT_NEAR(c.translation.x, 0.0f, 0.0f);
    EXPECT_EQ(c.scaling, 1.0f);
  }
  // A hold angle beyond the margin is pulled back and never exceeds 70 % of it.
  {
    SmoothingPathFilter filter;
    Step step;
    step.sensor.setRotation(Quaternion::createRotationY(-margins.y));
    const FloatSimilarityTransform3D c = step.run(filter, box);
    const float yaw = Quaternion::getAngleY(c.rotation);
    EXPECT_GT(yaw, 0.0f);
    EXPECT_LE(yaw, 0.7f * margins.y + 1e-6f);
  }
}

TEST(PathFilters, BoxAsLargeAsTheFrameClampsEveryAngle) {
  SmoothingPathFilter smoothing;
  CropAwarePathFilter cropAware;
  for (PathFilter* filter : {static_cast<PathFilter*>(&smoothing), static_cast<PathFilter*>(&cropAware)}) {
    Step step;
    step.sensor.setRotation(Quaternion::fromEulerAngles(0.01f, -0.02f, 0.005f));
    const FloatSimilarityTransform3D c = step.run(*filter, kFullFrame);
    EXPECT_NEAR(angleOf(c.rotation), 0.0f, 1e-6f);
  }
}

TEST(PathFilters, ZeroIntervalOnlyClampsToTheLimit) {
  const FloatBox2D box = FloatBox2D::createAround({0.0f, 0.0f}, {1536.0f, 864.0f});
  const FloatVector3D margins = cropAngularMargins(1920.0f, 1080.0f, box, 1500.0f);
  SmoothingPathFilter filter;
  Step step;
  const float yaw = 0.5f * 0.7f * margins.y;  // above the hold zone, below the limit
  step.previous.setRotation(Quaternion::createRotationY(yaw));
  EXPECT_NEAR(Quaternion::getAngleY(step.run(filter, box, 0).rotation), yaw, 1e-6f);
  // The same angle with a frame interval is pulled toward the hold zone.
  SmoothingPathFilter timed;
  Step again;
  again.previous.setRotation(Quaternion::createRotationY(yaw));
  EXPECT_LT(Quaternion::getAngleY(again.run(timed, box).rotation), yaw);
}

TEST(PathFilters, CropAwareClampsTranslationTowardASideWithoutRoom) {
  // 960 x 400 in a 1000 x 500 frame: enlarged by 5 % the box reaches past the left and
  // right edges (no room), while 40 px remain at the top and the bottom.
  const FloatBox2D box = FloatBox2D::createAround({0.0f, 0.0f}, {960.0f, 400.0f});
  const CameraWarp lens;
  const CropAwarePathFilter::Room room = CropAwarePathFilter::translationRoom(
      Quaternion::identity(), 1500.0f, 1000.0f, 500.0f, box, {20.0f, 50.0f}, lens);
  EXPECT_EQ(room.left, 0.0f);
  EXPECT_EQ(room.right, 0.0f);
  EXPECT_NEAR(room.top, 40.0f, 1e-3f);
  EXPECT_NEAR(room.bottom, 40.0f, 1e-3f);

  CropAwarePathFilter filter;
  CameraWarp sensor;
  CameraWarp out;
  CameraWarp previous;
  previous.setTranslation({20.0f, 10.0f, 0.0f});
  filter.apply(sensor, out, previous, 1000.0f, 500.0f, box, 1500.0f, TimeSpan::fromTicks(kFrameTicks));
  EXPECT_EQ(out.getTranslation().x, 0.0f);
  // 10 px down is inside the hold zone (0.3 x 50 px) and the top has room: unchanged.
  EXPECT_NEAR(out.getTranslation().y, 10.0f, 1e-5f);
  EXPECT_NEAR(out.getScaling(), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace stelmar
