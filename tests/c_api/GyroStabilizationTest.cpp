// Gyro stabilization end to end, the way a host sees it: synthetic rolling-shutter
// frames of a textured far plane and the matching gyroscope, through the C interface in
// the CPU render mode, judged by the fixture's own phase correlation of the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "SyntheticClip.h"

namespace {

using namespace synthetic;

// 1920 x 1080 at f = 1500 scaled by a third: the same angles, a ninth of the pixels
// (the clip format's defaults).
constexpr int kFrames = 72;
// Frames left out at the start while the path filters settle.
constexpr int kSettle = 12;
// The input's outer pixel ring; the texture never comes near it (28 .. 228), so an
// output pixel this dark was sampled from outside the frame.
constexpr uint8_t kOutside = 0;
constexpr uint8_t kInvalidBelow = 16;

constexpr double kFps = 30.0;
constexpr double kPi = 3.14159265358979323846;

Clip makeClip(const Motion& motion, uint32_t seed) {
  const ClipFormat format;
  Clip clip = renderClip(format, motion, kFrames,
                         HostGyro(gyroSamples(motion, 0.0, format.frameStart(kFrames) + 1.0, 200.0, 1e-3, seed)));
  const size_t w = static_cast<size_t>(format.width), h = static_cast<size_t>(format.height);
  for (std::vector<uint8_t>& luma : clip.frames) {
    for (size_t x = 0; x < w; ++x) luma[x] = luma[(h - 1) * w + x] = kOutside;
    for (size_t y = 0; y < h; ++y) luma[y * w] = luma[y * w + w - 1] = kOutside;
  }
  return clip;
}

struct Output {
  std::vector<Plane> frames;  // output k is the stabilized input k
  int invalidPixels = 0;
};

// Every input through a CPU context with gyro stabilization at the latency.
Output stabilize(const Clip& clip, int latency) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  enableGyroStabilization(settings, latency, clip.gyro);
  Output out;
  runClip(clip, settings, [&](size_t, stelmar_result*, const std::vector<uint8_t>& target) {
    for (size_t i = 0; i < clip.format.lumaBytes(); ++i) out.invalidPixels += target[i] < kInvalidBelow;
    out.frames.push_back(lumaPlaneOf(target, clip.format));
  });
  return out;
}

// Inter-frame shifts of the central region, in the pixels of the planes: the mean of
// 5 x 3 patches over its central 60 %, each good to about 0.005 px RMS on known shifts
// and 0.012 px on byte-rounded bilinear resamplings (SyntheticSceneTest).
std::vector<Shift> interFrameShifts(const std::vector<Plane>& planes) {
  std::vector<Shift> shifts;
  for (size_t k = 1; k < planes.size(); ++k) {
    Shift mean;
    const std::vector<PatchShift> patches = measurePatchMotion(planes[k - 1], planes[k], 5, 3, 64, 0.6);
    for (const PatchShift& p : patches) {
      mean.dx += p.shift.dx / static_cast<double>(patches.size());
      mean.dy += p.shift.dy / static_cast<double>(patches.size());
      mean.peak += p.shift.peak / static_cast<double>(patches.size());
    }
    shifts.push_back(mean);
  }
  return shifts;
}

std::vector<Plane> inputPlanes(const Clip& clip) {
  std::vector<Plane> planes;
  for (const std::vector<uint8_t>& f : clip.frames) planes.push_back(lumaPlaneOf(f, clip.format));
  return planes;
}

struct Motion2 {
  double meanX = 0.0;  // px per frame
  double jitter = 0.0;  // RMS px per frame within 2 .. 8 Hz, both axes
  double rms = 0.0;     // RMS px per frame, both axes
};

// From the shifts after the settling frames: the mean, the RMS and the RMS of the part
// of the inter-frame motion between 2 and 8 Hz (by a DFT of each axis).
Motion2 analyse(const std::vector<Shift>& shifts, double scale) {
  std::vector<double> x, y;
  for (size_t k = kSettle; k < shifts.size(); ++k) {
    x.push_back(shifts[k].dx * scale);
    y.push_back(shifts[k].dy * scale);
  }
  const ShiftStatistics stats = shiftStatistics(x, y, kFps);
  return {stats.meanX, stats.band, stats.rms};
}

double degrees(double d) { return d * kPi / 180.0; }

// A slow pan with hand shake of 2 to 8 Hz and 0.5 to 1 degree.
Motion panWithShake() {
  return eulerPathMotion(
      [](double t) { return 0.1 * t + degrees(0.8) * std::sin(2 * kPi * 3.0 * t) + degrees(0.3) * std::sin(2 * kPi * 7.0 * t); },
      [](double t) { return degrees(0.6) * std::sin(2 * kPi * 5.0 * t + 1.0); },
      [](double t) { return degrees(0.5) * std::sin(2 * kPi * 2.5 * t + 2.0); });
}

// Shake below the hold zones of yaw, pitch and roll (0.020, 0.0137, 0.0062 rad).
Motion stillWithSmallShake() {
  return eulerPathMotion([](double t) { return 0.010 * std::sin(2 * kPi * 3.0 * t); },
                         [](double t) { return 0.007 * std::sin(2 * kPi * 5.0 * t + 1.0); },
                         [](double t) { return 0.003 * std::sin(2 * kPi * 4.0 * t + 2.0); });
}

// A swing of 0.25 rad at 1 Hz: far past the yaw margin of the 0.8 crop (0.096 rad).
Motion fastSwing() {
  return eulerPathMotion([](double t) { return 0.25 * std::sin(2 * kPi * 1.0 * t); },
                         [](double t) { return 0.05 * std::sin(2 * kPi * 1.5 * t); }, [](double) { return 0.0; });
}

const Clip& clipOf(int which) {
  static std::map<int, Clip> clips;
  auto found = clips.find(which);
  if (found != clips.end()) return found->second;
  const Motion motion = which == 0 ? panWithShake() : which == 1 ? stillWithSmallShake() : fastSwing();
  return clips.emplace(which, makeClip(motion, 100u + static_cast<uint32_t>(which))).first->second;
}

// Output pixels in input pixels: the output shows the 0.8 crop over the whole image.
constexpr double kOutputToInput = 0.8;

TEST(GyroStabilization, PanWithHandShake) {
  const Clip& clip = clipOf(0);
  const Motion2 in = analyse(interFrameShifts(inputPlanes(clip)), 1.0);
  for (int latency : {0, 30}) {
    const Output out = stabilize(clip, latency);
    ASSERT_EQ(static_cast<int>(out.frames.size()), kFrames - latency) << latency;
    const Motion2 m = analyse(interFrameShifts(out.frames), kOutputToInput);
    const double jitterRatio = m.jitter / in.jitter;
    const double velocityRatio = m.meanX / in.meanX;
    std::printf("pan+shake latency %d: jitter %.3f of %.3f px (%.1f %%), mean velocity %.3f of %.3f px/frame (%.2f)\n",
                latency, m.jitter, in.jitter, 100.0 * jitterRatio, m.meanX, in.meanX, velocityRatio);
    EXPECT_LT(jitterRatio, latency == 0 ? 0.30 : 0.10) << latency;
    EXPECT_NEAR(velocityRatio, 1.0, 0.2) << latency;
    EXPECT_EQ(out.invalidPixels, 0) << latency;
  }
}

TEST(GyroStabilization, StillCameraHoldsStill) {
  const Clip& clip = clipOf(1);
  const Motion2 in = analyse(interFrameShifts(inputPlanes(clip)), 1.0);
  for (int latency : {0, 30}) {
    const Output out = stabilize(clip, latency);
    const Motion2 m = analyse(interFrameShifts(out.frames), 1.0);
    std::printf("still latency %d: residual %.4f px per frame (input %.3f)\n", latency, m.rms, in.rms);
    // Output pixels, the RMS of both axes over the frames after settling. The estimator
    // reads identical frames as exactly still and is good to about 0.01 px per patch
    // on byte-rounded resamplings, so a floor of 0.05 px is the library's own. Measured
    // 0.013 px at latency 0 and 0.012 px at latency 30 (the input moves 3.4 px per
    // frame); the same clip without a readout measures 0.008 px.
    EXPECT_LT(m.rms, 0.05) << latency;
  }
}

TEST(GyroStabilization, FastSwingGivesUpStrengthNotPixels) {
  const Clip& clip = clipOf(2);
  for (int latency : {0, 5, 30}) {
    const Output out = stabilize(clip, latency);
    std::printf("swing latency %d: %d invalid pixels in %zu frames\n", latency, out.invalidPixels, out.frames.size());
    EXPECT_EQ(out.invalidPixels, 0) << latency;
  }
}

// The library keeps its own copy of each input it holds back: a host that writes the
// next picture (here: a different fill per frame) into its one input buffer as soon as
// stelmar_context_process returns must get, L frames later, exactly the outputs of a
// host that keeps every input apart, byte for byte in luma and chroma.
TEST(GyroStabilization, HostReusingItsInputBufferGetsTheSameOutputs) {
  const Clip& clip = clipOf(0);
  const ClipFormat& format = clip.format;
  for (int latency : {1, 5, 30}) {
    std::vector<std::vector<uint8_t>> kept;
    stelmar_settings* settings = stelmar_settings_new();
    stelmar_settings_set_render_mode(settings, 4);
    enableGyroStabilization(settings, latency, clip.gyro);
    ASSERT_TRUE(runClip(clip, settings, [&](size_t, stelmar_result*, const std::vector<uint8_t>& target) {
      kept.push_back(target);
    }));

    settings = stelmar_settings_new();
    stelmar_settings_set_render_mode(settings, 4);
    enableGyroStabilization(settings, latency, clip.gyro);
    stelmar_context* context = stelmar_context_new(settings);
    ASSERT_NE(context, nullptr);
    stelmar_context_start(context);
    std::vector<uint8_t> input(format.frameBytes());
    stelmar_image* image = nv12Raster(input, format);
    std::vector<std::vector<uint8_t>> targets(clip.frames.size(), std::vector<uint8_t>(format.frameBytes(), 255));
    std::vector<stelmar_image*> targetImages;
    size_t compared = 0;
    for (size_t k = 0; k < clip.frames.size(); ++k) {
      std::copy(clip.frames[k].begin(), clip.frames[k].end(), input.begin());
      targetImages.push_back(nv12Raster(targets[k], format));
      stelmar_result* result =
          stelmar_context_process(context, clipInput(format, static_cast<int64_t>(k), image, targetImages.back()));
      std::fill(input.begin(), input.end(), static_cast<uint8_t>(37 * k));
      if (stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK) {
        ASSERT_LT(compared, kept.size());
        EXPECT_TRUE(targets[k] == kept[compared]) << "latency " << latency << ", output of process " << k;
        ++compared;
      }
      stelmar_result_free(result);
    }
    EXPECT_EQ(compared, kept.size()) << latency;
    EXPECT_EQ(compared, clip.frames.size() - static_cast<size_t>(latency)) << latency;
    stelmar_context_free(context);
    stelmar_image_free(image);
    for (stelmar_image* target : targetImages) stelmar_image_free(target);
  }
}

}  // namespace

