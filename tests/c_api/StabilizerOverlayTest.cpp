// The stabilizer overlay (flag 0x20) on the rendered output through the C interface:
// the CPU render mode and the GPU one draw the same plus sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "stelmar.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 6;
constexpr uint8_t kInputLuma = 60;

// A gyroscope at rest: every window holds zero rates at 200 Hz.
stelmar_angular_velocity_measurements* stillGyro(stelmar_date_time start, stelmar_time_span length, void*) {
  const uint64_t from = stelmar_date_time_to_nanoseconds(start);
  const uint64_t to = from + static_cast<uint64_t>(stelmar_time_span_to_nanoseconds(length));
  stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
  for (uint64_t t = (from / 5000000 + 1) * 5000000; t <= to; t += 5000000) {
    stelmar_angular_velocity_measurements_add(
        set, stelmar_angular_velocity_measurement_new(0.0f, 0.0f, 0.0f, stelmar_date_time_from_nanoseconds(t)));
  }
  return set;
}

// The luma plane of the last output of a gyro-stabilized context with the stabilizer
// overlay on, from uniform grey frames.
std::vector<uint8_t> lastOverlaidLuma(int mode) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  stelmar_settings_set_stabilizer_mode(settings, 1);
  stelmar_settings_set_stabilizer_latency(settings, 2);
  stelmar_settings_enable_overlays(settings, STELMAR_OVERLAY_STABILIZER);
  stelmar_settings_register_motion_sensor(
      settings, stelmar_gyro_sensor_new(&stillGyro, stelmar_time_span_from_nanoseconds(5000000), nullptr));
  stelmar_context* context = stelmar_context_new(settings);
  EXPECT_NE(context, nullptr);
  stelmar_context_start(context);
  const size_t lumaBytes = static_cast<size_t>(kWidth) * kHeight;
  std::vector<uint8_t> in(lumaBytes * 3 / 2, 128);
  std::fill(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(lumaBytes), kInputLuma);
  std::vector<uint8_t> last;
  for (int k = 0; k < kFrames; ++k) {
    std::vector<uint8_t> target(lumaBytes * 3 / 2, 0);
    stelmar_image* image =
        stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, in.data(), in.data() + lumaBytes);
    stelmar_image* output =
        stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, target.data(), target.data() + lumaBytes);
    stelmar_input* input = stelmar_input_from_image(image);
    stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(1000000000ull + 33333333ull * k));
    stelmar_input_set_exposure_time(input, stelmar_time_span_from_nanoseconds(4000000));
    stelmar_input_set_rolling_shutter_time(input, stelmar_time_span_from_nanoseconds(30000000));
    stelmar_input_set_focal_length(input, 1500.0f);
    stelmar_input_set_render_target(input, output);
    stelmar_result* result = stelmar_context_process(context, input);
    if (stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK) {
      last.assign(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(lumaBytes));
    }
    stelmar_result_free(result);
    stelmar_image_free(output);
    stelmar_image_free(image);
  }
  stelmar_context_free(context);
  return last;
}

bool lit(const std::vector<uint8_t>& luma, int x, int y) {
  return luma[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] > 200;
}

// The lit run along a row (or column) through the given line, as first and last index.
std::pair<int, int> litRun(const std::vector<uint8_t>& luma, int line, bool row) {
  int lo = -1;
  int hi = -1;
  const int n = row ? kWidth : kHeight;
  for (int i = 0; i < n; ++i) {
    if (lit(luma, row ? i : line, row ? line : i)) {
      if (lo < 0) lo = i;
      hi = i;
    }
  }
  return {lo, hi};
}

// With the gyroscope at rest the frame centre's path is one point, a quarter of the
// frame from the centre at (480, 270), i.e. pixel (1440, 810), with arms of 3 % of the
// width (57.6 px). The CPU draws the arms from truncated end points on row 810 and
// column 1440; GL draws the exact segments, which lie on pixel edges and may land one
// row or column before. So the GPU's arms must lie within one pixel of the CPU's and
// span the same extent within one pixel at each end.
TEST(StabilizerOverlay, PlusSignOnTheCpuAndTheGpuOutput) {
  const std::vector<uint8_t> cpu = lastOverlaidLuma(4);
  const std::vector<uint8_t> gpu = lastOverlaidLuma(0);
  ASSERT_EQ(cpu.size(), static_cast<size_t>(kWidth) * kHeight);
  ASSERT_EQ(gpu.size(), cpu.size());
  EXPECT_EQ(litRun(cpu, 810, true), std::make_pair(960 + 422, 960 + 537));
  EXPECT_EQ(litRun(cpu, 1440, false), std::make_pair(540 + 212, 540 + 327));

  // The arm is the longer run of the line and the one before it (the other holds only
  // the crossing arm's pixel).
  auto armOf = [](const std::vector<uint8_t>& luma, int line, bool row) {
    const std::pair<int, int> on = litRun(luma, line, row);
    const std::pair<int, int> before = litRun(luma, line - 1, row);
    return before.second - before.first > on.second - on.first ? before : on;
  };
  for (const bool row : {true, false}) {
    SCOPED_TRACE(row ? "horizontal arm" : "vertical arm");
    const std::pair<int, int> c = armOf(cpu, row ? 810 : 1440, row);
    const std::pair<int, int> g = armOf(gpu, row ? 810 : 1440, row);
    EXPECT_NEAR(g.first, c.first, 1);
    EXPECT_NEAR(g.second, c.second, 1);
  }
  // Nothing else is drawn: every lit pixel of either output has a lit pixel of the
  // other within one pixel.
  int unmatched = 0;
  int litCount = 0;
  auto litNear = [](const std::vector<uint8_t>& luma, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx;
        const int v = y + dy;
        if (u >= 0 && v >= 0 && u < kWidth && v < kHeight && lit(luma, u, v)) return true;
      }
    }
    return false;
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (lit(cpu, x, y)) ++litCount;
      if ((lit(cpu, x, y) && !litNear(gpu, x, y)) || (lit(gpu, x, y) && !litNear(cpu, x, y))) ++unmatched;
    }
  }
  EXPECT_GT(litCount, 200);
  EXPECT_EQ(unmatched, 0);
}

}  // namespace
