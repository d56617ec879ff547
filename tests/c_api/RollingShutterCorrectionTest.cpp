// Rolling-shutter correction end to end, the way a host sees it: frames of a camera
// turning during the readout, the matching gyroscope pushed into a buffered sensor, the
// CPU render mode with the stabilizer on and no latency. What the output must be is the
// scene at one instant, the frame's reference row; the fixture's rotation fit measures how
// far each image is from that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "../common/SyntheticScene.h"
#include "stelmar.h"

namespace {

using namespace synthetic;

// 1920 x 1080 at f = 1500 halved: the same angles per pixel row, a quarter of the pixels.
// At half size the roll's shear still stands well above the estimator's noise with
// 128-pixel patches; at a third it does not.
constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr double kFocal = 750.0;
constexpr double kFps = 30.0;
constexpr double kReadout = 0.030;
constexpr double kExposure = 0.004;
constexpr double kRate = 0.5;   // rad/s
constexpr double kStart = 1.0;  // seconds; the gyroscope runs from kGyroFrom
constexpr double kGyroFrom = 0.5;
constexpr double kGyroRate = 200.0;
constexpr double kGyroNoise = 1e-3;  // rad/s
// Every frame is judged: the rows of a frame depend only on its own readout.
constexpr int kFrames = 3;
constexpr int kPatch = 128;
// The stabilizer's default crop: one output pixel is this many input pixels.
constexpr double kCrop = 0.8;

double frameStart(int k) { return kStart + k / kFps; }

stelmar_date_time at(double seconds) {
  return stelmar_date_time_from_nanoseconds(static_cast<uint64_t>(toNanoseconds(seconds)));
}

// One stream as the host captured it: each frame's start and readout, its luma, and the
// gyroscope of the same motion.
struct Stream {
  std::vector<double> starts;
  double readout = 0.0;
  std::vector<Nv12Frame> frames;
};

// The stream through a CPU context with the stabilizer on, no latency and the gyroscope
// in a buffered sensor; the output luma of every frame.
std::vector<Plane> process(const Stream& stream, const std::vector<GyroSample>& gyro) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_settings_set_stabilizer_mode(settings, 1);
  stelmar_settings_set_stabilizer_latency(settings, 0);
  stelmar_motion_sensor* sensor = stelmar_buffered_gyro_sensor_new(stelmar_time_span_from_nanoseconds(5000000));
  stelmar_settings_register_motion_sensor(settings, sensor);
  stelmar_context* context = stelmar_context_new(settings);
  stelmar_context_start(context);

  std::vector<Plane> outputs;
  size_t pushed = 0;
  for (size_t k = 0; k < stream.frames.size(); ++k) {
    const double start = stream.starts[k];
    // A host's sensor framework delivers samples as they come: up to a little past the
    // end of this frame's readout.
    stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
    for (; pushed < gyro.size() && gyro[pushed].time <= start + kExposure + stream.readout + 0.02; ++pushed) {
      const GyroSample& s = gyro[pushed];
      stelmar_angular_velocity_measurements_add(
          set, stelmar_angular_velocity_measurement_new(static_cast<float>(s.rate.x), static_cast<float>(s.rate.y),
                                                        static_cast<float>(s.rate.z), at(s.time)));
    }
    stelmar_buffered_gyro_sensor_update(sensor, set);

    const Nv12Frame& frame = stream.frames[k];
    std::vector<uint8_t> in(frame.luma);
    in.insert(in.end(), frame.chroma.begin(), frame.chroma.end());
    std::vector<uint8_t> out(in.size(), 0);
    stelmar_image* image =
        stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, in.data(), in.data() + kWidth * kHeight);
    stelmar_image* target =
        stelmar_raster_yuv_420_semiplanar_new(kWidth, kHeight, kWidth, out.data(), out.data() + kWidth * kHeight);
    stelmar_input* item = stelmar_input_from_image(image);
    stelmar_input_set_timestamp(item, at(start));
    stelmar_input_set_exposure_time(item, stelmar_time_span_from_nanoseconds(toNanoseconds(kExposure)));
    stelmar_input_set_rolling_shutter_time(item, stelmar_time_span_from_nanoseconds(toNanoseconds(stream.readout)));
    stelmar_input_set_focal_length(item, static_cast<float>(kFocal));
    stelmar_input_set_render_target(item, target);
    stelmar_result* result = stelmar_context_process(context, item);
    EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK) << k;
    stelmar_result_free(result);
    stelmar_image_free(image);
    stelmar_image_free(target);
    outputs.push_back(planeOf(out.data(), kWidth, kHeight, kWidth));
  }
  stelmar_context_free(context);
  return outputs;
}

// Shear of an image against a global-shutter view: the RMS of the patch motion that one
// camera rotation, zoom and shift cannot explain, in the pixels of the planes.
double shearOf(const Plane& reference, const Plane& image, double focal) {
  return fitCameraRotation(measurePatchMotion(reference, image, 6, 3, kPatch, 0.8), focal).residualRms;
}

struct Shear {
  double input = 0.0;   // input pixels RMS, mean over the frames
  double output = 0.0;  // the same, output residuals scaled to input pixels
};

// The rolling-shutter frames of a camera turning at the rate, and beside them the
// global-shutter frames at each one's reference instant (mid-exposure of the middle
// row). Both streams go through their own context with the same gyroscope: the
// global-shutter stream, stamped so that its frames' centre instants are the same, says
// readout 0, so the path the stabilizer follows is the same and the only difference left
// between the two outputs is what the rows did not undo.
Shear correct(const Vec3& rate) {
  const Motion motion{rate, kStart};
  const Scene scene({kWidth, kHeight, kFocal}, motion, 23u);
  const std::vector<GyroSample> gyro =
      gyroSamples(motion, kGyroFrom, frameStart(kFrames) + 0.2, kGyroRate, kGyroNoise, 31u);
  Stream rolling{{}, kReadout, {}};
  Stream global{{}, 0.0, {}};
  for (int k = 0; k < kFrames; ++k) {
    const FrameTiming timing{frameStart(k), kExposure, kReadout};
    rolling.starts.push_back(timing.start);
    rolling.frames.emplace_back(kWidth, kHeight);
    scene.renderRollingShutter(timing, rolling.frames.back());
    global.starts.push_back(timing.start + kReadout / 2);
    global.frames.emplace_back(kWidth, kHeight);
    scene.renderGlobal(timing.referenceTime(), global.frames.back());
  }
  const std::vector<Plane> rollingOut = process(rolling, gyro);
  const std::vector<Plane> globalOut = process(global, gyro);

  Shear shear;
  for (int k = 0; k < kFrames; ++k) {
    const auto i = static_cast<size_t>(k);
    shear.input += shearOf(planeOf(global.frames[i]), planeOf(rolling.frames[i]), kFocal);
    shear.output += kCrop * shearOf(globalOut[i], rollingOut[i], kFocal / kCrop);
  }
  shear.input /= kFrames;
  shear.output /= kFrames;
  return shear;
}

TEST(RollingShutterCorrection, GyroRowsUndoTheReadoutSkewAboutEachAxis) {
  struct Case {
    const char* axis;
    Vec3 rate;
  };
  for (const Case& c : {Case{"x (tilt)", {kRate, 0, 0}}, Case{"y (pan)", {0, kRate, 0}},
                        Case{"z (roll)", {0, 0, kRate}}}) {
    const Shear s = correct(c.rate);
    std::printf("rolling shutter about %s: shear %.3f px in, %.3f px out (%.1fx less)\n", c.axis, s.input, s.output,
                s.input / std::max(s.output, 1e-9));
    // 15 mrad across the readout leaves 2.3 px (tilt), 2.5 px (pan) and 0.7 px (roll) of
    // RMS that no global rotation explains. The corrected output keeps 0.01 to 0.04 px of
    // it (the rows in 32 bands, bilinear resampling at other phases), and the estimator
    // resolves about 0.01 px, so a fifth of the roll's input (0.14 px) is a clear bound.
    EXPECT_GT(s.input, 0.5) << c.axis;
    EXPECT_LT(s.output * 5.0, s.input) << c.axis;
  }
}

}  // namespace
