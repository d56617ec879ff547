// Inputs through the C interface: header defaults, setters and getters, the render target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "HostLog.h"
#include "stelmar.h"

namespace {

// Gives each test a fresh 64 x 32 image and an input made from it, so values set in one test
// cannot leak into the next. The pixel vectors are members because the image is built on their
// addresses: they are destroyed only after TearDown has freed the input and the image.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = stelmar_raster_yuv_420_semiplanar_new(64, 32, 64, luma.data(), chroma.data());
    // A fatal failure in SetUp skips the test body, so the tests can use the image and the input
    // without checking them again.
    ASSERT_NE(image, nullptr);
    input = stelmar_input_from_image(image);
    ASSERT_NE(input, nullptr);
  }
  void TearDown() override {
    stelmar_input_free(input);
    stelmar_image_free(image);
  }

  std::vector<uint8_t> luma = std::vector<uint8_t>(64 * 32);
  // Interleaved chroma has half the rows at the full stride: 16 rows of 64 bytes for 32 luma rows.
  std::vector<uint8_t> chroma = std::vector<uint8_t>(64 * 16);
  stelmar_image* image = nullptr;
  stelmar_input* input = nullptr;
};

TEST_F(InputTest, NewInputAnswersTheHeaderDefaults) {
  EXPECT_EQ(stelmar_input_get_rolling_shutter_time(input).ticks, 280000);
  // A tick is 100 ns, so the default of 280000 ticks is 28 ms.
  EXPECT_EQ(stelmar_time_span_to_nanoseconds(stelmar_input_get_rolling_shutter_time(input)), 28000000);
  EXPECT_EQ(stelmar_input_get_exposure_time(input).ticks, 150000);
  EXPECT_FLOAT_EQ(stelmar_input_get_focal_length(input), 1500.0f);
  EXPECT_FLOAT_EQ(stelmar_input_get_zoom(input), 1.0f);
  EXPECT_TRUE(std::isinf(stelmar_input_get_object_distance(input)));
  // isinf accepts both infinities; the sign check makes this the positive one, which stands for an
  // unknown distance.
  EXPECT_GT(stelmar_input_get_object_distance(input), 0.0f);
  EXPECT_TRUE(std::isinf(stelmar_input_get_focus_distance(input)));
  EXPECT_EQ(stelmar_input_get_timestamp(input).ticks, 0u);
  EXPECT_EQ(stelmar_input_get_sensitivity(input), 0);
  EXPECT_EQ(stelmar_input_get_camera_id(input), 0);
  EXPECT_EQ(stelmar_input_get_sensor_mode_index(input), 0);
  EXPECT_EQ(stelmar_input_get_active_array_size(input).x, 0);
  EXPECT_EQ(stelmar_input_get_applied_crop_region(input).size.x, 0);
}

TEST_F(InputTest, SettersStoreTheirValues) {
  // 123456789 ns are 1234567.89 ticks. The getter is expected to answer 1234567, so the rest is
  // cut off and not rounded up.
  stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(123456789));
  stelmar_input_set_rolling_shutter_time(input, stelmar_time_span{5});
  stelmar_input_set_exposure_time(input, stelmar_time_span_from_nanoseconds(2000000000));
  stelmar_input_set_focal_length(input, 0.5f);
  stelmar_input_set_sensitivity(input, 800);
  stelmar_input_set_zoom(input, 2.5f);
  // A negative width is kept as given here, unlike in stelmar_float_box_2d_new, which turns such a
  // box around.
  stelmar_input_set_applied_crop_region(input, stelmar_int_box_2d{{10, 20}, {-30, 40}});
  stelmar_input_set_focus_distance(input, 0.5f);
  stelmar_input_set_camera_id(input, 2);
  stelmar_input_set_active_array_size(input, stelmar_int_vector_2d{4000, 3000});
  stelmar_input_set_sensor_mode_index(input, 7);
  stelmar_input_set_master_resolution(input, stelmar_int_vector_2d{1920, 1080});
  int marker = 0;
  stelmar_input_set_user_data(input, &marker);

  EXPECT_EQ(stelmar_input_get_timestamp(input).ticks, 1234567u);
  EXPECT_EQ(stelmar_input_get_rolling_shutter_time(input).ticks, 5);
  EXPECT_EQ(stelmar_input_get_exposure_time(input).ticks, 20000000);
  EXPECT_FLOAT_EQ(stelmar_input_get_focal_length(input), 0.5f);
  EXPECT_EQ(stelmar_input_get_sensitivity(input), 800);
  EXPECT_FLOAT_EQ(stelmar_input_get_zoom(input), 2.5f);
  const stelmar_int_box_2d crop = stelmar_input_get_applied_crop_region(input);
  EXPECT_EQ(crop.left_top.x, 10);
  EXPECT_EQ(crop.left_top.y, 20);
  EXPECT_EQ(crop.size.x, -30);
  EXPECT_EQ(crop.size.y, 40);
  EXPECT_FLOAT_EQ(stelmar_input_get_focus_distance(input), 0.5f);
  EXPECT_EQ(stelmar_input_get_camera_id(input), 2);
  EXPECT_EQ(stelmar_input_get_active_array_size(input).y, 3000);
  EXPECT_EQ(stelmar_input_get_sensor_mode_index(input), 7);
}

// Capture values no frame can be processed with are refused, each with one level-4 line
// naming the setter, and the value set before stays; the edge values that mean
// something are taken: a distance of 0 or +infinity (unknown), a time of 0.
TEST_F(InputTest, UnusableCaptureValuesAreRefusedAndThePreviousOneKept) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  // One row per setter, so that all four go through the same steps. The previous value differs
  // from the header default in each row, which tells keeping the old value apart from falling back
  // to the default.
  struct FloatField {
    std::string setter;
    void (*set)(stelmar_input*, float);
    float (*get)(stelmar_input*);
    float previous;
    std::string kept;  // the previous value as the message prints it
    std::vector<float> refused;
    std::vector<float> taken;
  };
  // Zero and +infinity split the table: focal length and zoom refuse both, while the two distances
  // take both and refuse only NaN and anything negative.
  const FloatField floats[] = {
      {"stelmar_input_set_focal_length", stelmar_input_set_focal_length, stelmar_input_get_focal_length,
       800.0f, "800", {nan, inf, -inf, 0.0f, -0.0f, -1.0f}, {1e-3f, 1e6f}},
      {"stelmar_input_set_zoom", stelmar_input_set_zoom, stelmar_input_get_zoom,
       2.0f, "2", {nan, inf, -inf, 0.0f, -0.5f}, {0.25f, 8.0f}},
      {"stelmar_input_set_object_distance", stelmar_input_set_object_distance, stelmar_input_get_object_distance,
       1.5f, "1.5", {nan, -inf, -1.0f}, {0.0f, inf, 0.01f}},
      {"stelmar_input_set_focus_distance", stelmar_input_set_focus_distance, stelmar_input_get_focus_distance,
       0.5f, "0.5", {nan, -inf, -0.001f}, {0.0f, inf, 3.0f}},
  };
  for (const FloatField& field : floats) {
    SCOPED_TRACE(field.setter);
    field.set(input, field.previous);
    for (const float value : field.refused) {
      // A new log for each value starts empty, so the count below belongs to this one call. It
      // must go out of scope before the next one is made, as only one log can be active.
      c_api_test::HostLog log(4);
      field.set(input, value);
      // Exact comparison works because the previous value is never NaN; a stored NaN would compare
      // unequal and fail here.
      EXPECT_EQ(field.get(input), field.previous) << value;
      ASSERT_EQ(log.lines().size(), 1u) << value;
      const std::string line = log.lines()[0];
      // rfind with position 0 can match only at the start, so this is a prefix test. The middle of
      // the line, where a refused NaN or infinity may be printed, is left open.
      EXPECT_EQ(line.rfind(field.setter + ": ", 0), 0u) << line;
      EXPECT_NE(line.find("; keeping " + field.kept), std::string::npos) << line;
    }
    for (const float value : field.taken) {
      c_api_test::HostLog log(4);
      field.set(input, value);
      EXPECT_EQ(field.get(input), value);
      EXPECT_TRUE(log.lines().empty()) << value;
    }
  }

  struct TimeField {
    std::string setter;
    std::string name;
    void (*set)(stelmar_input*, stelmar_time_span);
    stelmar_time_span (*get)(stelmar_input*);
  };
  const TimeField times[] = {
      {"stelmar_input_set_rolling_shutter_time", "rolling-shutter time", stelmar_input_set_rolling_shutter_time,
       stelmar_input_get_rolling_shutter_time},
      {"stelmar_input_set_exposure_time", "exposure time", stelmar_input_set_exposure_time,
       stelmar_input_get_exposure_time},
  };
  for (const TimeField& field : times) {
    SCOPED_TRACE(field.setter);
    // 330000 is neither of the two defaults, 280000 and 150000, so a reset to the default would
    // not pass for the kept value.
    field.set(input, stelmar_time_span{330000});
    // The smallest 64-bit value has no positive counterpart, so a check or message that negated it
    // would overflow.
    for (const int64_t ticks : {int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
      c_api_test::HostLog log(4);
      field.set(input, stelmar_time_span{ticks});
      EXPECT_EQ(field.get(input).ticks, 330000) << ticks;
      ASSERT_EQ(log.lines().size(), 1u) << ticks;
      EXPECT_EQ(log.lines()[0], field.setter + ": " + field.name + " of " + std::to_string(ticks) +
                                    " ticks is negative; keeping 330000 ticks");
    }
    c_api_test::HostLog log(4);
    field.set(input, stelmar_time_span{0});
    EXPECT_EQ(field.get(input).ticks, 0);
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST_F(InputTest, ObjectDistanceCanBeMadeUnknownAgain) {
  // A finite distance comes first; without it the infinite default would satisfy the checks below
  // even if the second call did nothing.
  stelmar_input_set_object_distance(input, 1.25f);
  EXPECT_FLOAT_EQ(stelmar_input_get_object_distance(input), 1.25f);
  stelmar_input_set_object_distance_unknown(input);
  EXPECT_TRUE(std::isinf(stelmar_input_get_object_distance(input)));
  EXPECT_GT(stelmar_input_get_object_distance(input), 0.0f);
}

// The input holds its own counts: the host may free its images in any order.
TEST_F(InputTest, RenderTargetsAreRetainedByTheInput) {
  std::vector<uint8_t> luma2(64 * 32), chroma2(64 * 16);
  stelmar_image* first = stelmar_raster_yuv_420_semiplanar_new(64, 32, 64, luma2.data(), chroma2.data());
  stelmar_image* second = stelmar_raster_yuv_420_semiplanar_new(64, 32, 64, luma2.data(), chroma2.data());
  stelmar_input_set_render_target(input, first);
  // Replacing the target gives up the input's hold on the first image while the host's own count
  // still keeps it alive.
  stelmar_input_set_render_target(input, second);
  stelmar_image_free(first);
  stelmar_image_free(second);
  // Clears the target while luma2 and chroma2 still exist: they end with the test body, and
  // TearDown frees the input only after that.
  stelmar_input_set_render_target(input, nullptr);
}

// A frame whose setters were given unusable values is processed with the values kept:
// the same crop region and the same picture as a frame that never got them. Before, a
// NaN focal length gave the crop region (32, 24, 0, 0) and an output of luma 16 only.
void expectRefusedValuesKeepThePicture(int32_t renderMode) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 48;
  // 64 x 48 luma bytes and half as many for chroma make 4608 bytes. Chroma stays at the neutral
  // 128.
  std::vector<uint8_t> frame(kWidth * kHeight * 3 / 2, 128);
  // Luma runs from 16 to 215, so no input pixel has the 255 that the targets are filled with.
  for (int i = 0; i < kWidth * kHeight; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(16 + (i * 7) % 200);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, frame.data(),
                                                               frame.data() + kWidth * kHeight);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, renderMode);
  stelmar_context* context = stelmar_context_new(settings);
  ASSERT_NE(context, nullptr);
  stelmar_context_start(context);
  struct Output {
    stelmar_int_box_2d crop;
    std::vector<uint8_t> target;
  };
  // Renders the same frame into a target of its own, with or without the unusable values. The
  // checks inside are EXPECT and not ASSERT because a fatal assertion needs a function that
  // returns void.
  const auto render = [&](bool unusable) {
    Output out{{}, std::vector<uint8_t>(frame.size(), 255)};
    stelmar_image* target = stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, out.target.data(),
                                                                  out.target.data() + kWidth * kHeight);
    stelmar_input* input = stelmar_input_from_image(image);
    stelmar_input_set_render_target(input, target);
    if (unusable) {
      // Takes the level-4 refusal lines out of the test output; the old level is back before the
      // frame is processed.
      c_api_test::HostLog quiet(6);
      stelmar_input_set_focal_length(input, std::numeric_limits<float>::quiet_NaN());
      stelmar_input_set_zoom(input, std::numeric_limits<float>::infinity());
    }
    stelmar_result* result = stelmar_context_process(context, input);
    EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK);
    out.crop = stelmar_result_get_crop_region(result);
    stelmar_result_free(result);
    // The target image points into out.target, so it is freed before the vector is handed to the
    // caller.
    stelmar_image_free(target);
    return out;
  };
  // Both frames go through one context, so the second can match only if the first leaves nothing
  // behind that changes the picture.
  const Output usual = render(false);
  const Output refused = render(true);
  EXPECT_EQ(refused.crop.left_top.x, usual.crop.left_top.x);
  EXPECT_EQ(refused.crop.left_top.y, usual.crop.left_top.y);
  EXPECT_EQ(refused.crop.size.x, usual.crop.size.x);
  EXPECT_EQ(refused.crop.size.y, usual.crop.size.y);
  // Without this, two equally empty crop regions would pass the four comparisons above.
  EXPECT_GT(usual.crop.size.x, kWidth / 2);
  // The identity draw gives the input back (at the centre, away from clamped borders).
  const size_t centre = static_cast<size_t>(kHeight / 2 * kWidth + kWidth / 2);
  // The centre is index 24 * 64 + 32 = 1568, whose luma is 16 + 10976 % 200 = 192, well away from
  // a black or an untouched target.
  EXPECT_EQ(usual.target[centre], frame[centre]);
  EXPECT_TRUE(refused.target == usual.target);
  stelmar_context_free(context);
  stelmar_image_free(image);
}

// Mode 4 renders on the CPU and so runs without EGL, which the mode 0 twin below needs.
TEST(InputRefusalTest, AFrameKeepsItsPictureAfterARefusedValue) { expectRefusedValuesKeepThePicture(4); }

// The default settings' render mode.
TEST(InputRefusalTest, AFrameKeepsItsPictureAfterARefusedValueInOpenGL) { expectRefusedValuesKeepThePicture(0); }

// The input must keep the image alive by itself, as the host's count is gone before the getter and
// the free.
TEST(InputLifetimeTest, ImageMayBeFreedBeforeTheInput) {
  std::vector<uint8_t> luma(16 * 16), chroma(16 * 8);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(16, 16, 16, luma.data(), chroma.data());
  stelmar_input* input = stelmar_input_from_image(image);
  stelmar_image_free(image);
  EXPECT_FLOAT_EQ(stelmar_input_get_zoom(input), 1.0f);
  stelmar_input_free(input);
  stelmar_input_free(nullptr);
}

}  // namespace
