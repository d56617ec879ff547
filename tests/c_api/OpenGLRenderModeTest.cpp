// Render mode 0, the default: the frames go through the GPU (EGL surfaceless on Mesa
// here) and come back into the host's rasters as in the CPU render mode 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "SyntheticClip.h"

namespace {

using namespace synthetic;

constexpr int kFrames = 24;
constexpr double kPi = 3.14159265358979323846;

Clip makeClip(const Motion& motion) {
  const ClipFormat format;
  return renderClip(format, motion, kFrames,
                    HostGyro(gyroSamples(motion, 0.0, format.frameStart(kFrames) + 1.0, 200.0, 0.0, 3u)));
}

struct Rendered {
  std::vector<std::vector<uint8_t>> frames;  // NV12, one per OK result
  std::vector<stelmar_int_box_2d> crops;
};

// Every frame of the clip through a context of the render mode (the default settings
// when mode is negative), into render targets of the host; with a latency the gyro
// stabilizer is on.
Rendered render(const Clip& clip, int mode, int latency) {
  stelmar_settings* settings = stelmar_settings_new();
  if (mode >= 0) stelmar_settings_set_render_mode(settings, mode);
  if (latency > 0) enableGyroStabilization(settings, latency, clip.gyro);
  Rendered out;
  const bool made = runClip(clip, settings, [&](size_t, stelmar_result* result, const std::vector<uint8_t>& target) {
    out.frames.push_back(target);
    out.crops.push_back(stelmar_result_get_crop_region(result));
  });
  EXPECT_TRUE(made);
  return out;
}

// Default settings draw through the GPU with the identity correction: the mesh's
// vertices land on the texel grid, so bilinear sampling reads each texel at its centre
// up to float rounding of the interpolated coordinates. Tolerance: mean absolute
// difference under 1 level over the interior (8 px margin, where the mesh edges meet
// clamp-to-edge sampling), and the 99th percentile at most 1 (measured on llvmpipe:
// 0 everywhere).
TEST(OpenGLRenderMode, DefaultSettingsStartAndReturnTheInputPicture) {
  const Clip clip = makeClip(Motion{{0, 0, 0}});
  const Rendered out = render(clip, -1, 0);
  ASSERT_EQ(out.frames.size(), static_cast<size_t>(kFrames));
  for (size_t k = 0; k < out.frames.size(); ++k) {
    const std::vector<uint8_t>& input = clip.frames[k];
    const FrameDifference d = frameDifference(out.frames[k], input, clip.format, 8);
    EXPECT_LT(d.mean, 1.0) << k;
    EXPECT_LE(d.p99, 1.0) << k;
    EXPECT_LT(d.chromaMean, 1.0) << k;
  }
}

// The same frames and gyroscope through render modes 0 and 4 with the gyro stabilizer:
// a roll of 2 degrees a second and a pan of 1 degree a second at f = 500 (1920 x 1080
// at f = 1500 scaled by a third), so every frame's correction rotates about the optical
// axis and pans, with rolling-shutter rows. The two modes evaluate the same camera
// model on different grids (an 11 x 21 mesh drawn with perspective-correct bilinear
// sampling against 8 x 32 patches of 16.16 fixed-point interpolation): positions
// differ by a small fraction of a pixel, and each mode rounds its bilinear sum its own
// way, which on the scene's smooth texture gives a mean under 0.5 levels and a 99th
// percentile of at most 2, over the interior (24 px margin: the crop's border, where
// each mode clamps differently). Measured on llvmpipe: mean 0.16 to 0.19, 99th
// percentile 1. The scene's chroma is flat, so chroma only has to agree. The crop
// regions are computed before drawing and are identical.
TEST(OpenGLRenderMode, GyroStabilizedOutputMatchesTheCpuRenderMode) {
  const Clip clip = makeClip(Motion{{0.0, 1.0 * kPi / 180.0, 2.0 * kPi / 180.0}});
  const Rendered gpu = render(clip, 0, 4);
  const Rendered cpu = render(clip, 4, 4);
  ASSERT_EQ(gpu.frames.size(), cpu.frames.size());
  ASSERT_GT(gpu.frames.size(), 10u);
  double worstMean = 0.0;
  for (size_t k = 0; k < gpu.frames.size(); ++k) {
    const FrameDifference d = frameDifference(gpu.frames[k], cpu.frames[k], clip.format, 24);
    worstMean = std::max(worstMean, d.mean);
    EXPECT_LT(d.mean, 0.5) << k;
    EXPECT_LE(d.p99, 2.0) << k;
    EXPECT_LT(d.chromaMean, 0.5) << k;
    EXPECT_EQ(gpu.crops[k].left_top.x, cpu.crops[k].left_top.x) << k;
    EXPECT_EQ(gpu.crops[k].left_top.y, cpu.crops[k].left_top.y) << k;
    EXPECT_EQ(gpu.crops[k].size.x, cpu.crops[k].size.x) << k;
    EXPECT_EQ(gpu.crops[k].size.y, cpu.crops[k].size.y) << k;
  }
  RecordProperty("worstMeanLumaDifference", std::to_string(worstMean));
  // The correction must have moved the picture, or the comparison shows nothing.
  const FrameDifference moved = frameDifference(gpu.frames.back(), clip.frames[gpu.frames.size() - 1], clip.format, 24);
  EXPECT_GT(moved.mean, 2.0);
}

}  // namespace
