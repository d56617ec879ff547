// Inputs through the C interface: header defaults, setters and getters, the render target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stelmar.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = stelmar_raster_yuv_420_semiplanar_new(64, 32, 64, luma.data(), chroma.data());
    ASSERT_NE(image, nullptr);
    input = stelmar_input_from_image(image);
    ASSERT_NE(input, nullptr);
  }
  void TearDown() override {
    stelmar_input_free(input);
    stelmar_image_free(image);
  }

  std::vector<uint8_t> luma = std::vector<uint8_t>(64 * 32);
  std::vector<uint8_t> chroma = std::vector<uint8_t>(64 * 16);
  stelmar_image* image = nullptr;
  stelmar_input* input = nullptr;
};

TEST_F(InputTest, NewInputAnswersTheHeaderDefaults) {
  EXPECT_EQ(stelmar_input_get_rolling_shutter_time(input).ticks, 280000);
  EXPECT_EQ(stelmar_time_span_to_nanoseconds(stelmar_input_get_rolling_shutter_time(input)), 28000000);
  EXPECT_EQ(stelmar_input_get_exposure_time(input).ticks, 150000);
  EXPECT_FLOAT_EQ(stelmar_input_get_focal_length(input), 1500.0f);
  EXPECT_FLOAT_EQ(stelmar_input_get_zoom(input), 1.0f);
  EXPECT_TRUE(std::isinf(stelmar_input_get_object_distance(input)));
  EXPECT_GT(stelmar_input_get_object_distance(input), 0.0f);
  EXPECT_TRUE(std::isinf(stelmar_input_get_focus_distance(input)));
  EXPECT_EQ(stelmar_input_get_timestamp(input).ticks, 0u);
  EXPECT_EQ(stelmar_input_get_sensitivity(input), 0);
  EXPECT_EQ(stelmar_input_get_camera_id(input), 0);
  EXPECT_EQ(stelmar_input_get_sensor_mode_index(input), 0);
  EXPECT_EQ(stelmar_input_get_active_array_size(input).x, 0);
  EXPECT_EQ(stelmar_input_get_applied_crop_region(input).size.x, 0);
}

TEST_F(InputTest, SettersStoreTheirValuesUnchecked) {
  stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(123456789));
  stelmar_input_set_rolling_shutter_time(input, stelmar_time_span{-5});
  stelmar_input_set_exposure_time(input, stelmar_time_span_from_nanoseconds(2000000000));
  stelmar_input_set_focal_length(input, -1.0f);
  stelmar_input_set_sensitivity(input, 800);
  stelmar_input_set_zoom(input, 2.5f);
  stelmar_input_set_applied_crop_region(input, stelmar_int_box_2d{{10, 20}, {-30, 40}});
  stelmar_input_set_focus_distance(input, 0.5f);
  stelmar_input_set_camera_id(input, 2);
  stelmar_input_set_active_array_size(input, stelmar_int_vector_2d{4000, 3000});
  stelmar_input_set_sensor_mode_index(input, 7);
  stelmar_input_set_master_resolution(input, stelmar_int_vector_2d{1920, 1080});
  int marker = 0;
  stelmar_input_set_user_data(input, &marker);

  EXPECT_EQ(stelmar_input_get_timestamp(input).ticks, 1234567u);
  EXPECT_EQ(stelmar_input_get_rolling_shutter_time(input).ticks, -5);
  EXPECT_EQ(stelmar_input_get_exposure_time(input).ticks, 20000000);
  EXPECT_FLOAT_EQ(stelmar_input_get_focal_length(input), -1.0f);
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

TEST_F(InputTest, ObjectDistanceCanBeMadeUnknownAgain) {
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
  stelmar_input_set_render_target(input, second);
  stelmar_image_free(first);
  stelmar_image_free(second);
  stelmar_input_set_render_target(input, nullptr);
}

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
