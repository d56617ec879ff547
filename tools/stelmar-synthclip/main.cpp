// stelmar-synthclip: the demo's synthetic clip, its judge and its pictures.
//
//   stelmar-synthclip make DIR [FRAMES]        DIR/frames/frame_NNNNN.png, DIR/timestamps.txt,
//                                              DIR/gyro.csv: a slow pan with hand shake
//   stelmar-synthclip measure DIR [SCALE]      the jitter of the PNG frames in DIR (px per
//                                              frame, 2 to 8 Hz), their shifts times SCALE
//   stelmar-synthclip side-by-side IN OUT DEST [ANIMATION.png]
//                                              each input frame beside its output frame,
//                                              labelled, and all of them as one animated PNG
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnimatedPng.h"
#include "BitmapFont.h"
#include "DemoPicture.h"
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

// The scene's far plane seen by the rolling-shutter camera, each row at its own
// instant, as the fixture's Scene renders it; the value noise as a grey under the
// demo's picture.
void renderFrame(const Motion& motion, const FarPlaneTexture& noise, const DemoPicture& picture,
                 const FrameTiming& timing, std::vector<uint8_t>& rgb) {
  rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int row = 0; row < kHeight; ++row) {
    const Mat3 r = motion.orientation(timing.rowTime(row, kHeight));
    const double y = row + 0.5 - kHeight / 2.0;
    uint8_t* out = rgb.data() + static_cast<size_t>(row) * kWidth * 3;
    for (int col = 0; col < kWidth; ++col) {
      const double x = col + 0.5 - kWidth / 2.0;
      const Vec3 d = r * Vec3{x / kFocal, y / kFocal, 1.0};
      const double X = kFocal * d.x / d.z, Y = kFocal * d.y / d.z;
      // Half the noise's contrast about a light grey: enough texture for every
      // measurement, quiet enough that the picture reads.
      picture.shade(X, Y, 150.0 + 0.5 * (noise.luma(X, Y) - 128.0), out + 3 * col);
    }
  }
}

int make(const std::string& dir, int frames) {
  const fs::path root(dir);
  std::error_code error;
  fs::create_directories(root / "frames", error);
  if (error) return fail(dir + ": " + error.message());
  const Motion motion = panWithShake();
  const FarPlaneTexture noise(5u);
  const DemoPicture picture;
  std::vector<uint8_t> rgb;
  std::FILE* times = std::fopen((root / "timestamps.txt").c_str(), "w");
  if (times == nullptr) return fail((root / "timestamps.txt").string() + ": cannot create");
  std::fprintf(times, "# frame start, seconds\n");
  for (int k = 0; k < frames; ++k) {
    const double start = kStart + k / kFps;
    renderFrame(motion, noise, picture, {start, kExposure, kReadout}, rgb);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", k);
    const std::string path = (root / "frames" / name).string();
    if (stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3) == 0) {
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

struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;
};

bool load(const std::string& path, int channels, Image& image) {
  int w = 0, h = 0, inFile = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &inFile, channels);
  if (data == nullptr) return false;
  image.width = w;
  image.height = h;
  image.channels = channels;
  image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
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
    Image image;
    if (!load(files[k], 1, image)) return fail(files[k] + ": cannot read");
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

// Text in the bitmap font, each font pixel scale x scale, its top left at (x, y).
void drawText(Image& canvas, const std::string& text, int x, int y, int scale, const uint8_t (&rgb)[3]) {
  bitmapfont::forEachInk(text, [&](int fx, int fy) {
    for (int py = y + fy * scale; py < y + (fy + 1) * scale; ++py)
      for (int px = x + fx * scale; px < x + (fx + 1) * scale; ++px) {
        if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
        std::copy_n(rgb, 3, canvas.pixels.begin() + (static_cast<std::ptrdiff_t>(py) * canvas.width + px) * 3);
      }
  });
}

void paste(Image& canvas, const Image& image, int left, int top) {
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 3, image.width * 3,
                canvas.pixels.begin() + (static_cast<std::ptrdiff_t>(y + top) * canvas.width + left) * 3);
}

// Half the size, each pixel the mean of a 2 x 2 block (an odd last row or column is
// left out).
Image half(const Image& image) {
  Image out;
  out.width = image.width / 2;
  out.height = image.height / 2;
  out.channels = 3;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  const size_t stride = static_cast<size_t>(image.width) * 3;
  for (size_t y = 0; y < static_cast<size_t>(out.height); ++y)
    for (size_t x = 0; x < static_cast<size_t>(out.width); ++x)
      for (size_t c = 0; c < 3; ++c) {
        const uint8_t* p = image.pixels.data() + 2 * y * stride + 2 * x * 3 + c;
        out.pixels[(y * static_cast<size_t>(out.width) + x) * 3 + c] =
            static_cast<uint8_t>((p[0] + p[3] + p[stride] + p[stride + 3] + 2) / 4);
      }
  return out;
}

// The input frame beside its output frame under a white bar that names them and the
// frame, the letters `scale` pixels to a font pixel.
Image sideBySideFrame(const Image& a, const Image& b, size_t index, int scale) {
  const int gap = 4 * scale, margin = 4 * scale, bar = bitmapfont::kHeight * scale + 2 * margin;
  constexpr uint8_t kInk[3] = {20, 20, 20};
  Image canvas;
  canvas.width = a.width + gap + b.width;
  canvas.height = bar + std::max(a.height, b.height);
  canvas.channels = 3;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height) * 3, 255);
  paste(canvas, a, 0, bar);
  paste(canvas, b, a.width + gap, bar);
  drawText(canvas, "input", margin, margin, scale, kInk);
  drawText(canvas, "output", a.width + gap + margin, margin, scale, kInk);
  const std::string number = "frame " + std::to_string(index);
  const int small = std::max(1, scale - 1);
  drawText(canvas, number, canvas.width - margin - bitmapfont::textWidth(number) * small,
           margin + (scale - small) * bitmapfont::kHeight, small, kInk);
  return canvas;
}

// A PNG file in memory, as the frame files and the animation's frames both take it.
std::vector<uint8_t> encodePng(const Image& image) {
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(image.pixels.data(), image.width * 3, image.width, image.height, 3, &size);
  if (png == nullptr) throw std::runtime_error("the PNG could not be encoded");
  std::vector<uint8_t> file(png, png + size);
  STBIW_FREE(png);
  return file;
}

// Each input frame beside its output frame as PNG files into DEST and, when asked, all
// of them as one animated PNG at the clip's frame rate. The animation is at half size:
// the noise under the picture compresses poorly, and at full size 90 frames take
// some 40 MB.
int sideBySide(const std::string& in, const std::string& out, const std::string& dest, const std::string& animation) {
  const std::vector<std::string> inputs = pngFiles(in), outputs = pngFiles(out);
  const size_t count = std::min(inputs.size(), outputs.size());
  if (count == 0) return fail("side-by-side: no frames in " + (inputs.empty() ? in : out));
  std::error_code error;
  fs::create_directories(dest, error);
  if (error) return fail(dest + ": " + error.message());
  try {
    std::unique_ptr<AnimatedPng> movie;
    if (!animation.empty()) {
      movie = std::make_unique<AnimatedPng>(animation, static_cast<uint32_t>(count), 1, static_cast<uint16_t>(kFps));
    }
    for (size_t k = 0; k < count; ++k) {
      Image a, b;
      if (!load(inputs[k], 3, a)) return fail(inputs[k] + ": cannot read");
      if (!load(outputs[k], 3, b)) return fail(outputs[k] + ": cannot read");
      const std::string path = (fs::path(dest) / fs::path(inputs[k]).filename()).string();
      const std::vector<uint8_t> file = encodePng(sideBySideFrame(a, b, k, 3));
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr) return fail(path + ": cannot create");
      const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
      if (std::fclose(f) != 0 || !written) return fail(path + ": cannot write");
      if (movie) movie->add(encodePng(sideBySideFrame(half(a), half(b), k, 2)));
    }
    if (movie) movie->finish();
  } catch (const std::exception& e) {
    return fail(e.what());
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
  if ((args.size() == 4 || args.size() == 5) && args[0] == "side-by-side") {
    return sideBySide(args[1], args[2], args[3], args.size() == 5 ? args[4] : std::string());
  }
  std::fprintf(stderr,
               "usage: stelmar-synthclip make DIR [FRAMES]\n"
               "       stelmar-synthclip measure DIR [SCALE]\n"
               "       stelmar-synthclip side-by-side INPUT_DIR OUTPUT_DIR DEST_DIR [ANIMATION.png]\n");
  return 2;
}
