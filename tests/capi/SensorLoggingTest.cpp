// A recording session as a host drives it: the sensor-logging context through the C
// interface, its files read back with the library's own readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempDir.h"
#include "context/SensorLoggerContext.h"
#include "graph/FrameHeader.h"
#include "pipeline/FrameHeaderLogReader.h"
#include "sensors/RecordedFileSensors.h"
#include "stelmar.h"

namespace stelmar {
namespace {

constexpr int kFrames = 30;
constexpr uint64_t kFirstFrame = 1000000000ull;
constexpr uint64_t kFrameTicks = 333333;  // 30 fps
constexpr uint64_t kSampleTicks = 50000;  // a 200 Hz gyroscope
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The recordings directory is relative, as on the device, where an app's working
// directory is "/": the host chooses the base by its working directory. The fixture
// runs each test in a new one.
class SensorLoggingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // The prefix of the one recording in the directory (its name is the start time).
  static std::string recordingPrefix() {
    std::string prefix;
    for (const auto& entry : std::filesystem::directory_iterator(SensorLoggerContext::kRecordingDirectory)) {
      const std::filesystem::path path = entry.path();
      if (path.extension() == ".header") prefix = (path.parent_path() / path.stem()).string();
    }
    return prefix;
  }

  static std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempWorkingDir dir_;
};

struct Sample {
  uint64_t ticks;
  float x, y, z;
};

// 200 Hz samples from the second frame to before the last one, so every sample falls
// into a window the frames poll (the first frame's window ends 16 ticks after it, the
// second's begins half a frame interval after the first frame).
std::vector<Sample> gyroSamples() {
  std::vector<Sample> samples;
  for (uint64_t t = kFirstFrame + kFrameTicks; t < kFirstFrame + (kFrames - 1) * kFrameTicks; t += kSampleTicks) {
    const float i = static_cast<float>(samples.size());
    samples.push_back({t, 0.01f * i, -0.02f * i, 0.5f - 0.001f * i});
  }
  return samples;
}

stelmar_angular_velocity_measurements* hostWindow(stelmar_date_time start, stelmar_time_span length, void* data) {
  const auto* samples = static_cast<const std::vector<Sample>*>(data);
  stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
  for (const Sample& s : *samples) {
    if (s.ticks >= start.ticks && s.ticks <= start.ticks + static_cast<uint64_t>(length.ticks)) {
      stelmar_angular_velocity_measurements_add(set, stelmar_angular_velocity_measurement_new(s.x, s.y, s.z, {s.ticks}));
    }
  }
  return set;
}

struct Session {
  stelmar_context* context = nullptr;
  stelmar_motion_sensor* buffered = nullptr;
};

// A CPU-mode logging context with a buffered gyroscope and a callback gyroscope (the
// one the recorded-file sensors replay), the buffered one fed the samples in batches.
Session startSession(const std::vector<Sample>& samples) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_settings_set_sensor_logger_enabled(settings, 1);
  Session session;
  session.buffered = stelmar_buffered_gyro_sensor_new({kSampleTicks});
  stelmar_settings_register_motion_sensor(settings, session.buffered);
  stelmar_settings_register_motion_sensor(
      settings, stelmar_gyro_sensor_new(&hostWindow, {kSampleTicks}, const_cast<std::vector<Sample>*>(&samples)));
  session.context = stelmar_context_new(settings);
  stelmar_context_start(session.context);
  for (size_t first = 0; first < samples.size(); first += 10) {
    stelmar_angular_velocity_measurements* batch = stelmar_angular_velocity_measurements_new_v2();
    for (size_t i = first; i < first + 10 && i < samples.size(); ++i) {
      const Sample& s = samples[i];
      stelmar_angular_velocity_measurements_add(batch, stelmar_angular_velocity_measurement_new(s.x, s.y, s.z, {s.ticks}));
    }
    stelmar_buffered_gyro_sensor_update(session.buffered, batch);
  }
  return session;
}

// One frame of the session into a render target of the input's size; answers the
// result's status.
int processFrame(stelmar_context* context, int index, std::vector<uint8_t>& targetPixels) {
  std::vector<uint8_t> pixels(kWidth * kHeight * 3 / 2, 128);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, pixels.data(),
                                                                pixels.data() + kWidth * kHeight);
  stelmar_image* target = stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, targetPixels.data(),
                                                                 targetPixels.data() + kWidth * kHeight);
  stelmar_input* input = stelmar_input_from_image(image);
  stelmar_input_set_timestamp(input, {kFirstFrame + static_cast<uint64_t>(index) * kFrameTicks});
  stelmar_input_set_rolling_shutter_time(input, {280000});
  stelmar_input_set_exposure_time(input, {150000});
  stelmar_input_set_focal_length(input, 1500.0f);
  stelmar_input_set_render_target(input, target);
  stelmar_result* result = stelmar_context_process(context, input);
  const int status = stelmar_result_get_status(result);
  EXPECT_EQ(stelmar_result_get_output_image(result), nullptr);
  stelmar_result_free(result);
  stelmar_image_free(target);
  stelmar_image_free(image);
  return status;
}

TEST_F(SensorLoggingTest, ThirtyFramesRecordTheSensorsAndHeadersThatTheReadersReplay) {
  const std::vector<Sample> samples = gyroSamples();
  Session session = startSession(samples);
  for (int i = 0; i < kFrames; ++i) {
    std::vector<uint8_t> target(kWidth * kHeight * 3 / 2, 0);
    EXPECT_EQ(processFrame(session.context, i, target), 0);
    // An exact copy of the input (mid-grey) but for the counter's glyphs at (16, 16).
    EXPECT_EQ(target[0], 128);
    int counterPixels = 0;
    for (int y = 16; y < 28; ++y) {
      for (int x = 16; x < 24; ++x) counterPixels += target[y * kWidth + x] != 128 ? 1 : 0;
    }
    EXPECT_GT(counterPixels, 0) << "frame " << i;
  }
  stelmar_context_stop(session.context);
  stelmar_context_free(session.context);

  const std::string prefix = recordingPrefix();
  ASSERT_FALSE(prefix.empty());
  const std::string name = std::filesystem::path(prefix).filename().string();
  // "Www_Mmm_dd_hhmmss_yyyy", a one-digit day padded with an underscore. Matched by hand:
  // std::regex trips g++ 12's uninitialised-use warning in the sanitizer build.
  const std::string pattern = "Aaa_Aaa_d9_999999_9999";
  bool matches = name.size() == pattern.size();
  for (size_t i = 0; matches && i < name.size(); ++i) {
    const char c = name[i];
    switch (pattern[i]) {
      case 'A': matches = c >= 'A' && c <= 'Z'; break;
      case 'a': matches = c >= 'a' && c <= 'z'; break;
      case 'd': matches = c == '_' || (c >= '1' && c <= '3'); break;
      case '9': matches = c >= '0' && c <= '9'; break;
      default: matches = c == pattern[i]; break;
    }
  }
  EXPECT_TRUE(matches) << name;

  // The frame log: one line per frame, in the form the writer gives.
  const std::vector<std::string> headerLines = linesOf(prefix + ".header");
  ASSERT_EQ(headerLines.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(headerLines[0], "1000000000 0.00 280000 1500.000000 150000 1.000000 inf inf");
  auto headers = FrameHeaderLogReader::open(prefix);
  ASSERT_NE(headers, nullptr);
  for (int i = 0; i < kFrames; ++i) {
    Ref<FrameHeader> header = headers->next();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getTimestamp().ticks(), kFirstFrame + static_cast<uint64_t>(i) * kFrameTicks);
    EXPECT_EQ(header->getRollingShutterTime().ticks(), 280000);
  }
  EXPECT_EQ(headers->next(), nullptr);

  // The callback gyroscope logged what the frames polled: "%llu %8f %8f %8f".
  const std::vector<std::string> gyroLines = linesOf(prefix + ".angularVelocityData");
  ASSERT_EQ(gyroLines.size(), samples.size());
  EXPECT_EQ(gyroLines[1], "1000383333 0.010000 -0.020000 0.499000");
  auto replay = GyroFileSensor::open(prefix, TimeSpan::fromTicks(kSampleTicks), TimeSpan::zero(), FloatVector3D{});
  ASSERT_NE(replay, nullptr);
  const auto replayed = replay->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::fromTicks(int64_t{1} << 40));
  ASSERT_EQ(replayed->count(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto& r = replayed->samples()[i];
    EXPECT_EQ(r.timestamp().ticks(), samples[i].ticks);
    // Six decimals in the file: the replay is the sample to within half a millionth.
    EXPECT_NEAR(r.x, samples[i].x, 5e-7f);
    EXPECT_NEAR(r.y, samples[i].y, 5e-7f);
    EXPECT_NEAR(r.z, samples[i].z, 5e-7f);
  }

  // The buffered gyroscope keeps its own raw file: update number, then the sample.
  const std::vector<std::string> rawLines = linesOf(prefix + ".rawAngularVelocityData");
  ASSERT_EQ(rawLines.size(), samples.size());
  EXPECT_EQ(rawLines[0], "0 1000333333 0.000000 -0.000000 0.500000");
  EXPECT_EQ(rawLines[10].substr(0, 2), "1 ");
}

TEST_F(SensorLoggingTest, SendCallsTheCallbackOncePerInputAndCountsRestartAtStart) {
  static int calls = 0;
  static int zeroStatus = 0;
  calls = zeroStatus = 0;
  const std::vector<Sample> samples;
  Session session = startSession(samples);
  stelmar_context_register_callback(session.context, [](stelmar_result* result, void*) {
    ++calls;
    zeroStatus += stelmar_result_get_status(result) == 0 && stelmar_result_get_output_image(result) == nullptr;
  });
  std::vector<uint8_t> pixels(kWidth * kHeight * 3 / 2, 128);
  for (int i = 0; i < 3; ++i) {
    stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, pixels.data(),
                                                                  pixels.data() + kWidth * kHeight);
    stelmar_input* input = stelmar_input_from_image(image);
    stelmar_input_set_timestamp(input, {kFirstFrame + static_cast<uint64_t>(i) * kFrameTicks});
    stelmar_context_send(session.context, input);
    stelmar_image_free(image);
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(zeroStatus, 3);
  stelmar_context_stop(session.context);
  stelmar_context_free(session.context);
}

// A base where the recordings directory cannot be made: reported like the files, and
// the session (and a later one) goes on.
TEST_F(SensorLoggingTest, ADirectoryThatCannotBeCreatedIsReportedAndTheContextGoesOn) {
  std::ofstream("data") << "a file where the directory should be";
  const std::vector<Sample> samples = gyroSamples();
  LogCapture log(1);
  Session session = startSession(samples);
  std::vector<uint8_t> target(kWidth * kHeight * 3 / 2, 0);
  EXPECT_EQ(processFrame(session.context, 0, target), 0);
  stelmar_context_stop(session.context);
  EXPECT_TRUE(log.contains(std::string("Couldn't create file: ") + SensorLoggerContext::kRecordingDirectory));
  EXPECT_TRUE(log.contains(".header"));
  stelmar_context_start(session.context);
  EXPECT_EQ(processFrame(session.context, 1, target), 0);
  stelmar_context_stop(session.context);
  stelmar_context_free(session.context);
}

TEST(SensorLoggerNames, RecordingNamesFollowTheTimeTextWithoutColonsAndBlanks) {
  struct Case {
    int wday, mon, mday, hour, min, sec, year;
    const char* name;
  };
  const Case cases[] = {
      {6, 11, 19, 11, 55, 0, 2026, "Sat_Dec_19_115500_2026"},
      // asctime pads a one-digit day with a blank: two underscores after the month.
      {2, 0, 5, 7, 3, 9, 2027, "Tue_Jan__5_070309_2027"},
      {0, 5, 30, 23, 59, 59, 12345, "Sun_Jun_30_235959_12345"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_wday = c.wday;
    t.tm_mon = c.mon;
    t.tm_mday = c.mday;
    t.tm_hour = c.hour;
    t.tm_min = c.min;
    t.tm_sec = c.sec;
    t.tm_year = c.year - 1900;
    EXPECT_EQ(SensorLoggerContext::recordingNameFor(t), c.name);
  }
}

}  // namespace
}  // namespace stelmar
