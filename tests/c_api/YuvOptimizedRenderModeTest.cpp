// Render mode 3 through the C interface: a camera host hands the library its NV12
// graphic buffers (the five callbacks) and polls each result's fence descriptor before
// it reads the output buffer. On Mesa the portable layers stand in for native buffers
// and the YUV render target.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SyntheticClip.h"
#include "stelmar.h"

namespace {

using namespace synthetic;

constexpr ClipFormat kFormat{};  // 640 x 360 at 30 frames a second
constexpr int kWidth = kFormat.width;
constexpr int kHeight = kFormat.height;
constexpr int kFrames = 24;
constexpr int kPool = 3;
constexpr double kPi = 3.14159265358979323846;
using Host = HostGraphicBuffers;

Clip makeClip(const Motion& motion) {
  return renderClip(kFormat, motion, kFrames,
                    HostGyro(gyroSamples(motion, 0.0, kFormat.frameStart(kFrames) + 1.0, 200.0, 0.0, 3u)));
}

stelmar_image* wrap(std::vector<uint8_t>& block, intptr_t identity) { return Host::wrap(block, identity, kFormat); }

struct Rendered {
  std::vector<std::vector<uint8_t>> frames;  // the output buffer of each OK result
  int fences = 0;                             // OK results whose descriptor polled readable
};

enum class Target { separate, inPlace };

// The clip through a context of the render mode, the host's input and output buffers
// drawn from pools of three reused identities (so the library's cache sees each buffer
// again); with a latency the gyro stabilizer is on. In place, the input buffer is also
// the render target. The output is in the given coordinate system.
Rendered render(const Clip& clip, int mode, int latency, Target target, int outputSystem = 0) {
  Host::install();
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  stelmar_settings_set_output_coordinate_system(settings, outputSystem);
  stelmar_settings_set_synchronize_result(settings, 0);
  if (latency > 0) enableGyroStabilization(settings, latency, clip.gyro);
  stelmar_context* context = stelmar_context_new(settings);
  EXPECT_NE(context, nullptr);
  std::vector<std::vector<uint8_t>> inputs(kPool, std::vector<uint8_t>(kFormat.frameBytes()));
  std::vector<std::vector<uint8_t>> outputs(kPool, std::vector<uint8_t>(kFormat.frameBytes(), 255));
  for (int i = 0; i < kPool; ++i) {
    stelmar_context_preregister_input(context, wrap(inputs[static_cast<size_t>(i)], 10 + i));
    if (target == Target::separate) {
      stelmar_context_preregister_output(context, wrap(outputs[static_cast<size_t>(i)], 20 + i));
    }
  }
  stelmar_context_start(context);
  Rendered out;
  for (int k = 0; k < kFrames; ++k) {
    const auto slot = static_cast<size_t>(k % kPool);
    // Into the same memory: the library keeps views of the pool's buffers (preregistered
    // and cached) and reads them through the host's lock, so the host must not move them.
    const std::vector<uint8_t>& bytes = clip.frames[static_cast<size_t>(k)];
    std::copy(bytes.begin(), bytes.end(), inputs[slot].begin());
    stelmar_image* image = wrap(inputs[slot], 10 + static_cast<intptr_t>(slot));
    stelmar_image* output = target == Target::inPlace ? image : wrap(outputs[slot], 20 + static_cast<intptr_t>(slot));
    stelmar_result* result = stelmar_context_process(context, clipInput(kFormat, k, image, output));
    if (stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK) {
      const int fd = stelmar_fence_duplicate_fd(stelmar_result_get_fence(result));
      if (mode == 3) {
        EXPECT_GE(fd, 0) << k;
      }
      if (fd >= 0) {
        pollfd request{fd, POLLIN, 0};
        if (poll(&request, 1, 5000) == 1 && (request.revents & POLLIN) != 0) ++out.fences;
        close(fd);
      }
      out.frames.push_back(target == Target::inPlace ? inputs[slot] : outputs[slot]);
    }
    stelmar_result_free(result);
    stelmar_image_free(image);
    if (output != image) stelmar_image_free(output);
  }
  stelmar_context_invalidate_buffers(context);
  stelmar_context_free(context);
  return out;
}

// Over the interior inside a margin of the frame's border.
FrameDifference difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int margin) {
  return frameDifference(a, b, kFormat, margin);
}

// The gyro-stabilized clip (a roll of 2 degrees and a pan of 1 degree a second) through
// render modes 3 and 4 into the host's graphic buffers. Mode 3 draws the same 11 x 21
// mesh as mode 0 with bilinear sampling; mode 4 uses 8 x 32 patches of fixed-point
// interpolation, so positions differ by a small fraction of a pixel and each mode rounds
// its own way. Tolerance, as for mode 0 against mode 4: mean absolute luma difference
// under 0.5 levels, 99th percentile at most 2, chroma mean under 0.5, over the interior
// (24 px margin, where the modes clamp the crop border differently). Each OK result's
// fence polls readable before its buffer is read.
TEST(YuvOptimizedRenderMode, NV12GraphicBuffersEndToEndMatchTheCpuRenderMode) {
  const Clip clip = makeClip(Motion{{0.0, 1.0 * kPi / 180.0, 2.0 * kPi / 180.0}});
  const Rendered gpu = render(clip, 3, 4, Target::separate);
  const Rendered cpu = render(clip, 4, 4, Target::separate);
  ASSERT_EQ(gpu.frames.size(), cpu.frames.size());
  ASSERT_GT(gpu.frames.size(), 10u);
  EXPECT_EQ(gpu.fences, static_cast<int>(gpu.frames.size()));
  double worstMean = 0.0;
  for (size_t k = 0; k < gpu.frames.size(); ++k) {
    const FrameDifference d = difference(gpu.frames[k], cpu.frames[k], 24);
    worstMean = std::max(worstMean, d.mean);
    EXPECT_LT(d.mean, 0.5) << k;
    EXPECT_LE(d.p99, 2.0) << k;
    EXPECT_LT(d.chromaMean, 0.5) << k;
  }
  RecordProperty("worstMeanLumaDifference", std::to_string(worstMean));
  std::printf("mode 3 against mode 4: worst mean luma difference %.3f\n", worstMean);
  // The correction must have moved the picture, or the comparison shows nothing.
  const FrameDifference moved = difference(gpu.frames.back(), clip.frames[gpu.frames.size() - 1], 24);
  EXPECT_GT(moved.mean, 2.0);
  EXPECT_EQ(Host::locks.load(), Host::unlocks.load());
}

// An NV12 frame mirrored horizontally (bit 0 of the coordinate system) and vertically
// (bit 1); chroma pairs move whole.
std::vector<uint8_t> mirrored(const std::vector<uint8_t>& frame, int system) {
  std::vector<uint8_t> out(frame.size());
  const bool flipX = (system & 1) != 0;
  const bool flipY = (system & 2) != 0;
  const auto copyPlane = [&](size_t offset, int columns, int rows, int bytesPerColumn) {
    for (int y = 0; y < rows; ++y) {
      const int fromY = flipY ? rows - 1 - y : y;
      for (int x = 0; x < columns; ++x) {
        const int fromX = flipX ? columns - 1 - x : x;
        for (int b = 0; b < bytesPerColumn; ++b) {
          out[offset + (static_cast<size_t>(y) * columns + x) * bytesPerColumn + b] =
              frame[offset + (static_cast<size_t>(fromY) * columns + fromX) * bytesPerColumn + b];
        }
      }
    }
  };
  copyPlane(0, kWidth, kHeight, 1);
  copyPlane(static_cast<size_t>(kWidth) * kHeight, kWidth / 2, kHeight / 2, 2);
  return out;
}

// An output coordinate system that mirrors (horizontally, vertically, both): the stage
// renders into a two-plane image of the context and draws it mirrored into the host's
// buffer, which then holds render mode 4's unmirrored output mirrored, within the
// tolerance of the comparison above (mean luma and chroma difference under 0.5, 99th
// percentile at most 2, 24 px margin, which mirroring maps onto itself).
TEST(YuvOptimizedRenderMode, AnOutputCoordinateFlipMirrorsTheHostsBuffer) {
  const Clip clip = makeClip(Motion{{0.0, 1.0 * kPi / 180.0, 2.0 * kPi / 180.0}});
  const Rendered cpu = render(clip, 4, 4, Target::separate);
  for (const int system : {1, 2, 3}) {
    SCOPED_TRACE(system);
    const Rendered gpu = render(clip, 3, 4, Target::separate, system);
    ASSERT_EQ(gpu.frames.size(), cpu.frames.size());
    ASSERT_GT(gpu.frames.size(), 10u);
    EXPECT_EQ(gpu.fences, static_cast<int>(gpu.frames.size()));
    for (size_t k = 0; k < gpu.frames.size(); ++k) {
      const FrameDifference d = difference(gpu.frames[k], mirrored(cpu.frames[k], system), 24);
      EXPECT_LT(d.mean, 0.5) << k;
      EXPECT_LE(d.p99, 2.0) << k;
      EXPECT_LT(d.chromaMean, 0.5) << k;
    }
    // Unmirrored, the picture is far from it: the flip was drawn.
    EXPECT_GT(difference(gpu.frames.back(), cpu.frames.back(), 24).mean, 2.0);
  }
  EXPECT_EQ(Host::locks.load(), Host::unlocks.load());
}

// The host's input buffer is also its output buffer and nothing delays the frame: the
// output stage draws the input into a GPU copy first, so the identity correction gives
// the input picture back in the same buffer (same tolerance as the identity draw of
// mode 0: mean under 1 level, 99th percentile at most 1, 8 px margin).
TEST(YuvOptimizedRenderMode, InputBufferUsedAsOutputBufferRendersInPlace) {
  const Clip clip = makeClip(Motion{{0, 0, 0}});
  const Rendered out = render(clip, 3, 0, Target::inPlace);
  ASSERT_EQ(out.frames.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(out.fences, kFrames);
  for (size_t k = 0; k < out.frames.size(); ++k) {
    const FrameDifference d = difference(out.frames[k], clip.frames[k], 8);
    EXPECT_LT(d.mean, 1.0) << k;
    EXPECT_LE(d.p99, 1.0) << k;
    EXPECT_LT(d.chromaMean, 1.0) << k;
  }
}

// The clip through a context of the render mode over rasters in the host's memory, not
// graphic buffers: each frame into a raster target of its own (every byte 255
// beforehand) or, with no target, back into its input raster. With a latency the gyro
// stabilizer is on. Each OK result names the raster drawn into as its output image.
enum class RasterTarget { separate, none };

Rendered renderRasters(const Clip& clip, int mode, int latency, RasterTarget target) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  if (latency > 0) enableGyroStabilization(settings, latency, clip.gyro);
  stelmar_context* context = stelmar_context_new(settings);
  EXPECT_NE(context, nullptr);
  stelmar_context_start(context);
  // Nothing moves before the context is freed: it may hold the rasters of frames in flight.
  std::vector<std::vector<uint8_t>> inputs(clip.frames.begin(), clip.frames.end());
  std::vector<std::vector<uint8_t>> outputs(inputs.size(), std::vector<uint8_t>(kFormat.frameBytes(), 255));
  Rendered out;
  for (size_t k = 0; k < inputs.size(); ++k) {
    stelmar_image* image = nv12Raster(inputs[k], kFormat);
    stelmar_image* output = target == RasterTarget::separate ? nv12Raster(outputs[k], kFormat) : nullptr;
    stelmar_input* input = clipInput(kFormat, static_cast<int64_t>(k), image, output);
    stelmar_result* result = stelmar_context_process(context, input);
    if (stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK) {
      EXPECT_EQ(stelmar_result_get_output_image(result), output != nullptr ? output : image) << k;
      out.frames.push_back(output != nullptr ? outputs[k] : inputs[k]);
    }
    stelmar_result_free(result);
    stelmar_image_free(image);
    if (output != nullptr) stelmar_image_free(output);
  }
  stelmar_context_free(context);
  return out;
}

// Render targets in host memory get the render, read back from the GPU, with a raster
// target and with none (the input raster is drawn into): the gyro-stabilized clip gives
// render mode 4's pictures within the tolerance of the graphic-buffer comparison above
// (mean luma and chroma difference under 0.5, 99th percentile at most 2, 24 px margin),
// and not the input's, so the correction reached the host's memory.
TEST(YuvOptimizedRenderMode, RasterTargetsReceiveTheRender) {
  const Clip clip = makeClip(Motion{{0.0, 1.0 * kPi / 180.0, 2.0 * kPi / 180.0}});
  for (const RasterTarget target : {RasterTarget::separate, RasterTarget::none}) {
    SCOPED_TRACE(target == RasterTarget::separate ? "raster target" : "no target");
    const Rendered gpu = renderRasters(clip, 3, 4, target);
    const Rendered cpu = renderRasters(clip, 4, 4, target);
    ASSERT_EQ(gpu.frames.size(), cpu.frames.size());
    ASSERT_GT(gpu.frames.size(), 10u);
    for (size_t k = 0; k < gpu.frames.size(); ++k) {
      const FrameDifference d = difference(gpu.frames[k], cpu.frames[k], 24);
      EXPECT_LT(d.mean, 0.5) << k;
      EXPECT_LE(d.p99, 2.0) << k;
      EXPECT_LT(d.chromaMean, 0.5) << k;
    }
    // The last OK result is input k - 4 drawn into frame k's raster: against either
    // input picture, the stabilized one lies well apart.
    const size_t last = gpu.frames.size() - 1;
    EXPECT_GT(difference(gpu.frames.back(), clip.frames[last], 24).mean, 2.0);
    EXPECT_GT(difference(gpu.frames.back(), clip.frames[last + 4], 24).mean, 2.0);
  }
}

}  // namespace
