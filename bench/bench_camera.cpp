// Per-point camera geometry: lens undistortion of a grid of image points, and the
// camera warp's mapping of a warp mesh, beside OpenCV's undistortPoints (the same
// radial model with k1, k2, k3, its default iterations) and perspectiveTransform. The
// warp has rolling-shutter rows, one sample per mesh row as the gyro rows make them, so
// each mesh row has its own transform: the peer maps each row through that row's
// homography (the row's matrix then the similarity, made before the timed loop, which
// favours the peer). The lens models are not identical: compare time per point there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "camera/CameraWarp.h"
#include "camera/LensDistortion.h"
#include "camera/TransformSequence.h"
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

constexpr int32_t kMeshStep = 8;
constexpr int32_t kMeshColumns = 1920 / kMeshStep + 1;
constexpr int32_t kMeshRows = 1080 / kMeshStep + 1;

// The same mesh measured from the image centre, as the warp takes points.
std::vector<FloatPoint2D> centredMesh() {
  std::vector<FloatPoint2D> points = gridPoints();
  for (FloatPoint2D& p : points) p = {p.x - 960.0f, p.y - 540.0f};
  return points;
}

// A rotation, a shift and a zoom, with rows that turn a little more from each mesh row
// to the next, as a camera panning during the readout.
std::unique_ptr<CameraWarp> rollingShutterWarp() {
  std::unique_ptr<CameraWarp> warp =
      CameraWarp::fromSimilarity({4.0f, -3.0f, 0.0f}, Quaternion::fromEulerAngles(0.01f, -0.02f, 0.015f), 1.02f);
  std::vector<Quaternion> rows;
  for (int32_t i = 0; i < kMeshRows; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(kMeshRows - 1) - 0.5f;
    rows.push_back(Quaternion::fromEulerAngles(0.004f * t, 0.006f * t, -0.002f * t));
  }
  warp->setRotationRows(TransformSequence::fromRotations(rows, 1920.0f, 1080.0f));
  return warp;
}

void mapMesh(benchmark::State& state, const CameraWarp& warp) {
  const std::vector<FloatPoint2D> points = centredMesh();
  std::vector<FloatPoint2D> mapped(points.size());
  for (auto _ : state) {
    warp.mapPoints(points, kFocal, mapped);
    benchmark::DoNotOptimize(mapped.data());
    benchmark::ClobberMemory();
  }
  setCounters(state, points.size());
}

void BM_CameraWarpMapPoints_Stelmar(benchmark::State& state) { mapMesh(state, *rollingShutterWarp()); }
BENCHMARK(BM_CameraWarpMapPoints_Stelmar)->Unit(benchmark::kMicrosecond);

// Without rows the warp is one homography, which perspectiveTransform maps in one pass;
// ours still takes both projections per point (the rows' one is the identity).
void BM_CameraWarpMapPointsNoRows_Stelmar(benchmark::State& state) {
  std::unique_ptr<CameraWarp> warp = rollingShutterWarp();
  warp->setRotationRows(TransformSequence::identity());
  mapMesh(state, *warp);
}
BENCHMARK(BM_CameraWarpMapPointsNoRows_Stelmar)->Unit(benchmark::kMicrosecond);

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

// The homography of projectPoint2D(t, p, f) on (x, y, 1): q = t (x, y, f, 1), then
// (f qx / qz, f qy / qz).
cv::Matx33d homography(const FloatTransform3D& t, double f) {
  return cv::Matx33d(f * t.a, f * t.e, f * (t.i * f + t.m), f * t.b, f * t.f, f * (t.j * f + t.n), t.c, t.g,
                     t.k * f + t.o);
}

void BM_CameraWarpMapPoints_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  std::vector<cv::Point2f> points;
  for (const FloatPoint2D p : centredMesh()) points.emplace_back(p.x, p.y);
  std::vector<cv::Point2f> out(points.size());
  const std::unique_ptr<CameraWarp> warp = rollingShutterWarp();
  const std::unique_ptr<TransformSequence> rows = warp->composedRows();
  const cv::Matx33d similarity = homography(warp->toFloatTransform3D(), kFocal);
  std::vector<cv::Matx33d> perRow;
  for (int32_t r = 0; r < kMeshRows; ++r) {
    perRow.push_back(similarity * homography(rows->matrixAtRow(points[static_cast<size_t>(r) * kMeshColumns].y), kFocal));
  }
  for (auto _ : state) {
    for (int32_t r = 0; r < kMeshRows; ++r) {
      const size_t first = static_cast<size_t>(r) * kMeshColumns;
      const cv::Mat in(kMeshColumns, 1, CV_32FC2, &points[first]);
      cv::Mat row(kMeshColumns, 1, CV_32FC2, &out[first]);
      cv::perspectiveTransform(in, row, perRow[static_cast<size_t>(r)]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setCounters(state, points.size());
}
BENCHMARK(BM_CameraWarpMapPoints_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_CameraWarpMapPointsNoRows_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  std::vector<cv::Point2f> points;
  for (const FloatPoint2D p : centredMesh()) points.emplace_back(p.x, p.y);
  std::vector<cv::Point2f> out(points.size());
  const cv::Matx33d h = homography(rollingShutterWarp()->toFloatTransform3D(), kFocal);
  for (auto _ : state) {
    cv::perspectiveTransform(points, out, h);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setCounters(state, points.size());
}
BENCHMARK(BM_CameraWarpMapPointsNoRows_OpenCV)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace stelmar

BENCHMARK_MAIN();
