#pragma once

// A synthetic clip as a camera host hands it to the library: rolling-shutter NV12 frames
// of the synthetic scene, the host's gyroscope behind a sensor callback, the host's
// rasters over its own frame memory and the per-frame input record. The end-to-end
// tests of the C interface and the benchmarks that run clips through a context share it.
//
// It uses only include/stelmar.h and the synthetic scene, so it serves the C interface
// tests (which see only the shared library) and the benchmarks alike.
//
//   ClipFormat                     size, focal length, frame rate, exposure, readout, start
//   HostGyro(samples)              a recorded gyroscope (gyroSamples of the scene)
//   HostGyro::endless(m, hz, sd)   one that answers any window of any run with the same
//                                  samples, for runs of unknown length
//   HostGyro::newSensor()          the sensor whose callback answers from it
//   renderClip(format, motion, n, gyro)   n frames, NV12 bytes, rendered on every core
//   enableGyroStabilization(settings, latency, gyro)
//   nv12Raster(bytes, format)      a raster of the library over the host's NV12 memory
//   HostGraphicBuffers             graphic buffers over NV12 memory of the host: the five
//                                  callbacks, their counts, wrap(block, identity, format)
//   clipInput(format, k, image, target)   frame k's input record with its timing
//   runClip(clip, settings, onResult)     every frame through a context into targets

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "../common/SyntheticScene.h"
#include "stelmar.h"

namespace synthetic {

struct ClipFormat {
  int width = 640;
  int height = 360;
  double focal = 500.0;  // pixels
  double fps = 30.0;
  double exposure = 0.004;  // seconds
  double readout = 0.030;   // seconds, top row to bottom row
  double start = 1.0;       // seconds, the first frame's timestamp; the gyroscope answers from 0

  double frameStart(int64_t k) const { return start + static_cast<double>(k) / fps; }
  FrameTiming timing(int64_t k) const { return {frameStart(k), exposure, readout}; }
  size_t lumaBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  size_t frameBytes() const { return lumaBytes() + static_cast<size_t>(width) * static_cast<size_t>((height + 1) / 2); }
};

// The host's gyroscope. The library calls the sensor's function on any of its threads,
// so the gyroscope only reads what it was made with.
class HostGyro {
 public:
  explicit HostGyro(std::vector<GyroSample> samples) : samples_(std::move(samples)) {}

  // Samples at k / rateHz for every k > 0: the motion's rate plus noise, uniform with the
  // given standard deviation per axis and hashed from k, so that a run as long as a
  // benchmark makes it sees the same samples in every window it asks for.
  static HostGyro endless(Motion motion, double rateHz, double noise) {
    HostGyro gyro(std::vector<GyroSample>{});
    gyro.motion_ = std::move(motion);
    gyro.rateHz_ = rateHz;
    gyro.noise_ = noise;
    return gyro;
  }

  // A sensor for stelmar_settings_register_motion_sensor; the gyroscope must outlive it.
  stelmar_motion_sensor* newSensor() const {
    return stelmar_gyro_sensor_new(&window, stelmar_time_span_from_nanoseconds(5000000), const_cast<HostGyro*>(this));
  }

  // The samples of [from, to], seconds, in time order.
  template <class F>
  void forEachIn(double from, double to, F&& f) const {
    if (rateHz_ <= 0.0) {
      for (const GyroSample& s : samples_) {
        if (s.time >= from && s.time <= to) f(s);
      }
      return;
    }
    for (auto k = static_cast<int64_t>(std::ceil(from * rateHz_)); static_cast<double>(k) / rateHz_ <= to; ++k) {
      const double t = static_cast<double>(k) / rateHz_;
      if (t <= 0.0) continue;
      const Vec3 rate = motion_.rateAt(t);
      f(GyroSample{t, {rate.x + hashedNoise(k, 0), rate.y + hashedNoise(k, 1), rate.z + hashedNoise(k, 2)}});
    }
  }

 private:
  double hashedNoise(int64_t k, uint64_t axis) const {
    uint64_t h = (static_cast<uint64_t>(k) * 3 + axis + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    // Uniform on +-sqrt(3) sd has the standard deviation sd.
    return (static_cast<double>(h >> 11) / static_cast<double>(1ull << 53) - 0.5) * 2.0 * std::sqrt(3.0) * noise_;
  }

  static stelmar_angular_velocity_measurements* window(stelmar_date_time start, stelmar_time_span length, void* data) {
    const auto* gyro = static_cast<const HostGyro*>(data);
    const double from = static_cast<double>(stelmar_date_time_to_nanoseconds(start)) * 1e-9;
    const double to = from + static_cast<double>(stelmar_time_span_to_nanoseconds(length)) * 1e-9;
    stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
    gyro->forEachIn(from, to, [set](const GyroSample& s) {
      stelmar_angular_velocity_measurements_add(
          set, stelmar_angular_velocity_measurement_new(
                   static_cast<float>(s.rate.x), static_cast<float>(s.rate.y), static_cast<float>(s.rate.z),
                   stelmar_date_time_from_nanoseconds(static_cast<uint64_t>(toNanoseconds(s.time)))));
    });
    return set;
  }

  std::vector<GyroSample> samples_;
  Motion motion_;
  double rateHz_ = 0.0;
  double noise_ = 0.0;
};

struct Clip {
  ClipFormat format;
  std::vector<std::vector<uint8_t>> frames;  // NV12: luma, then interleaved chroma
  HostGyro gyro;
};

// The frames of the scene (texture seed 5) seen through the motion, frame k exposed from
// format.frameStart(k). Rendered on every core: a 1080p frame of value noise is about a
// tenth of a second on one.
inline Clip renderClip(const ClipFormat& format, const Motion& motion, int frames, HostGyro gyro) {
  Clip clip{format, std::vector<std::vector<uint8_t>>(static_cast<size_t>(std::max(frames, 0))), std::move(gyro)};
  const Scene scene({format.width, format.height, format.focal}, motion, 5u);
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (int k = w; k < frames; k += workers) {
        Nv12Frame frame(format.width, format.height);
        scene.renderRollingShutter(format.timing(k), frame);
        std::vector<uint8_t>& out = clip.frames[static_cast<size_t>(k)];
        out.assign(frame.luma.begin(), frame.luma.end());
        out.insert(out.end(), frame.chroma.begin(), frame.chroma.end());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return clip;
}

inline Plane lumaPlaneOf(const std::vector<uint8_t>& nv12, const ClipFormat& format) {
  return planeOf(nv12.data(), format.width, format.height, format.width);
}

// Gyro stabilization on at the latency, the gyroscope registered (the settings own the
// sensor; the gyroscope must outlive them).
// How far two NV12 frames of the format lie apart inside a margin of the border: the
// luma's mean absolute difference and its 99th percentile, and the chroma's mean
// (margin in luma pixels).
struct FrameDifference {
  double mean = 0.0;
  double p99 = 0.0;
  double chromaMean = 0.0;
};

inline FrameDifference frameDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                       const ClipFormat& format, int margin) {
  const int width = format.width;
  const int height = format.height;
  std::vector<int> errors;
  double sum = 0.0;
  for (int y = margin; y < height - margin; ++y) {
    for (int x = margin; x < width - margin; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const int e = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
      errors.push_back(e);
      sum += e;
    }
  }
  std::sort(errors.begin(), errors.end());
  FrameDifference d;
  d.mean = sum / static_cast<double>(errors.size());
  d.p99 = static_cast<double>(errors[errors.size() * 99 / 100]);
  const size_t offset = format.lumaBytes();
  double chroma = 0.0;
  int64_t count = 0;
  for (int y = margin / 2; y < (height - margin) / 2; ++y) {
    for (int x = margin; x < width - margin; ++x) {
      const size_t i = offset + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      chroma += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
      ++count;
    }
  }
  d.chromaMean = chroma / static_cast<double>(count);
  return d;
}

inline void enableGyroStabilization(stelmar_settings* settings, int latency, const HostGyro& gyro) {
  stelmar_settings_set_stabilizer_mode(settings, 1);
  stelmar_settings_set_stabilizer_latency(settings, latency);
  stelmar_settings_register_motion_sensor(settings, gyro.newSensor());
}

// A raster over NV12 memory of the host: the library reads or writes the bytes, never
// frees or moves them.
inline stelmar_image* nv12Raster(std::vector<uint8_t>& bytes, const ClipFormat& format) {
  return stelmar_raster_yuv_420_semiplanar_new(format.width, format.height, format.width, bytes.data(),
                                               bytes.data() + format.lumaBytes());
}

// A host's graphic buffers whose handles are blocks of NV12 memory it owns: locking
// maps a handle to itself, and the library frees buffer records, never the blocks. The
// library calls back on any thread, hence the atomic counts.
struct HostGraphicBuffers {
  static constexpr int32_t kNv12Format = 17;
  static inline std::atomic<int> locks{0};
  static inline std::atomic<int> unlocks{0};
  static inline std::atomic<int> frees{0};

  static void allocate(int32_t, int32_t, int32_t, int32_t, void**, void**, int32_t*, void*) {}
  static void allocateFrom(int32_t, int32_t, int32_t, int32_t, int32_t, intptr_t, intptr_t, void**, void**, void*) {}
  static void release(void*, intptr_t, void*) { ++frees; }
  static void lock(void* handle, int32_t, void** out, void*) {
    ++locks;
    *out = handle;
  }
  static void unlock(void*, void*) { ++unlocks; }
  static void install() { stelmar_graphic_buffer_register_callbacks(&allocate, &allocateFrom, &release, &lock, &unlock); }

  // An NV12 image over the block, a buffer whose identity (and release value) is the
  // given one, so that a context that sees the identity again knows the buffer.
  static stelmar_image* wrap(std::vector<uint8_t>& block, intptr_t identity, const ClipFormat& format) {
    stelmar_graphic_buffer* buffer =
        stelmar_graphic_buffer_new_v2(block.data(), block.data(), identity, format.width, format.height, format.width,
                                      kNv12Format, identity, identity);
    return stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, format.width, format.height, format.width,
                                                         static_cast<int32_t>(format.lumaBytes()));
  }
};

// Frame k's input record: the image, its timestamp, exposure, readout and focal length,
// and the render target.
inline stelmar_input* clipInput(const ClipFormat& format, int64_t k, stelmar_image* image, stelmar_image* target) {
  stelmar_input* input = stelmar_input_from_image(image);
  stelmar_input_set_timestamp(input,
                              stelmar_date_time_from_nanoseconds(static_cast<uint64_t>(toNanoseconds(format.frameStart(k)))));
  stelmar_input_set_exposure_time(input, stelmar_time_span_from_nanoseconds(toNanoseconds(format.exposure)));
  stelmar_input_set_rolling_shutter_time(input, stelmar_time_span_from_nanoseconds(toNanoseconds(format.readout)));
  stelmar_input_set_focal_length(input, static_cast<float>(format.focal));
  stelmar_input_set_render_target(input, target);
  return input;
}

// Every frame of the clip through a new context of the settings (which it takes over),
// each frame from a copy in memory of the host into a render target of its own (NV12,
// every byte 255 beforehand); onResult(k, result, target bytes) sees the result of each
// process call k whose status is OK, before it is freed. False when the context could
// not be made.
template <class OnResult>
bool runClip(const Clip& clip, stelmar_settings* settings, OnResult&& onResult) {
  stelmar_context* context = stelmar_context_new(settings);
  if (context == nullptr) return false;
  stelmar_context_start(context);
  const ClipFormat& format = clip.format;
  // The library keeps views of the targets until the frames the latency holds back are
  // drawn, so none of this memory moves before the context is freed.
  std::vector<std::vector<uint8_t>> inputs(clip.frames.size());
  std::vector<std::vector<uint8_t>> targets(clip.frames.size());
  std::vector<stelmar_image*> targetImages;
  for (size_t k = 0; k < clip.frames.size(); ++k) {
    inputs[k] = clip.frames[k];
    targets[k].assign(format.frameBytes(), 255);
    stelmar_image* image = nv12Raster(inputs[k], format);
    stelmar_image* target = nv12Raster(targets[k], format);
    targetImages.push_back(target);
    stelmar_result* result = stelmar_context_process(context, clipInput(format, static_cast<int64_t>(k), image, target));
    if (stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK) {
      onResult(k, result, static_cast<const std::vector<uint8_t>&>(targets[k]));
    }
    stelmar_result_free(result);
    stelmar_image_free(image);
  }
  stelmar_context_free(context);
  for (stelmar_image* image : targetImages) stelmar_image_free(image);
  return true;
}

}  // namespace synthetic
