// Settings through the C interface: defaults, clamps, mappings and the overlay bits.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "HostLog.h"
#include "stelmar.h"

namespace {

// Googletest builds a new fixture for each test, so a value set in one test can't reach the next.
// TearDown also runs after a failed assertion, so the settings are freed then too.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { settings = stelmar_settings_new(); }
  void TearDown() override { stelmar_settings_free(settings); }
  stelmar_settings* settings = nullptr;
};

// The values a host gets when it sets nothing. Result synchronization and output rendering start
// switched on, the stabilizer is off with the whole frame kept (crop factor 1), and an unset
// device name reads as NULL, not as an empty string.
TEST_F(SettingsTest, FreshSettingsAnswerTheirDefaults) {
  EXPECT_EQ(stelmar_settings_get_render_mode(settings), 0);
  EXPECT_EQ(stelmar_settings_get_synchronize_result(settings), 1);
  EXPECT_EQ(stelmar_settings_get_sensor_logger_enabled(settings), 0);
  EXPECT_FLOAT_EQ(stelmar_settings_get_target_fps(settings), 30.0f);
  EXPECT_FLOAT_EQ(stelmar_settings_get_lens_distortion_correction_factor(settings), 0.0f);
  EXPECT_TRUE(stelmar_settings_get_render_output_image(settings));
  EXPECT_EQ(stelmar_settings_get_stabilizer_mode(settings), 0);
  EXPECT_EQ(stelmar_settings_get_stabilizer_latency(settings), 0);
  EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_crop_factor(settings), 1.0f);
  EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_reduction(settings), 0.0f);
  EXPECT_EQ(stelmar_settings_get_stabilizer_motion_blur_reduction(settings), 0);
  EXPECT_EQ(stelmar_settings_get_device_name(settings), nullptr);
}

// Only mode 1 survives as itself; other values tried here, negative ones included, read back as 0.
// The mode also moves the crop factor: 0.8 for mode 1, 1.0 for mode 0.
TEST_F(SettingsTest, StabilizerModeMapsOntoTheInternalModes) {
  stelmar_settings_set_stabilizer_mode(settings, 1);
  EXPECT_EQ(stelmar_settings_get_stabilizer_mode(settings), 1);
  EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_crop_factor(settings), 0.8f);
  for (int mode : {0, 2, 7, -1}) {
    // Going back to mode 1 first makes each fallback visible. For 7 the mode goes from 1 to 0 and
    // the crop factor from 0.8 to 1.0; without this step the second round would start from 0 and
    // prove nothing.
    stelmar_settings_set_stabilizer_mode(settings, 1);
    stelmar_settings_set_stabilizer_mode(settings, mode);
    EXPECT_EQ(stelmar_settings_get_stabilizer_mode(settings), 0) << mode;
    EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_crop_factor(settings), 1.0f) << mode;
  }
  // A crop factor the host chose itself outlasts the switch to mode 1: 0.9 stays and is not
  // replaced by 0.8.
  stelmar_settings_set_stabilizer_crop_factor(settings, 0.9f);
  stelmar_settings_set_stabilizer_mode(settings, 1);
  EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_crop_factor(settings), 0.9f);
}

TEST_F(SettingsTest, ClampedAndUnclampedValues) {
  // One input goes through two setters; the other columns hold what each getter must answer.
  struct Row {
    float in, reduction, lens;
  };
  // The order matters, as the settings carry over from row to row. NaN follows 0.25, so an answer
  // of 0 shows that NaN is turned into 0 and not just ignored, which would leave 0.25.
  const Row rows[] = {{1.5f, 1.0f, 1.0f}, {-0.2f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f},
                      {0.25f, 0.25f, 0.25f}, {NAN, 0.0f, 0.0f}};
  for (const Row& row : rows) {
    stelmar_settings_set_stabilizer_reduction(settings, row.in);
    stelmar_settings_set_lens_distortion_correction_factor(settings, row.in);
    EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_reduction(settings), row.reduction) << row.in;
    EXPECT_FLOAT_EQ(stelmar_settings_get_lens_distortion_correction_factor(settings), row.lens) << row.in;
  }
  // A rate that is not positive is refused and the previous one kept; a crop factor
  // above 1 is clamped to the whole frame.
  const float fps = stelmar_settings_get_target_fps(settings);
  // Refusal differs from clamping: -3 leaves the rate at its earlier 30, while -0.2 above became
  // 0.
  stelmar_settings_set_target_fps(settings, -3.0f);
  EXPECT_FLOAT_EQ(stelmar_settings_get_target_fps(settings), fps);
  stelmar_settings_set_stabilizer_crop_factor(settings, 1.7f);
  EXPECT_FLOAT_EQ(stelmar_settings_get_stabilizer_crop_factor(settings), 1.0f);
  // These store what they are given.
  stelmar_settings_set_stabilizer_motion_blur_reduction(settings, 7);
  EXPECT_EQ(stelmar_settings_get_stabilizer_motion_blur_reduction(settings), 7);
  // No range check on the render mode: 9 reads back as 9, whereas an unknown stabilizer mode falls
  // back to 0.
  stelmar_settings_set_render_mode(settings, 9);
  EXPECT_EQ(stelmar_settings_get_render_mode(settings), 9);
  stelmar_settings_set_render_output_image(settings, 0);
  EXPECT_FALSE(stelmar_settings_get_render_output_image(settings));
  stelmar_settings_set_synchronize_result(settings, 0);
  EXPECT_EQ(stelmar_settings_get_synchronize_result(settings), 0);
  stelmar_settings_set_sensor_logger_enabled(settings, 1);
  EXPECT_EQ(stelmar_settings_get_sensor_logger_enabled(settings), 1);
}

// Latencies outside 0..120 gave negative or overflowing delays and queue sizes.
TEST_F(SettingsTest, StabilizerLatencyIsClamped) {
  // Pairs of input and expected answer, on both sides of each limit: -1 becomes 0 and 121 becomes
  // 120, while 0 and 120 stay. The integer extremes catch a clamp that does arithmetic on the
  // value before comparing it.
  const int rows[][2] = {{-1, 0}, {INT_MIN, 0}, {0, 0}, {19, 19}, {20, 20}, {120, 120}, {121, 120}, {INT_MAX, 120}};
  for (const auto& row : rows) {
    stelmar_settings_set_stabilizer_latency(settings, row[0]);
    EXPECT_EQ(stelmar_settings_get_stabilizer_latency(settings), row[1]) << row[0];
  }
}

TEST_F(SettingsTest, DeviceNameIsCopiedAndNullClearsIt) {
  char name[] = "Tarvik2Q";
  stelmar_settings_set_device_name(settings, name);
  // Changes the caller's buffer after the call. Settings that kept the pointer would now answer
  // "Xarvik2Q".
  name[0] = 'X';
  EXPECT_STREQ(stelmar_settings_get_device_name(settings), "Tarvik2Q");
  stelmar_settings_set_device_name(settings, "other");
  EXPECT_STREQ(stelmar_settings_get_device_name(settings), "other");
  stelmar_settings_set_device_name(settings, nullptr);
  EXPECT_EQ(stelmar_settings_get_device_name(settings), nullptr);
  // An empty name is a name: it reads back as an empty string, distinct from the NULL of a cleared
  // one.
  stelmar_settings_set_device_name(settings, "");
  EXPECT_STREQ(stelmar_settings_get_device_name(settings), "");
}

// A plain TEST, since the fixture would create settings that this case has no use for.
TEST(SettingsLifetimeTest, FreeingNullSettingsIsHarmless) { stelmar_settings_free(nullptr); }

}  // namespace

namespace {

// A NULL handle ends the process with a message that names the function, instead of a
// wild read.
using c_api_test::printToStderr;

// The statement runs in a child process whose stderr is matched against the text. The callback is
// therefore registered inside it, and must come before the failing call for the message to be
// printed there.
TEST(SettingsDeathTest, NullSettingsIsReportedByName) {
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_settings_get_render_mode(nullptr);
      },
      "stelmar_settings_get_render_mode: settings is NULL");
}

}  // namespace
