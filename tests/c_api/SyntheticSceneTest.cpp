// The synthetic scene fixture measured against itself: what its estimator reports must
// be trustworthy before it judges the library's rolling-shutter correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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

// The far-plane texture drawn straight into a plane, shifted by (dx, dy): b(p + d) = a(p)
// for the continuous texture, rounded to bytes like a frame.
Plane texturePlane(const FarPlaneTexture& texture, double dx, double dy) {
  Plane p{kWidth, kHeight, std::vector<float>(static_cast<size_t>(kWidth) * kHeight)};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      p.pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<float>(std::lround(texture.luma(x - dx, y - dy)));
  return p;
}

// What a warp makes of a: bilinear resampling at p - d, as floats or rounded to bytes.
Plane bilinearShift(const Plane& a, double dx, double dy, bool bytes) {
  Plane b{a.width, a.height, std::vector<float>(a.pixels.size())};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const double sx = std::clamp(x - dx, 0.0, a.width - 1.001), sy = std::clamp(y - dy, 0.0, a.height - 1.001);
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      const double fx = sx - ix, fy = sy - iy;
      const double v = (a.at(ix, iy) * (1 - fx) + a.at(ix + 1, iy) * fx) * (1 - fy) +
                       (a.at(ix, iy + 1) * (1 - fx) + a.at(ix + 1, iy + 1) * fx) * fy;
      b.pixels[static_cast<size_t>(y) * a.width + x] = bytes ? static_cast<float>(std::lround(v)) : static_cast<float>(v);
    }
  return b;
}

TEST(SyntheticScene, EstimatedShiftsAreGoodToAHundredthOfAPixel) {
  const FarPlaneTexture texture(7u);
  const Plane a = texturePlane(texture, 0.0, 0.0);
  // Fractions over the whole pixel in both axes, with whole-pixel parts of either sign;
  // a parabola through the correlation peak alone is up to a quarter pixel off on these.
  struct Case {
    double dx, dy;
  };
  const Case cases[] = {{0.0, 0.0},     {0.25, 0.0},     {0.5, -0.5},   {-0.75, 0.25}, {1.1, -2.6},
                        {-2.35, 1.85}, {2.5, 2.5},      {-0.05, 0.95}, {0.6, -1.4},   {-3.0, 0.1}};
  // Tolerances per patch and RMS per axis over the cases. The continuous texture shifted
  // and a float bilinear resampling (the finest detail of which moves slightly less than
  // d) measured 0.004 px RMS per axis. Rounding the resampling to bytes, as a
  // warp into 8-bit planes does, rounds much of a small shift away where the texture is
  // flat: up to 0.044 px too small on one patch; the measure reads that as the motion
  // the bytes really show.
  struct Source {
    const char* name;
    int kind;  // 0 texture, 1 float resampling, 2 byte resampling
    double tolerance;
    double rms;
  };
  const Source sources[] = {{"texture", 0, 0.02, 0.008}, {"float resampling", 1, 0.02, 0.008},
                            {"byte resampling", 2, 0.05, 0.02}};
  for (const Source& source : sources) {
    double squares = 0.0;
    int count = 0;
    for (const Case& c : cases) {
      const Plane b = source.kind == 0 ? texturePlane(texture, c.dx, c.dy) : bilinearShift(a, c.dx, c.dy, source.kind == 2);
      for (const int cx : {200, 320, 440}) {
        const Shift s = estimateShift(a, b, cx, kHeight / 2, 64);
        EXPECT_NEAR(s.dx, c.dx, source.tolerance) << source.name << " " << c.dx << ", " << c.dy << " at " << cx;
        EXPECT_NEAR(s.dy, c.dy, source.tolerance) << source.name << " " << c.dx << ", " << c.dy << " at " << cx;
        squares += (s.dx - c.dx) * (s.dx - c.dx) + (s.dy - c.dy) * (s.dy - c.dy);
        count += 2;
      }
    }
    const double rms = std::sqrt(squares / count);
    std::printf("estimateShift on %s: %.4f px RMS per axis\n", source.name, rms);
    EXPECT_LT(rms, source.rms) << source.name;
  }
  // Identical patches give exactly no shift, not an offset of the peak fit.
  const Shift none = estimateShift(a, a, 320, kHeight / 2, 64);
  EXPECT_EQ(none.dx, 0.0);
  EXPECT_EQ(none.dy, 0.0);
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
