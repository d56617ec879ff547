// The processing context's results carry the exposure that motion blur reduction
// suggests, through the C interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stelmar.h"

namespace {

constexpr int64_t kTicksPerMs = 10000;

}  // namespace

namespace {

// The processing context suggests the exposure of the next frames itself when the
// stabilizer's motion blur reduction is on: mid-grey keeps the light amount of 10 ms at
// sensitivity 1500, which the still schedule takes at 20 ms and 750; a frame of a quarter
// of the brightness asks for more light (30 ms, the longest the still schedule holds).
TEST(AeblurC, ContextResultsCarryTheSuggestedExposure) {
  struct Case {
    uint8_t luma;
    uint8_t reduction;
    int64_t exposure;
    bool raisesSensitivity;
  };
  for (const Case& c : {Case{128, 1, 20 * kTicksPerMs, false}, Case{32, 1, 30 * kTicksPerMs, true},
                        Case{128, 0, 0, false}}) {
    stelmar_settings* settings = stelmar_settings_new();
    stelmar_settings_set_device_name(settings, "Tarvik2Q");
    stelmar_settings_set_render_mode(settings, 4);
    stelmar_settings_set_stabilizer_motion_blur_reduction(settings, c.reduction);
    stelmar_context* context = stelmar_context_new(settings);
    stelmar_context_start(context);
    std::vector<uint8_t> luma(320 * 240, c.luma);
    std::vector<uint8_t> chroma(320 * 120, 128);
    stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(320, 240, 320, luma.data(), chroma.data());
    stelmar_input* input = stelmar_input_from_image(image);
    stelmar_input_set_exposure_time(input, stelmar_time_span{10 * kTicksPerMs});
    stelmar_input_set_sensitivity(input, 1500);
    stelmar_result* result = stelmar_context_process(context, input);
    EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK);
    EXPECT_EQ(stelmar_result_get_exposure_time(result).ticks, c.exposure) << int{c.luma};
    if (c.reduction == 0) {
      EXPECT_EQ(stelmar_result_get_sensitivity(result), 0) << "no suggestion without the reduction";
    } else if (c.raisesSensitivity) {
      EXPECT_GT(stelmar_result_get_sensitivity(result), 1000) << int{c.luma};
    } else {
      EXPECT_EQ(stelmar_result_get_sensitivity(result), 750) << int{c.luma};
    }
    stelmar_result_free(result);
    stelmar_context_stop(context);
    stelmar_context_free(context);
    stelmar_image_free(image);
  }
}

}  // namespace
