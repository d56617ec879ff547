// stelmar-synthclip: the demo's synthetic clip, its judge and its pictures.
//
//   stelmar-synthclip make DIR [FRAMES]        DIR/frames/frame_NNNNN.png, DIR/timestamps.txt,
//                                              DIR/gyro.csv: a slow pan with hand shake
//   stelmar-synthclip measure DIR [SCALE]      the jitter of the PNG frames in DIR (px per
//                                              frame, 2 to 8 Hz), their shifts times SCALE
//   stelmar-synthclip side-by-side IN OUT DEST each input frame beside its output frame
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SyntheticScene.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;
using namespace synthetic;

namespace {

// The clip of the gyro stabilization test of the C interface: 1920 x 1080 at f = 1500
// scaled by a third, 30 frames/s, a 30 ms readout, the gyroscope at 200 Hz from 1 s
// before the first frame to 1 s after the last.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kFocal = 500.0;
constexpr double kFps = 30.0;
constexpr double kReadout = 0.030;
constexpr double kExposure = 0.004;
constexpr double kStart = 1.0;
constexpr double kGyroRate = 200.0;
constexpr double kGyroNoise = 1e-3;
// Frames left out of the measurement at the start while the stabilizer's path filters
// settle; the input is judged over the same frames.
constexpr size_t kSettle = 12;
constexpr double kPi = 3.14159265358979323846;

double degrees(double d) { return d * kPi / 180.0; }

// A slow pan with hand shake of 2.5 to 7 Hz and 0.3 to 0.8 degrees.
Motion panWithShake() {
  return eulerPathMotion(
      [](double t) {
        return 0.1 * t + degrees(0.8) * std::sin(2 * kPi * 3.0 * t) + degrees(0.3) * std::sin(2 * kPi * 7.0 * t);
      },
      [](double t) { return degrees(0.6) * std::sin(2 * kPi * 5.0 * t + 1.0); },
      [](double t) { return degrees(0.5) * std::sin(2 * kPi * 2.5 * t + 2.0); });
}

int fail(const std::string& message) {
  std::fprintf(stderr, "stelmar-synthclip: %s\n", message.c_str());
  return 1;
}

int make(const std::string& dir, int frames) {
  const fs::path root(dir);
  std::error_code error;
  fs::create_directories(root / "frames", error);
  if (error) return fail(dir + ": " + error.message());
  const Motion motion = panWithShake();
  const Scene scene({kWidth, kHeight, kFocal}, motion, 5u);
  std::FILE* times = std::fopen((root / "timestamps.txt").c_str(), "w");
  if (times == nullptr) return fail((root / "timestamps.txt").string() + ": cannot create");
  std::fprintf(times, "# frame start, seconds\n");
  for (int k = 0; k < frames; ++k) {
    const double start = kStart + k / kFps;
    Nv12Frame frame(kWidth, kHeight);
    scene.renderRollingShutter({start, kExposure, kReadout}, frame);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", k);
    const std::string path = (root / "frames" / name).string();
    if (stbi_write_png(path.c_str(), kWidth, kHeight, 1, frame.luma.data(), kWidth) == 0) {
      std::fclose(times);
      return fail(path + ": cannot write");
    }
    std::fprintf(times, "%.9f\n", start);
  }
  std::fclose(times);
  std::FILE* gyro = std::fopen((root / "gyro.csv").c_str(), "w");
  if (gyro == nullptr) return fail((root / "gyro.csv").string() + ": cannot create");
  std::fprintf(gyro, "time_s,wx_rad_s,wy_rad_s,wz_rad_s\n");
  for (const GyroSample& s : gyroSamples(motion, 0.0, kStart + frames / kFps + 1.0, kGyroRate, kGyroNoise, 100u)) {
    std::fprintf(gyro, "%.9f,%.9f,%.9f,%.9f\n", s.time, s.rate.x, s.rate.y, s.rate.z);
  }
  std::fclose(gyro);
  std::printf("%d frames of %d x %d at %.0f frames/s, focal %.0f px, readout %.0f ms, exposure %.0f ms\n", frames,
              kWidth, kHeight, kFps, kFocal, kReadout * 1e3, kExposure * 1e3);
  return 0;
}

std::vector<std::string> pngFiles(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".png") files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

bool loadGrey(const std::string& path, Grey& image) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 1);
  if (data == nullptr) return false;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h));
  stbi_image_free(data);
  return true;
}

// The jitter as the C interface's gyro stabilization test judges it: the mean shift of
// 5 x 3 patches over the central 60 % between consecutive frames, and the RMS of its
// part between 2 and 8 Hz over both axes, after the settling frames.
int measure(const std::string& dir, double scale) {
  const std::vector<std::string> files = pngFiles(dir);
  if (files.size() < kSettle + 8) return fail(dir + ": too few frames to measure (" + std::to_string(files.size()) + ")");
  std::vector<double> xs, ys;
  Plane previous;
  for (size_t k = 0; k < files.size(); ++k) {
    Grey image;
    if (!loadGrey(files[k], image)) return fail(files[k] + ": cannot read");
    Plane plane = planeOf(image.pixels.data(), image.width, image.height, image.width);
    if (k > kSettle) {
      const Shift s = meanPatchShift(previous, plane, 5, 3, 64, 0.6);
      xs.push_back(s.dx * scale);
      ys.push_back(s.dy * scale);
    }
    previous = std::move(plane);
  }
  const double x = bandRms(xs, kFps, 2.0, 8.0), y = bandRms(ys, kFps, 2.0, 8.0);
  std::printf("%.4f\n", std::sqrt(x * x + y * y));
  return 0;
}

int sideBySide(const std::string& in, const std::string& out, const std::string& dest) {
  const std::vector<std::string> inputs = pngFiles(in), outputs = pngFiles(out);
  std::error_code error;
  fs::create_directories(dest, error);
  if (error) return fail(dest + ": " + error.message());
  constexpr int kGap = 8;
  for (size_t k = 0; k < std::min(inputs.size(), outputs.size()); ++k) {
    Grey a, b;
    if (!loadGrey(inputs[k], a)) return fail(inputs[k] + ": cannot read");
    if (!loadGrey(outputs[k], b)) return fail(outputs[k] + ": cannot read");
    const int width = a.width + kGap + b.width, height = std::max(a.height, b.height);
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    for (int y = 0; y < a.height; ++y)
      std::copy_n(a.pixels.begin() + static_cast<std::ptrdiff_t>(y) * a.width, a.width,
                  canvas.begin() + static_cast<std::ptrdiff_t>(y) * width);
    for (int y = 0; y < b.height; ++y)
      std::copy_n(b.pixels.begin() + static_cast<std::ptrdiff_t>(y) * b.width, b.width,
                  canvas.begin() + static_cast<std::ptrdiff_t>(y) * width + a.width + kGap);
    const std::string path = (fs::path(dest) / fs::path(inputs[k]).filename()).string();
    if (stbi_write_png(path.c_str(), width, height, 1, canvas.data(), width) == 0) return fail(path + ": cannot write");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "make") {
    const int frames = args.size() == 3 ? std::atoi(args[2].c_str()) : 90;
    if (frames < 1 || frames > 10000) return fail("make: the frame count must be 1 to 10000");
    return make(args[1], frames);
  }
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "measure") {
    const double scale = args.size() == 3 ? std::atof(args[2].c_str()) : 1.0;
    if (!(scale > 0.0 && scale <= 10.0)) return fail("measure: the scale must be above 0 up to 10");
    return measure(args[1], scale);
  }
  if (args.size() == 4 && args[0] == "side-by-side") return sideBySide(args[1], args[2], args[3]);
  std::fprintf(stderr,
               "usage: stelmar-synthclip make DIR [FRAMES]\n"
               "       stelmar-synthclip measure DIR [SCALE]\n"
               "       stelmar-synthclip side-by-side INPUT_DIR OUTPUT_DIR DEST_DIR\n");
  return 2;
}
