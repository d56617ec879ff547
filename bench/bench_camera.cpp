// Per-point camera geometry: lens undistortion of a grid of image points, and the
// camera warp's mapping of the same points, beside OpenCV's undistortPoints (the same
// radial model with k1, k2, k3, its default iterations) and perspectiveTransform (the
// warp's rotation as a homography). The models are not identical: compare time per
// point, not the values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "camera/CameraWarp.h"
#include "camera/LensDistortion.h"
#include "geometry/Quaternion.h"

#ifdef STELMAR_BENCH_OPENCV
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#endif

namespace stelmar {
namespace {

constexpr float kK1 = -0.12f;
constexpr float kK2 = 0.03f;
constexpr float kK3 = -0.004f;
constexpr float kFocal = 1500.0f;

// A 1920 x 1080 frame sampled every 8 pixels: the vertices of a warp mesh.
std::vector<FloatPoint2D> gridPoints() {
  std::vector<FloatPoint2D> points;
  for (int32_t y = 0; y <= 1080; y += 8) {
    for (int32_t x = 0; x <= 1920; x += 8) points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  return points;
}

void setCounters(benchmark::State& state, size_t points) {
  state.counters["ns/point"] = benchmark::Counter(static_cast<double>(points),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LensUndistortPoints_Stelmar(benchmark::State& state) {
  const std::vector<FloatPoint2D> points = gridPoints();
  std::vector<FloatPoint2D> out(points.size());
  const std::unique_ptr<LensDistortion> lens = LensDistortion::createWithScale(kK1, kK2, kK3, 0.0f, false, 1.0f);
  const LensCorrection correction = LensCorrection::forLens(lens.get());
  const FloatPoint2D centre{960.0f, 540.0f};
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) out[i] = LensDistortion::undistortPoint(correction, points[i], centre, 1.0f);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setCounters(state, points.size());
}
BENCHMARK(BM_LensUndistortPoints_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_CameraWarpMapPoints_Stelmar(benchmark::State& state) {
  const std::vector<FloatPoint2D> points = gridPoints();
  const std::unique_ptr<CameraWarp> warp =
      CameraWarp::fromSimilarity({4.0f, -3.0f, 0.0f}, Quaternion::fromEulerAngles(0.01f, -0.02f, 0.015f), 1.02f);
  for (auto _ : state) {
    std::vector<FloatPoint2D> mapped = warp->mapPoints(points, kFocal);
    benchmark::DoNotOptimize(mapped.data());
  }
  setCounters(state, points.size());
}
BENCHMARK(BM_CameraWarpMapPoints_Stelmar)->Unit(benchmark::kMicrosecond);

#ifdef STELMAR_BENCH_OPENCV
void BM_LensUndistortPoints_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  std::vector<cv::Point2f> points;
  for (const FloatPoint2D p : gridPoints()) points.emplace_back(p.x, p.y);
  std::vector<cv::Point2f> out(points.size());
  const cv::Matx33d camera(kFocal, 0, 960, 0, kFocal, 540, 0, 0, 1);
  const std::vector<double> coefficients = {kK1, kK2, 0.0, 0.0, kK3};
  for (auto _ : state) {
    cv::undistortPoints(points, out, camera, coefficients, cv::noArray(), camera);
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state, points.size());
}
BENCHMARK(BM_LensUndistortPoints_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_CameraWarpMapPoints_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  std::vector<cv::Point2f> points;
  for (const FloatPoint2D p : gridPoints()) points.emplace_back(p.x, p.y);
  std::vector<cv::Point2f> out(points.size());
  // A small rotation about the centre seen through the focal length.
  const double a = 0.015;
  const cv::Matx33d k(kFocal, 0, 960, 0, kFocal, 540, 0, 0, 1);
  const cv::Matx33d r(std::cos(a), -std::sin(a), 0.01, std::sin(a), std::cos(a), -0.02, -0.01, 0.02, 1);
  const cv::Matx33d h = k * r * k.inv();
  for (auto _ : state) {
    cv::perspectiveTransform(points, out, h);
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state, points.size());
}
BENCHMARK(BM_CameraWarpMapPoints_OpenCV)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace stelmar

BENCHMARK_MAIN();
