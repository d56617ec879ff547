// The CPU warp of a 1920 x 1080 NV12 frame through a camera model that rolls 2 degrees
// and pans 1 degree at f = 1500 px: the 9 x 33 patch grid drawn by the 16.16 patch
// processor, against OpenCV's remap of the same luma and chroma planes with maps
// precomputed outside the timed loop (fixed-point CV_16SC2 maps, OpenCV's fastest
// bilinear path, and plain float maps). Both at 1 and at 7 threads; the time column is
// the time per frame, so the ratio at equal threads reads off directly. Our figure
// includes nothing but the drawing, like remap's. Below them, every compiled variant of
// the two patch kernels on the same grid, one thread, one plane each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ModuleList.h"
#include "camera/CameraWarp.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/PatchKernels.h"
#include "pipeline/Warper.h"

#ifdef STELMAR_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace stelmar {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr float kFocalLength = 1500.0f;

void fillPattern(uint8_t* data, size_t size) {
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    data[i] = static_cast<uint8_t>(state >> 24);
  }
}

Ref<RasterYuv420Semiplanar> testFrame() {
  Ref<RasterYuv420Semiplanar> frame = RasterYuv420Semiplanar::create(kWidth, kHeight);
  fillPattern(frame->luma()->data(), static_cast<size_t>(frame->luma()->buffer()->size()));
  fillPattern(frame->chroma()->data(), static_cast<size_t>(frame->chroma()->buffer()->size()));
  return frame;
}

std::unique_ptr<CameraWarp> cameraModel() {
  const float degree = 3.14159265358979f / 180.0f;
  return CameraWarp::fromSimilarity(FloatVector3D::zero(),
                                    Quaternion::createRotationZ(2.0f * degree) * Quaternion::createRotationY(degree),
                                    1.0f);
}

void BM_Warp_Stelmar(benchmark::State& state) {
  const int32_t threads = static_cast<int32_t>(state.range(0));
  Ref<RasterYuv420Semiplanar> source = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  const std::unique_ptr<CameraWarp> warp = cameraModel();
  GridWarper warper(std::make_unique<CpuPatchProcessor>(threads), 9, 33);
  const FloatVector2D size{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  const std::unique_ptr<RenderTask> task = warper.createRenderTask(size, size, kFocalLength, 1.0f, *warp);
  for (auto _ : state) {
    task->run(source.get(), target.get());
    benchmark::DoNotOptimize(target->luma()->data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Warp_Stelmar)->Arg(1)->Arg(7)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The patch corners of a plane drawn as the warp draws it: the 9 x 33 grid points mapped
// back through the model, in the plane's 16.16 pixels (chroma at half scale).
struct PlaneGrid {
  std::vector<int32_t> columns;
  std::vector<int32_t> rows;
  std::vector<IntPoint2D> points;  // row by row
};

PlaneGrid planeGrid(int32_t scale) {
  constexpr int32_t kColumns = 9;
  constexpr int32_t kRows = 33;
  const std::unique_ptr<CameraWarp> warp = cameraModel();
  PlaneGrid g;
  for (int32_t i = 0; i < kColumns; ++i) g.columns.push_back(kWidth * i / (kColumns - 1) / 2 * 2 / scale);
  for (int32_t j = 0; j < kRows; ++j) g.rows.push_back(kHeight * j / (kRows - 1) / 2 * 2 / scale);
  for (const int32_t y : g.rows) {
    for (const int32_t x : g.columns) {
      const FloatPoint2D s = warp->inverseMapPoint(
          FloatPoint2D{static_cast<float>(x * scale) - kWidth / 2.0f, static_cast<float>(y * scale) - kHeight / 2.0f},
          kFocalLength, false);
      g.points.push_back(IntPoint2D{static_cast<int32_t>((s.x + kWidth / 2.0f) * 65536.0f) / scale,
                                    static_cast<int32_t>((s.y + kHeight / 2.0f) * 65536.0f) / scale});
    }
  }
  return g;
}

void patchKernelVariant(benchmark::State& state, const PatchKernelVariant* variant) {
  Ref<RasterYuv420Semiplanar> source = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  const bool luma = variant->channels == 1;
  const int32_t scale = luma ? 1 : 2;
  const auto plane = [luma](const RasterYuv420Semiplanar& frame) -> const RasterPacked& {
    if (luma) return *frame.luma();
    return *frame.chroma();
  };
  const RasterPacked& in = plane(*source);
  const RasterPacked& out = plane(*target);
  const PatchSource from{in.data(), kWidth / scale, kHeight / scale, static_cast<int32_t>(in.stride())};
  const PatchTarget to{out.data(), kWidth / scale, kHeight / scale, static_cast<int32_t>(out.stride())};
  const PlaneGrid g = planeGrid(scale);
  const size_t columns = g.columns.size();
  for (auto _ : state) {
    for (size_t j = 0; j + 1 < g.rows.size(); ++j) {
      for (size_t i = 0; i + 1 < columns; ++i) {
        const PatchCorners corners{g.points[j * columns + i], g.points[j * columns + i + 1],
                                   g.points[(j + 1) * columns + i], g.points[(j + 1) * columns + i + 1]};
        const IntBox2D box = IntBox2D::createFromValues(g.columns[i], g.rows[j], g.columns[i + 1] - g.columns[i],
                                                        g.rows[j + 1] - g.rows[j]);
        variant->kernel(from, to, box, corners);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns/pixel"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (kWidth / scale) * (kHeight / scale),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Registered at start-up, one benchmark per variant this machine runs.
const bool kPatchKernelsRegistered = [] {
  for (const PatchKernelVariant& v : patchKernelVariants()) {
    if (!v.supported) continue;
    benchmark::RegisterBenchmark((std::string("BM_PatchKernel/") + v.name).c_str(), patchKernelVariant, &v)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

#ifdef STELMAR_BENCH_OPENCV
// Per-pixel maps of the same model: each pixel centre mapped back on its own, for the
// luma plane and for the chroma plane at half scale.
void buildMaps(cv::Mat& lumaX, cv::Mat& lumaY, cv::Mat& chromaX, cv::Mat& chromaY) {
  const std::unique_ptr<CameraWarp> warp = cameraModel();
  const float halfW = kWidth / 2.0f;
  const float halfH = kHeight / 2.0f;
  lumaX.create(kHeight, kWidth, CV_32FC1);
  lumaY.create(kHeight, kWidth, CV_32FC1);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const FloatPoint2D s = warp->inverseMapPoint(FloatPoint2D{x + 0.5f - halfW, y + 0.5f - halfH}, kFocalLength, false);
      lumaX.at<float>(y, x) = s.x + halfW - 0.5f;
      lumaY.at<float>(y, x) = s.y + halfH - 0.5f;
    }
  }
  chromaX.create(kHeight / 2, kWidth / 2, CV_32FC1);
  chromaY.create(kHeight / 2, kWidth / 2, CV_32FC1);
  for (int32_t y = 0; y < kHeight / 2; ++y) {
    for (int32_t x = 0; x < kWidth / 2; ++x) {
      const FloatPoint2D s =
          warp->inverseMapPoint(FloatPoint2D{2.0f * x + 1.0f - halfW, 2.0f * y + 1.0f - halfH}, kFocalLength, false);
      chromaX.at<float>(y, x) = (s.x + halfW) / 2.0f - 0.5f;
      chromaY.at<float>(y, x) = (s.y + halfH) / 2.0f - 0.5f;
    }
  }
}

void remapFrame(benchmark::State& state, bool fixedMaps) {
  cv::setNumThreads(static_cast<int>(state.range(0)));
  Ref<RasterYuv420Semiplanar> source = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  cv::Mat lumaX, lumaY, chromaX, chromaY;
  buildMaps(lumaX, lumaY, chromaX, chromaY);
  cv::Mat luma1 = lumaX, luma2 = lumaY, chroma1 = chromaX, chroma2 = chromaY;
  if (fixedMaps) {
    cv::convertMaps(lumaX, lumaY, luma1, luma2, CV_16SC2);
    cv::convertMaps(chromaX, chromaY, chroma1, chroma2, CV_16SC2);
  }
  const cv::Mat lumaIn(kHeight, kWidth, CV_8UC1, source->luma()->data(), static_cast<size_t>(source->luma()->stride()));
  cv::Mat lumaOut(kHeight, kWidth, CV_8UC1, target->luma()->data(), static_cast<size_t>(target->luma()->stride()));
  const cv::Mat chromaIn(kHeight / 2, kWidth / 2, CV_8UC2, source->chroma()->data(),
                         static_cast<size_t>(source->chroma()->stride()));
  cv::Mat chromaOut(kHeight / 2, kWidth / 2, CV_8UC2, target->chroma()->data(),
                    static_cast<size_t>(target->chroma()->stride()));
  for (auto _ : state) {
    cv::remap(lumaIn, lumaOut, luma1, luma2, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::remap(chromaIn, chromaOut, chroma1, chroma2, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(target->luma()->data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  cv::setNumThreads(-1);
}

void BM_Warp_OpenCvFixedMaps(benchmark::State& state) { remapFrame(state, true); }
void BM_Warp_OpenCvFloatMaps(benchmark::State& state) { remapFrame(state, false); }
BENCHMARK(BM_Warp_OpenCvFixedMaps)->Arg(1)->Arg(7)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_OpenCvFloatMaps)->Arg(1)->Arg(7)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
}  // namespace stelmar

int main(int argc, char** argv) {
  stelmar::loadLibraryModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stelmar::unloadLibraryModules();
  return 0;
}
