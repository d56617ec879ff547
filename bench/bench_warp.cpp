// The CPU warp of a 1920 x 1080 NV12 frame through a camera model that rolls 2 degrees
// and pans 1 degree at f = 1500 px: the 9 x 33 patch grid drawn by the 16.16 patch
// processor, against OpenCV's remap of the same luma and chroma planes with maps
// precomputed outside the timed loop (fixed-point CV_16SC2 maps, OpenCV's fastest
// bilinear path, and plain float maps). Both at 1 and at 7 threads; the time column is
// the time per frame, so the ratio at equal threads reads off directly. Our figure
// includes nothing but the drawing, like remap's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ModuleList.h"
#include "camera/CameraWarp.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "pipeline/CpuPatchProcessor.h"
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
