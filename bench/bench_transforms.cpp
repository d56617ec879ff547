// What a transformed point costs: FloatTransform3D products and projectPoint2D over a
// warp mesh (231 points) and a 1080p map (2,073,600 points), next to the same arithmetic
// written over plain float arrays. The "time_per_point" / "time_per_product" counters are the
// figures to read; the ratio between a library row and its plain-array row is the cost
// of the value types.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/FloatTransform3D.h"

namespace {

using stelmar::FloatPoint2D;
using stelmar::FloatTransform3D;

// Pairs of benchmarks run one calculation twice, through FloatTransform3D and over bare floats
// copied out of the same transforms, so both sides start from equal numbers. cameraRotation
// supplies the small rotation and shift, gridPoints the image points. setPointCounters turns the
// iteration time into time per point. A change to the arithmetic of one side has to be repeated on
// the other, or the ratio of the two rows stops meaning anything.
FloatTransform3D cameraRotation() {
  const FloatTransform3D r = FloatTransform3D::rotateX(FloatTransform3D::createRotationY(0.02f), -0.01f);
  return FloatTransform3D::translate(FloatTransform3D::rotateZ(r, 0.005f), 3.0f, -2.0f, 0.0f);
}

std::vector<FloatPoint2D> gridPoints(int64_t count) {
  // Points measured from the principal point of a 1920 x 1080 image.
  std::vector<FloatPoint2D> points(static_cast<size_t>(count));
  // 231 points form 21 columns by 11 rows, with x in steps of 1920 / 21 = 91.4 from -960 and y in
  // steps of 98 from -540 to 440. Another count is laid out in rows of 1920, so 2,073,600 gives
  // 1080 rows one pixel apart.
  const int64_t width = count == 231 ? 21 : 1920;
  for (int64_t n = 0; n < count; ++n) {
    const float x = static_cast<float>(n % width) * (1920.0f / static_cast<float>(width)) - 960.0f;
    const float y = static_cast<float>(n / width) * (count == 231 ? 98.0f : 1.0f) - 540.0f;
    points[static_cast<size_t>(n)] = {x, y};
  }
  return points;
}

void setPointCounters(benchmark::State& state, int64_t points) {
  state.counters["points"] = static_cast<double>(points);
  // The rate flag multiplies by the iterations and divides by the elapsed time, and kInvert turns
  // points per second into seconds per point. An iteration of 1 microsecond over 231 points reads
  // as about 4.3 ns.
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- Products ---------------------------------------------------------------------------

void BM_Product_FloatTransform3D(benchmark::State& state) {
  FloatTransform3D a = cameraRotation();
  const FloatTransform3D b = FloatTransform3D::inverse(cameraRotation());
  for (auto _ : state) {
    // Each product takes the previous result as its input, so the products form a chain that can
    // neither overlap fully nor be moved out of the loop. The plain version keeps the same
    // dependency by copying r back into a.
    a = a * b;
    benchmark::DoNotOptimize(a);
  }
  state.counters["time_per_product"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Product_FloatTransform3D);

// Computes r = x * y with matrices stored by columns: the element at column k and row is at k * 4
// + row. For k = 3 and row = 1, r[13] = x[1] * y[12] + x[5] * y[13] + x[9] * y[14] + x[13] *
// y[15]. r must not overlap x or y, since both are still read after the first elements of r are
// written.
void plainProduct(const float* x, const float* y, float* r) {
  for (int k = 0; k < 4; ++k) {
    for (int row = 0; row < 4; ++row) {
      r[k * 4 + row] = ((x[row] * y[k * 4] + x[4 + row] * y[k * 4 + 1]) + x[8 + row] * y[k * 4 + 2]) +
                       x[12 + row] * y[k * 4 + 3];
    }
  }
}

void BM_Product_PlainArrays(benchmark::State& state) {
  const FloatTransform3D ta = cameraRotation();
  const FloatTransform3D tb = FloatTransform3D::inverse(cameraRotation());
  float a[16];
  float b[16];
  float r[16];
  // Relies on the transform being 16 contiguous floats in the column order that plainProduct
  // reads. A change to its layout would alter the numbers here without a compile error.
  std::memcpy(a, &ta, sizeof a);
  std::memcpy(b, &tb, sizeof b);
  for (auto _ : state) {
    plainProduct(a, b, r);
    std::memcpy(a, r, sizeof a);
    benchmark::DoNotOptimize(a);
  }
  state.counters["time_per_product"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Product_PlainArrays);

// One product per point: the per-row rolling-shutter case, where every row of a mesh gets
// its own composed transform.
void BM_ProductPerPoint_FloatTransform3D(benchmark::State& state) {
  const int64_t count = state.range(0);
  std::vector<FloatTransform3D> rows(static_cast<size_t>(count));
  // The angle grows with n, so the transforms differ: up to 0.00023 at 231 rows and about 2.07 at
  // 2,073,600.
  for (int64_t n = 0; n < count; ++n) rows[static_cast<size_t>(n)] = FloatTransform3D::createRotationX(1e-6f * n);
  std::vector<FloatTransform3D> out(rows.size());
  const FloatTransform3D base = cameraRotation();
  for (auto _ : state) {
    for (size_t n = 0; n < rows.size(); ++n) out[n] = base * rows[n];
    benchmark::DoNotOptimize(out.data());
    // Together with the escaped pointer this makes the compiler treat out as read, so the stores
    // have to happen in each iteration.
    benchmark::ClobberMemory();
  }
  setPointCounters(state, count);
}
BENCHMARK(BM_ProductPerPoint_FloatTransform3D)->Arg(231)->Arg(2073600)->Unit(benchmark::kMicrosecond);

void BM_ProductPerPoint_PlainArrays(benchmark::State& state) {
  const int64_t count = state.range(0);
  // At 2,073,600 transforms of 64 bytes, rows and out take about 133 MB each, so the large size
  // measures memory traffic as well as arithmetic.
  std::vector<float> rows(static_cast<size_t>(count) * 16);
  for (int64_t n = 0; n < count; ++n) {
    const FloatTransform3D t = FloatTransform3D::createRotationX(1e-6f * n);
    std::memcpy(rows.data() + n * 16, &t, sizeof t);
  }
  std::vector<float> out(rows.size());
  const FloatTransform3D tb = cameraRotation();
  float base[16];
  std::memcpy(base, &tb, sizeof base);
  for (auto _ : state) {
    for (int64_t n = 0; n < count; ++n) plainProduct(base, rows.data() + n * 16, out.data() + n * 16);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, count);
}
BENCHMARK(BM_ProductPerPoint_PlainArrays)->Arg(231)->Arg(2073600)->Unit(benchmark::kMicrosecond);

// ---- projectPoint2D ---------------------------------------------------------------------

void BM_ProjectPoint2D_FloatTransform3D(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::vector<FloatPoint2D> points = gridPoints(count);
  std::vector<FloatPoint2D> out(points.size());
  const FloatTransform3D t = cameraRotation();
  const float focal = 1500.0f;
  for (auto _ : state) {
    for (size_t n = 0; n < points.size(); ++n) out[n] = FloatTransform3D::projectPoint2D(t, points[n], focal);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, count);
}
BENCHMARK(BM_ProjectPoint2D_FloatTransform3D)->Arg(231)->Arg(2073600)->Unit(benchmark::kMicrosecond);

void BM_ProjectPoint2D_PlainArrays(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::vector<FloatPoint2D> grid = gridPoints(count);
  std::vector<float> xy(grid.size() * 2);
  for (size_t n = 0; n < grid.size(); ++n) {
    xy[2 * n] = grid[n].x;
    xy[2 * n + 1] = grid[n].y;
  }
  std::vector<float> out(xy.size());
  const FloatTransform3D tt = cameraRotation();
  float m[16];
  std::memcpy(m, &tt, sizeof m);
  const float z = 1500.0f;
  for (auto _ : state) {
    for (size_t n = 0; n < grid.size(); ++n) {
      const float x = xy[2 * n];
      const float y = xy[2 * n + 1];
      const float qx = m[0] * x + m[4] * y + m[8] * z + m[12];
      const float qy = m[1] * x + m[5] * y + m[9] * z + m[13];
      // Not taken with z fixed at 1500; for a z near zero or below, the transformed x and y would
      // be stored without the perspective divide.
      if (z < FLT_EPSILON) {
        out[2 * n] = qx;
        out[2 * n + 1] = qy;
        continue;
      }
      const float qz = m[2] * x + m[6] * y + m[10] * z + m[14];
      // Scales back to the focal plane. Under an identity matrix qz equals z and x = -960 comes
      // out as -960. cameraRotation's small angles keep qz close to 1500, far from a zero divisor.
      out[2 * n] = (qx * z) / qz;
      out[2 * n + 1] = (qy * z) / qz;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, count);
}
BENCHMARK(BM_ProjectPoint2D_PlainArrays)->Arg(231)->Arg(2073600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
