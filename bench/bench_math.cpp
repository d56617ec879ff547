// Costs of the numeric hot paths of the stabilizer: pose smoothing (about nine
// windowed means per frame), the spectra of the motion analysis (n = 167 and powers of
// two) and the motion model's least-squares fit. Figures are ns per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/FloatSimilarityTransform3DVectorList.h"
#include "math/Complex.h"
#include "math/FloatMatrix.h"
#include "math/FloatVectorList.h"

#ifdef STELMAR_BENCH_FFTW
#include <fftw3.h>
#endif

namespace stelmar {
namespace {

// Inputs are built before each timed loop, so an iteration pays for the measured call alone.
// cameraPath and signal are sums and products of sines and cosines of the index, so a given size
// yields the same data in every run. The direct transform, the fast one and, when
// STELMAR_BENCH_FFTW is defined, FFTW all read the same signal at the same lengths, which lets
// their rows be compared.
FloatSimilarityTransform3DVectorList cameraPath(int32_t n) {
  FloatSimilarityTransform3DVectorList poses;
  for (int32_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i);
    poses.add(FloatSimilarityTransform3D::create({std::sin(0.1f * t) * 5, std::cos(0.07f * t) * 3, 0},
                                                 Quaternion::fromEulerAngles(0.01f * std::sin(t), 0.02f * std::cos(0.3f * t), 0.005f * t),
                                                 1.0f + 0.01f * std::sin(0.05f * t)));
  }
  return poses;
}

void BM_WindowedMean(benchmark::State& state) {
  const int32_t window = static_cast<int32_t>(state.range(0));
  const FloatSimilarityTransform3DVectorList poses = cameraPath(120);
  const FloatVectorList kernel = FloatVectorList::gaussianKernel(window);
  int32_t index = 0;
  for (auto _ : state) {
    // The position passed runs from 40 to 79 and wraps, so 40 of the 120 poses lie on either side
    // of the range.
    benchmark::DoNotOptimize(poses.windowedMean(40 + index, kernel));
    index = (index + 1) % 40;
  }
}
BENCHMARK(BM_WindowedMean)->Arg(19)->Arg(31);

FloatComplexVectorList signal(int32_t n) {
  FloatComplexVectorList list(n);
  for (int32_t i = 0; i < n; ++i) list.add(FloatComplex::create(std::sin(0.37f * i) + 0.2f * std::cos(1.9f * i), 0.0f));
  return list;
}

void BM_FastFourierTransform(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const FloatComplexVectorList input = signal(n);
  FloatComplexVectorList output = FloatComplexVectorList::zeros(n);
  // output and scratch are made once and reused, which keeps their allocation out of the figure.
  FloatComplexVectorList scratch = FloatComplexVectorList::createScratch(n);
  for (auto _ : state) {
    input.fourierTransformInto(output, &scratch);
    benchmark::DoNotOptimize(output.pointer());
  }
}
// 167 is prime, so it cannot be split into smaller factors the way 256 = 2^8 and 4096 = 2^12 can.
BENCHMARK(BM_FastFourierTransform)->Arg(167)->Arg(256)->Arg(4096);

void BM_DirectFourierTransform(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const FloatComplexVectorList input = signal(n);
  for (auto _ : state) benchmark::DoNotOptimize(input.discreteFourierTransform());
}
BENCHMARK(BM_DirectFourierTransform)->Arg(167)->Arg(256)->Arg(4096);

#ifdef STELMAR_BENCH_FFTW
// The same out-of-place complex transform with FFTW's single-precision planner.
void BM_FftwSinglePrecision(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  fftwf_complex* in = fftwf_alloc_complex(n);
  fftwf_complex* out = fftwf_alloc_complex(n);
  const fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
  const FloatComplexVectorList input = signal(n);
  // Filled only after planning, because FFTW_MEASURE overwrites both arrays while it tries out
  // algorithms.
  for (int32_t i = 0; i < n; ++i) {
    in[i][0] = input.get(i).real;
    in[i][1] = input.get(i).imaginary;
  }
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FftwSinglePrecision)->Arg(167)->Arg(256)->Arg(4096);
#endif

// The motion model's fit: 70 equations in 4 unknowns through the normal equations.
void BM_LeastSquares70x4(benchmark::State& state) {
  FloatMatrix a = FloatMatrix::give(FloatMatrix::create(4, 70));
  FloatMatrix b = FloatMatrix::give(FloatMatrix::create(1, 70));
  // The column comes before the row in set. Each row reads x * p0 - y * p1 + p2 + (r % 2) * p3,
  // and b is built from 1.01, 0.02, 3 and 0 plus a ripple of at most 0.1, so the fit should land
  // near those four values.
  for (int32_t r = 0; r < 70; ++r) {
    const float x = std::sin(0.3f * r) * 100, y = std::cos(0.7f * r) * 100;
    FloatMatrix::set(a, 0, r, x);
    FloatMatrix::set(a, 1, r, -y);
    FloatMatrix::set(a, 2, r, 1.0f);
    // Alternates 0 and 1 to stay independent of the constant column before it; a constant here
    // would make the normal equations singular.
    FloatMatrix::set(a, 3, r, 0.0f + (r % 2));
    FloatMatrix::set(b, 0, r, 1.01f * x - 0.02f * y + 3.0f + 0.1f * std::sin(5.0f * r));
  }
  for (auto _ : state) benchmark::DoNotOptimize(FloatMatrix::solve(a, b));
}
BENCHMARK(BM_LeastSquares70x4);

}  // namespace
}  // namespace stelmar

BENCHMARK_MAIN();
