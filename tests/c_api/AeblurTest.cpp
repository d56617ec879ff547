// Motion blur reduction through the C interface, the way a camera host with its own
// auto-exposure uses it: one input per frame, one result back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "HostLog.h"
#include "stelmar.h"

namespace {

constexpr int64_t kTicksPerMs = 10000;

stelmar_time_span ms(double value) { return stelmar_time_span{static_cast<int64_t>(value * kTicksPerMs)}; }

// The host's exposure state of one frame.
struct Exposure {
  float sensorGain = 50.0f;
  float gain = 25.0f;
  double exposureMs = 10.0;
  float shortGain = 4.0f;
  double shortMs = 5.0;
  float longGain = 7.0f;
  double longMs = 40.0;
};

stelmar_aeblur_input* inputOf(const Exposure& e, uint64_t timestampTicks = 100000000) {
  stelmar_aeblur_input* input = stelmar_aeblur_input_new();
  stelmar_aeblur_input_set_timestamp(input, stelmar_date_time{timestampTicks});
  stelmar_aeblur_input_set_sensor_gain(input, e.sensorGain);
  stelmar_aeblur_input_set_gain(input, e.gain);
  stelmar_aeblur_input_set_exposure_time(input, ms(e.exposureMs));
  stelmar_aeblur_input_set_hdr_short_gain(input, e.shortGain);
  stelmar_aeblur_input_set_hdr_short_exposure_time(input, ms(e.shortMs));
  stelmar_aeblur_input_set_hdr_long_gain(input, e.longGain);
  stelmar_aeblur_input_set_hdr_long_exposure_time(input, ms(e.longMs));
  return input;
}

struct Answer {
  float sensorGain, gain, shortGain, longGain;
  int64_t exposure, shortExposure, longExposure;
};

Answer process(stelmar_aeblur_context* context, stelmar_aeblur_input* input) {
  stelmar_aeblur_result* result = stelmar_aeblur_context_process(context, input);
  Answer a{stelmar_aeblur_result_get_sensor_gain(result),
           stelmar_aeblur_result_get_gain(result),
           stelmar_aeblur_result_get_hdr_short_gain(result),
           stelmar_aeblur_result_get_hdr_long_gain(result),
           stelmar_aeblur_result_get_exposure_time(result).ticks,
           stelmar_aeblur_result_get_hdr_short_exposure_time(result).ticks,
           stelmar_aeblur_result_get_hdr_long_exposure_time(result).ticks};
  stelmar_aeblur_result_free(result);
  return a;
}

// The answer is the Exposure{} the host gave, field by field.
void expectTheDefaultExposure(const Answer& a, const std::string& where) {
  const Exposure e;
  EXPECT_EQ(a.gain, e.gain) << where;
  EXPECT_EQ(a.sensorGain, e.sensorGain) << where;
  EXPECT_EQ(a.shortGain, e.shortGain) << where;
  EXPECT_EQ(a.longGain, e.longGain) << where;
  EXPECT_EQ(a.exposure, 10 * kTicksPerMs) << where;
  EXPECT_EQ(a.shortExposure, 5 * kTicksPerMs) << where;
  EXPECT_EQ(a.longExposure, 40 * kTicksPerMs) << where;
}

stelmar_settings* settingsFor(const char* deviceName) {
  stelmar_settings* settings = stelmar_settings_new();
  if (deviceName != nullptr) stelmar_settings_set_device_name(settings, deviceName);
  return settings;
}

// A gyroscope at 100 Hz turning at a constant rate about x: the drift is the rate.
struct Gyro {
  float rate = 0.0f;
};

stelmar_angular_velocity_measurements* gyroSamples(stelmar_date_time start, stelmar_time_span length,
                                                   void* userData) {
  const auto* gyro = static_cast<const Gyro*>(userData);
  constexpr uint64_t kInterval = 10 * kTicksPerMs;
  stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
  const uint64_t end = start.ticks + static_cast<uint64_t>(length.ticks);
  for (uint64_t t = (start.ticks + kInterval - 1) / kInterval * kInterval; t <= end; t += kInterval) {
    stelmar_angular_velocity_measurements_add(
        set, stelmar_angular_velocity_measurement_new(gyro->rate, 0.0f, 0.0f, stelmar_date_time{t}));
  }
  return set;
}

TEST(AeblurC, MainMasterWithoutGyroAppliesTheStillSchedule) {
  // Tarvik 2Q: gains in units of 60. 10 ms at 25 x 60 is a light amount of 15000, which
  // the still schedule takes at 20 ms and gain 750 (12.5 units); the short exposure keeps
  // 4 x 5 ms at 20 ms, the sensor gain moves with the gain, the long pair passes.
  stelmar_aeblur_context* context = stelmar_aeblur_context_new(settingsFor("Tarvik2Q"));
  const Answer a = process(context, inputOf(Exposure{}));
  EXPECT_FLOAT_EQ(a.gain, 12.5f);
  EXPECT_EQ(a.exposure, 20 * kTicksPerMs);
  EXPECT_EQ(a.shortExposure, 20 * kTicksPerMs);
  EXPECT_FLOAT_EQ(a.shortGain, 1.0f);
  EXPECT_FLOAT_EQ(a.sensorGain, 25.0f);
  EXPECT_FLOAT_EQ(a.longGain, 7.0f);
  EXPECT_EQ(a.longExposure, 40 * kTicksPerMs);
  stelmar_aeblur_context_free(context);
}

TEST(AeblurC, CalibrationWithoutMasterDrivesTheModelFromTheShortPair) {
  // wendle_aeblur_0: gains in units of 100. The short pair, 5 ms at 4 x 100 = 2000, is
  // taken at 10 ms and gain 200; the main pair (15000 would give 20 ms) is not read.
  stelmar_aeblur_context* context = stelmar_aeblur_context_new(settingsFor("wendle_aeblur_0"));
  const Answer a = process(context, inputOf(Exposure{}));
  EXPECT_FLOAT_EQ(a.gain, 2.0f);
  EXPECT_EQ(a.exposure, 10 * kTicksPerMs);
  EXPECT_EQ(a.shortExposure, 10 * kTicksPerMs);
  EXPECT_FLOAT_EQ(a.shortGain, 2.0f);
  EXPECT_FLOAT_EQ(a.sensorGain, 50.0f * 2.0f / 25.0f);
  stelmar_aeblur_context_free(context);
}

TEST(AeblurC, ShakingGyroscopeSelectsTheMotionSchedule) {
  // At 20 ms the still exposure blurs 2 pixels from about 0.062 rad/s. The motion
  // schedule takes 15000 at 10 ms and gain 1500 (25 units).
  struct Case {
    float rate;
    float gain;
    int64_t exposure;
  };
  for (const Case& c : {Case{0.0f, 12.5f, 20 * kTicksPerMs}, Case{0.03f, 12.5f, 20 * kTicksPerMs},
                        Case{0.5f, 25.0f, 10 * kTicksPerMs}}) {
    Gyro gyro{c.rate};
    stelmar_settings* settings = settingsFor("Tarvik2Q");
    stelmar_settings_register_motion_sensor(settings,
                                            stelmar_gyro_sensor_new(&gyroSamples, ms(10.0), &gyro));
    stelmar_aeblur_context* context = stelmar_aeblur_context_new(settings);
    const Answer a = process(context, inputOf(Exposure{}));
    EXPECT_FLOAT_EQ(a.gain, c.gain) << c.rate;
    EXPECT_EQ(a.exposure, c.exposure) << c.rate;
    EXPECT_EQ(a.shortExposure, c.exposure) << c.rate;
    if (c.rate > 0.1f) {
      // The shake is over, but the motion schedule is held for the next frames.
      gyro.rate = 0.0f;
      const Answer held = process(context, inputOf(Exposure{}, 100000000 + 33 * kTicksPerMs));
      EXPECT_EQ(held.exposure, 10 * kTicksPerMs);
    }
    stelmar_aeblur_context_free(context);
  }
}

TEST(AeblurC, WithoutScheduleTheResultRepeatsTheInput) {
  // No device name, an unknown one, and a calibration without schedule (loxley).
  for (const char* name : {static_cast<const char*>(nullptr), "no such phone", "loxley_0"}) {
    stelmar_aeblur_context* context = stelmar_aeblur_context_new(settingsFor(name));
    const Answer a = process(context, inputOf(Exposure{}));
    expectTheDefaultExposure(a, name == nullptr ? "no name" : name);
    stelmar_aeblur_context_free(context);
  }
}

TEST(AeblurC, ZeroGainOrExposureKeepsTheInputWhereTheRatioIsUndefined) {
  // A gain of 0 leaves the sensor gain nothing to scale by: it keeps the host's value.
  // An exposure of 0 ticks is the smallest light amount, the schedule's first point
  // (one tick at the lowest gain); nothing divides by it.
  stelmar_aeblur_context* context = stelmar_aeblur_context_new(settingsFor("Tarvik2Q"));
  Exposure e;
  e.gain = 0.0f;
  e.exposureMs = 0.0;
  e.shortMs = 0.0;
  const Answer a = process(context, inputOf(e));
  EXPECT_FLOAT_EQ(a.sensorGain, 50.0f);
  EXPECT_FLOAT_EQ(a.gain, 1.0f);
  EXPECT_EQ(a.exposure, 1);
  EXPECT_EQ(a.shortExposure, 1);
  EXPECT_FLOAT_EQ(a.shortGain, 0.0f);
  stelmar_aeblur_context_free(context);
}

TEST(AeblurC, SettersRefuseWhatNoCameraReportsAndKeepThePreviousValue) {
  // Without a schedule the result repeats the stored gains and times, so they can be read
  // back; the other fields have getters.
  c_api_test::HostLog log(4);
  stelmar_aeblur_context* context = stelmar_aeblur_context_new(settingsFor(nullptr));
  stelmar_aeblur_input* input = inputOf(Exposure{});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  stelmar_aeblur_input_set_gain(input, nan);
  stelmar_aeblur_input_set_sensor_gain(input, -1.0f);
  stelmar_aeblur_input_set_hdr_short_gain(input, inf);
  stelmar_aeblur_input_set_hdr_long_gain(input, nan);
  stelmar_aeblur_input_set_exposure_time(input, stelmar_time_span{-1});
  stelmar_aeblur_input_set_hdr_short_exposure_time(input, stelmar_time_span{INT64_MIN});
  stelmar_aeblur_input_set_hdr_long_exposure_time(input, stelmar_time_span{-5});
  EXPECT_TRUE(log.contains("stelmar_aeblur_input_set_gain: gain nan is not a finite value of 0 or more; "
                           "the input keeps its previous value"));
  EXPECT_TRUE(log.contains("stelmar_aeblur_input_set_exposure_time: exposure time of -1 ticks is negative"));

  stelmar_aeblur_input_set_target_fps(input, 0.0f);
  stelmar_aeblur_input_set_target_fps(input, nan);
  stelmar_aeblur_input_set_focal_length(input, 4.5f);
  stelmar_aeblur_input_set_focal_length(input, -inf);
  stelmar_aeblur_input_set_physical_size(input, stelmar_float_vector_2d{6.4f, 4.8f});
  stelmar_aeblur_input_set_physical_size(input, stelmar_float_vector_2d{nan, 1.0f});
  stelmar_aeblur_input_set_pixel_array_size(input, stelmar_int_vector_2d{4000, 3000});
  stelmar_aeblur_input_set_pixel_array_size(input, stelmar_int_vector_2d{0, 3000});
  stelmar_aeblur_input_set_pixel_array_size(input, stelmar_int_vector_2d{4000, -1});
  stelmar_aeblur_input_set_active_array_size(input, stelmar_float_box_2d{{8, 8}, {3984, 2984}});
  stelmar_aeblur_input_set_active_array_size(input, stelmar_float_box_2d{{8, 8}, {0, 2984}});
  stelmar_aeblur_input_set_active_array_size(input, stelmar_float_box_2d{{8, inf}, {10, 10}});
  stelmar_aeblur_input_set_crop_region(input, stelmar_float_box_2d{{100, 50}, {-20, 30}});
  stelmar_aeblur_input_set_crop_region(input, stelmar_float_box_2d{{nan, 0}, {1, 1}});
  EXPECT_TRUE(log.contains("stelmar_aeblur_input_set_pixel_array_size: pixel array of size 0 x 3000 is empty"));

  EXPECT_EQ(stelmar_aeblur_input_get_target_fps(input), 30.0f);
  EXPECT_EQ(stelmar_aeblur_input_get_focal_length(input), 4.5f);
  EXPECT_EQ(stelmar_aeblur_input_get_physical_size(input).x, 6.4f);
  EXPECT_EQ(stelmar_aeblur_input_get_pixel_array_size(input).x, 4000);
  EXPECT_EQ(stelmar_aeblur_input_get_pixel_array_size(input).y, 3000);
  const stelmar_float_box_2d active = stelmar_aeblur_input_get_active_array_size(input);
  EXPECT_EQ(active.size.x, 3984.0f);
  EXPECT_EQ(active.left_top.y, 8.0f);
  const stelmar_float_box_2d crop = stelmar_aeblur_input_get_crop_region(input);
  EXPECT_EQ(crop.left_top.x, 80.0f);
  EXPECT_EQ(crop.size.x, 20.0f);

  const Answer a = process(context, input);
  expectTheDefaultExposure(a, "refused values");
  stelmar_aeblur_context_free(context);
}

TEST(AeblurC, NewInputHoldsTheDefaults) {
  stelmar_aeblur_input* input = stelmar_aeblur_input_new();
  EXPECT_EQ(stelmar_aeblur_input_get_target_fps(input), 30.0f);
  EXPECT_EQ(stelmar_aeblur_input_get_focal_length(input), 0.0f);
  EXPECT_EQ(stelmar_aeblur_input_get_pixel_array_size(input).x, 0);
  EXPECT_EQ(stelmar_aeblur_input_get_crop_region(input).size.y, 0.0f);
  // The fields nothing reads are stored without comment.
  stelmar_aeblur_input_set_abd_50hz_gap(input, -3);
  stelmar_aeblur_input_set_brightness(input, 1 << 30);
  stelmar_aeblur_input_set_debug_pointer(input, stelmar_int_vector_2d{-1, 7});
  stelmar_aeblur_context* context = stelmar_aeblur_context_new(settingsFor("Tarvik2Q"));
  const Answer a = process(context, input);
  // Nothing set: the light amount 0 is the schedule's first point.
  EXPECT_EQ(a.exposure, 1);
  EXPECT_FLOAT_EQ(a.gain, 1.0f);
  EXPECT_EQ(a.sensorGain, 0.0f);
  stelmar_aeblur_context_free(context);
  stelmar_aeblur_context_free(nullptr);
  stelmar_aeblur_result_free(nullptr);
}

using AeblurCDeathTest = ::testing::Test;

TEST_F(AeblurCDeathTest, NullHandlesEndTheProcessWithAClearMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using c_api_test::printToStderr;
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_aeblur_context_new(nullptr);
      },
      "stelmar_aeblur_context_new: settings is NULL");
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_aeblur_context_process(nullptr, stelmar_aeblur_input_new());
      },
      "stelmar_aeblur_context_process: context is NULL");
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_aeblur_input_set_gain(nullptr, 1.0f);
      },
      "stelmar_aeblur_input_set_gain: input is NULL");
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        stelmar_aeblur_result_get_gain(nullptr);
      },
      "stelmar_aeblur_result_get_gain: result is NULL");
}

}  // namespace
