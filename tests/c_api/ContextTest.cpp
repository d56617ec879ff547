// The processing context through the C interface, in the CPU render mode.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ContextSupport.h"
#include "HostLog.h"
#include "stelmar.h"

namespace {

using context_c_test::HostFrame;
using context_c_test::inputOf;
using context_c_test::newCpuContext;
using context_c_test::userDataOf;

// With no delay each process call answers for its own input, so both calls check status, image and
// user data at once, with no flush before them.
TEST(ContextC, LatencyZeroAnswersStatusZeroWithTheTargetOrInputImageAndNoFence) {
  stelmar_context* context = newCpuContext();
  ASSERT_NE(context, nullptr);
  stelmar_context_start(context);
  HostFrame frame(64, 48);
  HostFrame target(64, 48);

  // Without a render target the result names the input's own image as output. The pointer still
  // belongs to the HostFrame, so freeing the result must leave the image alive for the next call.
  stelmar_result* own = stelmar_context_process(context, inputOf(frame, 1));
  EXPECT_EQ(stelmar_result_get_status(own), STELMAR_RESULT_STATUS_OK);
  EXPECT_EQ(stelmar_result_get_output_image(own), frame.image());
  EXPECT_EQ(stelmar_result_get_user_data(own), userDataOf(1));
  EXPECT_EQ(stelmar_fence_duplicate_fd(stelmar_result_get_fence(own)), -1);
  // The warp shows 0.999 of the identity frame, centred, from the left-top origin.
  const stelmar_int_box_2d crop = stelmar_result_get_crop_region(own);
  // For 64 x 48 the warp shows 63.936 x 47.952 pixels, and the size keeps the whole parts, 63 and
  // 47. The centring margins of 0.032 and 0.024 appear as 1, so the box ends at 1 + 63 = 64 and 1
  // + 47 = 48, on the frame's edge.
  EXPECT_EQ(crop.left_top.x, 1);
  EXPECT_EQ(crop.left_top.y, 1);
  EXPECT_EQ(crop.size.x, 63);
  EXPECT_EQ(crop.size.y, 47);
  stelmar_result_free(own);

  stelmar_result* targeted = stelmar_context_process(context, inputOf(frame, 2, target.image()));
  EXPECT_EQ(stelmar_result_get_status(targeted), STELMAR_RESULT_STATUS_OK);
  EXPECT_EQ(stelmar_result_get_output_image(targeted), target.image());
  EXPECT_EQ(stelmar_result_get_user_data(targeted), userDataOf(2));
  stelmar_result_free(targeted);

  stelmar_context_stop(context);
  stelmar_context_free(context);
}

// Inputs of widths doubling from call to call tell the frames apart: the crop region of
// a result lies between half and all of the width of the input whose frame filled it.
TEST(ContextC, LatencyTwoAnswersTwoPlaceholdersThenTheOutputOfTheInputTwoBefore) {
  stelmar_context* context = newCpuContext(2);
  stelmar_context_start(context);
  // The context still holds earlier inputs when a call returns, so the frames and targets of all
  // calls stay alive until it has been stopped and freed.
  std::vector<std::unique_ptr<HostFrame>> frames;
  std::vector<std::unique_ptr<HostFrame>> targets;
  for (int k = 1; k <= 5; ++k) {
    frames.push_back(std::make_unique<HostFrame>(32 << k, 32));
    targets.push_back(std::make_unique<HostFrame>(32 << k, 32));
    stelmar_result* result = stelmar_context_process(context, inputOf(*frames.back(), k, targets.back()->image()));
    EXPECT_EQ(stelmar_result_get_user_data(result), userDataOf(k));
    if (k <= 2) {
      EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_PLACEHOLDER) << "call " << k;
      EXPECT_EQ(stelmar_result_get_output_image(result), nullptr);
      EXPECT_EQ(stelmar_fence_duplicate_fd(stelmar_result_get_fence(result)), -1);
      const stelmar_int_box_2d crop = stelmar_result_get_crop_region(result);
      EXPECT_EQ(crop.left_top.x, 0);
      EXPECT_EQ(crop.left_top.y, 0);
      EXPECT_EQ(crop.size.x, 0);
      EXPECT_EQ(crop.size.y, 0);
    } else {
      EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK) << "call " << k;
      // Image and user data belong to the current call, but the picture comes from two inputs
      // earlier: call 3 fills target 3 from input 1.
      EXPECT_EQ(stelmar_result_get_output_image(result), targets.back()->image());
      const int32_t cropWidth = stelmar_result_get_crop_region(result).size.x;
      // Call 3 expects a width above 32 and up to 64, call 4 above 64 and up to 128. Neighbouring
      // ranges never overlap, so a delay that is off by one frame fails here.
      EXPECT_GT(cropWidth, (32 << (k - 2)) / 2) << "call " << k;
      EXPECT_LE(cropWidth, 32 << (k - 2)) << "call " << k;
    }
    stelmar_result_free(result);
  }
  stelmar_context_stop(context);
  stelmar_context_free(context);
}

// Entry i of both vectors describes the same delivery, because recordResult appends to them under
// one lock.
struct Seen {
  std::mutex mutex;
  std::vector<void*> userData;
  std::vector<int> statuses;
  int nonNullSecondArguments = 0;
};
// The callback reaches its recorder only through this pointer and does not check it for null. It
// must be set before the first send and cleared only once the context is gone.
Seen* gSeen = nullptr;

void recordResult(stelmar_result* result, void* unused) {
  std::lock_guard<std::mutex> lock(gSeen->mutex);
  gSeen->userData.push_back(stelmar_result_get_user_data(result));
  gSeen->statuses.push_back(stelmar_result_get_status(result));
  if (unused != nullptr) ++gSeen->nonNullSecondArguments;
}

TEST(ContextC, SendCallsTheCallbackOncePerInputInOrderWithNull) {
  Seen seen;
  gSeen = &seen;
  stelmar_context* context = newCpuContext(2);
  stelmar_context_register_callback(context, &recordResult);
  stelmar_context_start(context);
  HostFrame frame(64, 48);
  for (int k = 1; k <= 5; ++k) stelmar_context_send(context, inputOf(frame, k));
  stelmar_context_stop(context);
  // The vectors are read without the lock, which relies on the stop having delivered everything
  // before it returned.
  ASSERT_EQ(seen.userData.size(), 5u);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(seen.userData[static_cast<size_t>(k - 1)], userDataOf(k));
  // The last two left the graph's delays at the stop.
  EXPECT_EQ(seen.statuses, (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(seen.nonNullSecondArguments, 0);
  stelmar_context_free(context);
  gSeen = nullptr;
}

TEST(ContextC, SetProxyOnContextsWithoutProxyReportsAndLinksNothing) {
  stelmar_context* a = nullptr;
  stelmar_context* b = nullptr;
  std::vector<std::string> lines;
  {
    // The log covers creation as well as linking, so the contexts are made inside this scope but
    // declared outside it. They are freed after it closes, which keeps anything printed then out
    // of the comparison.
    c_api_test::HostLog log(3);
    a = newCpuContext();
    b = newCpuContext();
    stelmar_context_set_proxy(a, b);
    lines = log.lines();
  }
  // Each context's calibration stage notes first that no device name was given.
  const std::vector<std::string> expected = {
      "No calibration used", "No calibration used",
      "Context should be configured as proxy source before setting up connection!",
      "Context should be configured as proxy target before setting up connection!"};
  // Comparing the whole list also fixes the order and rejects extra lines. The missing source does
  // not keep the missing target from being reported.
  EXPECT_EQ(lines, expected);
  stelmar_context_free(a);
  stelmar_context_free(b);
}

// Each preregistration takes the host's one count over: the host never frees these
// images, and the leak check of the sanitizer build sees them freed.
TEST(ContextC, PreregistrationConsumesTheImagesCount) {
  stelmar_context* context = newCpuContext();
  // Both images wrap these same two buffers, which the test owns and which must outlive the
  // context. Chroma has half the rows of luma, 8 of 16 bytes each, as U and V share a row.
  std::vector<uint8_t> luma(16 * 16);
  std::vector<uint8_t> chroma(16 * 8);
  stelmar_context_preregister_input(context, stelmar_raster_yuv_420_semiplanar_new(16, 16, 16, luma.data(), chroma.data()));
  stelmar_context_preregister_output(context,
                                     stelmar_raster_yuv_420_semiplanar_new(16, 16, 16, luma.data(), chroma.data()));
  // The context was never started, so these calls and the free must also cope with images
  // registered on an idle context.
  stelmar_context_invalidate_buffers(context);
  stelmar_context_flush(context);
  stelmar_context_free(context);
}

using c_api_test::printToStderr;

using ContextCDeathTest = ::testing::Test;

TEST_F(ContextCDeathTest, ANullContextEndsTheProcessWithAClearMessage) {
  // The threadsafe style runs the test binary anew for the child instead of continuing from a bare
  // fork, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_context_process(nullptr, nullptr);
      },
      "stelmar_context_process: context is NULL");
}

}  // namespace
