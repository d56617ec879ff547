// Result fields through the C interface, from a CPU context: placeholders, the crop
// region moved to the left-top origin, the status of flushed frames and the fence.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "HostLog.h"
#include "stelmar.h"

namespace {

// An NV12 image over memory the test owns. Rows are one byte longer than an odd width
// needs, so both planes use the same stride.
class Nv12 {
 public:
  Nv12(int32_t width, int32_t height)
      : luma_(static_cast<size_t>(width + 1) * static_cast<size_t>(height), 16),
        chroma_(static_cast<size_t>(width + 1) * static_cast<size_t>((height + 1) / 2), 128),
        image_(stelmar_raster_yuv_420_semiplanar_new(width, height, width + 1, luma_.data(), chroma_.data())) {}
  ~Nv12() { stelmar_image_free(image_); }
  Nv12(const Nv12&) = delete;
  Nv12& operator=(const Nv12&) = delete;
  stelmar_image* image() const { return image_; }

 private:
  std::vector<uint8_t> luma_;
  std::vector<uint8_t> chroma_;
  stelmar_image* image_;
};

// The stabilizer on with the given latency delays each result by that many inputs.
stelmar_context* cpuContext(int latency, uint8_t synchronize = 1) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_settings_set_synchronize_result(settings, synchronize);
  if (latency > 0) {
    stelmar_settings_set_stabilizer_mode(settings, 1);
    stelmar_settings_set_stabilizer_latency(settings, latency);
  }
  return stelmar_context_new(settings);
}

stelmar_input* inputFor(const Nv12& frame, void* userData) {
  stelmar_input* input = stelmar_input_from_image(frame.image());
  stelmar_input_set_user_data(input, userData);
  stelmar_input_set_exposure_time(input, stelmar_time_span{330000});
  stelmar_input_set_sensitivity(input, 800);
  return input;
}

TEST(ResultFields, PlaceholderAnswersEmptyValuesAndTheInputsUserData) {
  stelmar_context* context = cpuContext(1);
  ASSERT_NE(context, nullptr);
  stelmar_context_start(context);
  Nv12 frame(64, 48);
  int marker = 0;
  stelmar_result* result = stelmar_context_process(context, inputFor(frame, &marker));
  EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_PLACEHOLDER);
  EXPECT_EQ(stelmar_result_get_output_image(result), nullptr);
  EXPECT_EQ(stelmar_result_get_user_data(result), &marker);
  EXPECT_EQ(stelmar_result_get_exposure_time(result).ticks, 0);
  EXPECT_EQ(stelmar_result_get_sensitivity(result), 0);
  const stelmar_int_box_2d crop = stelmar_result_get_crop_region(result);
  EXPECT_EQ(crop.left_top.x, 0);
  EXPECT_EQ(crop.left_top.y, 0);
  EXPECT_EQ(crop.size.x, 0);
  EXPECT_EQ(crop.size.y, 0);
  stelmar_fence* fence = stelmar_result_get_fence(result);
  ASSERT_NE(fence, nullptr);
  EXPECT_EQ(stelmar_fence_duplicate_fd(fence), -1);
  stelmar_result_free(result);
  stelmar_context_stop(context);
  stelmar_context_free(context);
}

// An identity camera model at zoom 1 and crop factor 1: the warp shows 0.999 of the
// frame around its centre, truncated, and the result moves it to the left-top origin.
TEST(ResultFields, IdentityModelCropsTheCentredFrameScaledBy0999) {
  struct Row {
    int32_t width, height, left, top, cropWidth, cropHeight;
  };
  const Row rows[] = {{1920, 1080, 1, 1, 1918, 1078},
                      {1280, 720, 1, 1, 1278, 719},
                      {64, 48, 1, 1, 63, 47},
                      {65, 49, 0, 0, 64, 48}};
  // Without synchronisation a CPU result still has no native fence.
  stelmar_context* context = cpuContext(0, 0);
  stelmar_context_start(context);
  for (const Row& row : rows) {
    Nv12 frame(row.width, row.height);
    stelmar_result* result = stelmar_context_process(context, inputFor(frame, nullptr));
    EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK);
    EXPECT_EQ(stelmar_result_get_output_image(result), frame.image());
    const stelmar_int_box_2d crop = stelmar_result_get_crop_region(result);
    EXPECT_EQ(crop.left_top.x, row.left) << row.width << " x " << row.height;
    EXPECT_EQ(crop.left_top.y, row.top) << row.width << " x " << row.height;
    EXPECT_EQ(crop.size.x, row.cropWidth) << row.width << " x " << row.height;
    EXPECT_EQ(crop.size.y, row.cropHeight) << row.width << " x " << row.height;
    EXPECT_EQ(stelmar_fence_duplicate_fd(stelmar_result_get_fence(result)), -1);
    stelmar_result_free(result);
  }
  stelmar_context_stop(context);
  stelmar_context_free(context);
}

struct Delivered {
  std::mutex mutex;
  std::vector<int> statuses;
  std::vector<bool> hasImage;
  std::vector<int32_t> cropWidth;
};
Delivered* gDelivered = nullptr;

void keep(stelmar_result* result, void*) {
  std::lock_guard<std::mutex> lock(gDelivered->mutex);
  gDelivered->statuses.push_back(stelmar_result_get_status(result));
  gDelivered->hasImage.push_back(stelmar_result_get_output_image(result) != nullptr);
  gDelivered->cropWidth.push_back(stelmar_result_get_crop_region(result).size.x);
}

// Frames that leave the graph only because it is flushed give status 1, although they
// were rendered and have an output image.
TEST(ResultFields, FlushedFramesAnswerStatusOneWithAnOutputImage) {
  Delivered delivered;
  gDelivered = &delivered;
  stelmar_context* context = cpuContext(2);
  stelmar_context_register_callback(context, &keep);
  stelmar_context_start(context);
  std::vector<std::unique_ptr<Nv12>> frames;
  for (int32_t k = 1; k <= 3; ++k) {
    frames.push_back(std::make_unique<Nv12>(16 << k, 16));
    stelmar_context_send(context, inputFor(*frames.back(), nullptr));
  }
  stelmar_context_flush(context);
  stelmar_context_stop(context);
  stelmar_context_free(context);
  gDelivered = nullptr;
  EXPECT_EQ(delivered.statuses, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(delivered.hasImage, (std::vector<bool>{true, true, true}));
  // Each result is filled from its own input's frame: its crop lies between half and all
  // of that input's width, which doubles from input to input.
  ASSERT_EQ(delivered.cropWidth.size(), 3u);
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_GT(delivered.cropWidth[static_cast<size_t>(k - 1)], (16 << k) / 2) << k;
    EXPECT_LE(delivered.cropWidth[static_cast<size_t>(k - 1)], 16 << k) << k;
  }
}

TEST(ResultFields, FreeingNullIsHarmless) { stelmar_result_free(nullptr); }

using c_api_test::printToStderr;

TEST(ResultFieldsDeathTest, NullHandlesAreReportedByName) {
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_result_get_status(nullptr);
      },
      "stelmar_result_get_status: result is NULL");
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_fence_duplicate_fd(nullptr);
      },
      "stelmar_fence_duplicate_fd: fence is NULL");
}

}  // namespace
