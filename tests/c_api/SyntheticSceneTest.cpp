// The synthetic scene fixture measured against itself: what its estimator reports must
// be trustworthy before it judges the library's rolling-shutter correction.
#include <gtest/gtest.h>

#include <cmath>

#include "../common/SyntheticScene.h"

namespace {

using namespace synthetic;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kFocal = 500.0;

TEST(SyntheticScene, PhaseCorrelationRecoversAKnownSubpixelShift) {
  // A pan of 0.004 rad moves the centre by f * tan(0.004) = 2.0 px to the left (the
  // camera turns right about +y, so the scene moves toward -x).
  const Scene scene({kWidth, kHeight, kFocal}, {{0.0, 0.004, 0.0}, 0.0}, 7u);
  Nv12Frame a(kWidth, kHeight), b(kWidth, kHeight);
  scene.renderGlobal(0.0, a);
  scene.renderGlobal(1.0, b);
  const Shift s = phaseCorrelate(planeOf(a), planeOf(b), kWidth / 2, kHeight / 2, 64);
  // Subpixel parabola refinement on this texture is good to a few hundredths.
  EXPECT_NEAR(s.dx, -kFocal * std::tan(0.004), 0.08);
  EXPECT_NEAR(s.dy, 0.0, 0.08);
  EXPECT_GT(s.peak, 0.3);
}

TEST(SyntheticScene, GlobalRotationIsExplainedAndRollingShutterShearIsNot) {
  for (const Vec3 rate : {Vec3{0.5, 0, 0}, Vec3{0, 0.5, 0}, Vec3{0, 0, 0.5}}) {
    const Scene scene({kWidth, kHeight, kFocal}, {rate, 0.0}, 11u);
    const FrameTiming timing{0.1, 0.004, 0.030};
    Nv12Frame global(kWidth, kHeight), later(kWidth, kHeight), rolling(kWidth, kHeight);
    scene.renderGlobal(timing.referenceTime(), global);
    scene.renderGlobal(timing.referenceTime() + 0.01, later);
    scene.renderRollingShutter(timing, rolling);
    const Plane g = planeOf(global);
    const RotationFit rotated = fitCameraRotation(measurePatchMotion(g, planeOf(later), 7, 5, 64, 0.8), kFocal);
    const RotationFit sheared = fitCameraRotation(measurePatchMotion(g, planeOf(rolling), 7, 5, 64, 0.8), kFocal);
    // A 5 mrad global turn leaves only estimator noise and the second-order terms.
    EXPECT_LT(rotated.residualRms, 0.15) << rate.x << rate.y << rate.z;
    // 15 mrad across the readout: pan and tilt shear top against bottom by about
    // 0.8 * 7.5 px, the roll skews the corners by about 1 px.
    const double expected = rate.z != 0.0 ? 0.25 : 1.0;
    EXPECT_GT(sheared.residualRms, expected) << rate.x << rate.y << rate.z;
  }
}

}  // namespace
