// The x86 rows of the tracking step, chosen at run time by LucasKanade.cpp.
#include "analysis/LucasKanadeKernels.h"

#ifdef STELMAR_LUCAS_KANADE_X86

#include <immintrin.h>

#include <cstring>

#define STELMAR_AVX2 __attribute__((target("avx2")))

namespace stelmar::lucas_kanade {

namespace {

// Eight bytes as eight floats: zero-extended, then converted exactly (the values the
// sampler's byte table holds).
STELMAR_AVX2 inline __m256 widen8(const uint8_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Two bytes in lanes 0 and 1; reading no further keeps the loads inside the 10 columns.
STELMAR_AVX2 inline __m128 widen2(const uint8_t* p) {
  uint16_t bits;
  std::memcpy(&bits, p, sizeof bits);
  return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bits)));
}

// Four bytes in lanes 0 to 3.
STELMAR_AVX2 inline __m128 widen4(const uint8_t* p) {
  int32_t bits;
  std::memcpy(&bits, p, sizeof bits);
  return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bits)));
}

// ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7)) of partial sums s0 .. s3 in low and
// s4 .. s7 in high.
STELMAR_AVX2 inline double total(__m256d low, __m256d high) {
  const __m256d q = _mm256_add_pd(low, high);
  const __m128d pairs = _mm_hadd_pd(_mm256_castpd256_pd128(q), _mm256_extractf128_pd(q, 1));
  return _mm_cvtsd_f64(_mm_hadd_pd(pairs, pairs));
}

}  // namespace

// The bytes of one pixel row as the samples read them: columns 0 to 7, 1 to 8, and 8 and 9.
struct WidenedRow {
  __m256 a;
  __m256 b;
  __m128 q;
};

STELMAR_AVX2 inline WidenedRow widenRow(const uint8_t* p) { return {widen8(p), widen8(p + 1), widen2(p + 8)}; }

// One window row's terms (template - moved) dX and dY: columns 0 to 3 and 4 to 7 in
// vectors, column 8 in lane 0.
struct RowTerms {
  __m256d xLow;
  __m256d xHigh;
  __m256d yLow;
  __m256d yHigh;
  __m128d x8;
  __m128d y8;
};

struct Weights {
  __m256 gx;
  __m256 fx;
  __m256 gy;
  __m256 fy;
};

// Column k's vertical blend comes from the bytes at k and column k + 1's from the load
// one byte on, so each sample is the same two products and sums as one by one.
STELMAR_AVX2 inline RowTerms rowTerms(const WidenedRow& upper, const WidenedRow& lower, const Weights& w,
                                      const float* templ, const float* dX, const float* dY) {
  const __m256 va = _mm256_add_ps(_mm256_mul_ps(w.gy, upper.a), _mm256_mul_ps(w.fy, lower.a));
  const __m256 vb = _mm256_add_ps(_mm256_mul_ps(w.gy, upper.b), _mm256_mul_ps(w.fy, lower.b));
  const __m256 moved = _mm256_add_ps(_mm256_mul_ps(w.gx, va), _mm256_mul_ps(w.fx, vb));
  const __m256 diff = _mm256_sub_ps(_mm256_loadu_ps(templ), moved);
  const __m256d dLow = _mm256_cvtps_pd(_mm256_castps256_ps128(diff));
  const __m256d dHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(diff, 1));
  RowTerms t;
  t.xLow = _mm256_mul_pd(dLow, _mm256_cvtps_pd(_mm_loadu_ps(dX)));
  t.xHigh = _mm256_mul_pd(dHigh, _mm256_cvtps_pd(_mm_loadu_ps(dX + 4)));
  t.yLow = _mm256_mul_pd(dLow, _mm256_cvtps_pd(_mm_loadu_ps(dY)));
  t.yHigh = _mm256_mul_pd(dHigh, _mm256_cvtps_pd(_mm_loadu_ps(dY + 4)));
  // Column 8: lanes 0 and 1 hold the vertical blends of columns 8 and 9.
  const __m128 vq = _mm_add_ps(_mm_mul_ps(_mm256_castps256_ps128(w.gy), upper.q),
                               _mm_mul_ps(_mm256_castps256_ps128(w.fy), lower.q));
  const __m128 last = _mm_add_ss(_mm_mul_ss(_mm256_castps256_ps128(w.gx), vq),
                                 _mm_mul_ss(_mm256_castps256_ps128(w.fx), _mm_shuffle_ps(vq, vq, 1)));
  const __m128d d8 = _mm_cvtss_sd(_mm_setzero_pd(), _mm_sub_ss(_mm_load_ss(templ + 8), last));
  t.x8 = _mm_mul_sd(d8, _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(dX + 8)));
  t.y8 = _mm_mul_sd(d8, _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(dY + 8)));
  return t;
}

STELMAR_AVX2 inline RowTerms addTerms(const RowTerms& u, const RowTerms& v) {
  return {_mm256_add_pd(u.xLow, v.xLow), _mm256_add_pd(u.xHigh, v.xHigh), _mm256_add_pd(u.yLow, v.yLow),
          _mm256_add_pd(u.yHigh, v.yHigh), _mm_add_sd(u.x8, v.x8),        _mm_add_sd(u.y8, v.y8)};
}

// Rows are taken in pairs (0 and 1, 2 and 3, .., 8 alone), each pair's terms added before
// they join the partial sums: columns 0 to 7 are partial sums 0 to 7, column 8 partial
// sum 8, as the window sums of the step order them.
STELMAR_AVX2 void FullWindowMismatch_AVX2(const uint8_t* origin, int64_t stride, float fx, float fy,
                                          const float* templ, const float* dX, const float* dY, double* bx,
                                          double* by) {
  const Weights w{_mm256_set1_ps(1.0f - fx), _mm256_set1_ps(fx), _mm256_set1_ps(1.0f - fy), _mm256_set1_ps(fy)};
  RowTerms sums{_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                _mm256_setzero_pd(), _mm_setzero_pd(),    _mm_setzero_pd()};
  WidenedRow upper = widenRow(origin);
  for (int32_t l = 0; l < kFullSide; l += 2) {
    const WidenedRow middle = widenRow(origin + static_cast<int64_t>(l + 1) * stride);
    RowTerms pair = rowTerms(upper, middle, w, templ + l * kFullSide, dX + l * kFullSide, dY + l * kFullSide);
    if (l + 1 < kFullSide) {
      const WidenedRow lower = widenRow(origin + static_cast<int64_t>(l + 2) * stride);
      const int32_t row = (l + 1) * kFullSide;
      pair = addTerms(pair, rowTerms(middle, lower, w, templ + row, dX + row, dY + row));
      upper = lower;
    }
    sums = addTerms(sums, pair);
  }
  *bx = total(sums.xLow, sums.xHigh) + _mm_cvtsd_f64(sums.x8);
  *by = total(sums.yLow, sums.yHigh) + _mm_cvtsd_f64(sums.y8);
}

// One window row's tensor terms: the float products as doubles, columns 0 to 7 in
// vectors and column 8 alone.
struct TensorTerms {
  __m256d xxLow;
  __m256d xxHigh;
  __m256d xyLow;
  __m256d xyHigh;
  __m256d yyLow;
  __m256d yyHigh;
  double xx8;
  double xy8;
  double yy8;
};

STELMAR_AVX2 inline void widenProducts(__m256 products, __m256d* low, __m256d* high) {
  *low = _mm256_cvtps_pd(_mm256_castps256_ps128(products));
  *high = _mm256_cvtps_pd(_mm256_extractf128_ps(products, 1));
}

// Window row r's derivatives and template values from margin patch rows r to r + 2
// (up points at row r, rows step floats apart), stored, and its tensor terms.
STELMAR_AVX2 inline TensorTerms derivativeRow(const float* up, int32_t step, float* templ, float* dX, float* dY) {
  const float* mid = up + step;
  const float* down = mid + step;
  const __m256 three = _mm256_set1_ps(3.0f / 32.0f);
  const __m256 ten = _mm256_set1_ps(10.0f / 32.0f);
  const __m256 up0 = _mm256_loadu_ps(up);
  const __m256 up1 = _mm256_loadu_ps(up + 1);
  const __m256 up2 = _mm256_loadu_ps(up + 2);
  const __m256 mid0 = _mm256_loadu_ps(mid);
  const __m256 mid1 = _mm256_loadu_ps(mid + 1);
  const __m256 mid2 = _mm256_loadu_ps(mid + 2);
  const __m256 down0 = _mm256_loadu_ps(down);
  const __m256 down1 = _mm256_loadu_ps(down + 1);
  const __m256 down2 = _mm256_loadu_ps(down + 2);
  const __m256 sRight = _mm256_add_ps(_mm256_mul_ps(three, _mm256_add_ps(up2, down2)), _mm256_mul_ps(ten, mid2));
  const __m256 sLeft = _mm256_add_ps(_mm256_mul_ps(three, _mm256_add_ps(up0, down0)), _mm256_mul_ps(ten, mid0));
  const __m256 tLeft = _mm256_sub_ps(down0, up0);
  const __m256 tMid = _mm256_sub_ps(down1, up1);
  const __m256 tRight = _mm256_sub_ps(down2, up2);
  const __m256 gx = _mm256_sub_ps(sRight, sLeft);
  const __m256 gy = _mm256_add_ps(_mm256_mul_ps(three, _mm256_add_ps(tLeft, tRight)), _mm256_mul_ps(ten, tMid));
  _mm256_storeu_ps(dX, gx);
  _mm256_storeu_ps(dY, gy);
  _mm256_storeu_ps(templ, mid1);
  TensorTerms t;
  widenProducts(_mm256_mul_ps(gx, gx), &t.xxLow, &t.xxHigh);
  widenProducts(_mm256_mul_ps(gx, gy), &t.xyLow, &t.xyHigh);
  widenProducts(_mm256_mul_ps(gy, gy), &t.yyLow, &t.yyHigh);
  // Window column 8 (patch columns 8 to 10).
  const float sR = (3.0f / 32.0f) * (up[10] + down[10]) + (10.0f / 32.0f) * mid[10];
  const float sL = (3.0f / 32.0f) * (up[8] + down[8]) + (10.0f / 32.0f) * mid[8];
  const float a = sR - sL;
  const float b = (3.0f / 32.0f) * ((down[8] - up[8]) + (down[10] - up[10])) + (10.0f / 32.0f) * (down[9] - up[9]);
  dX[8] = a;
  dY[8] = b;
  templ[8] = mid[9];
  t.xx8 = static_cast<double>(a * a);
  t.xy8 = static_cast<double>(a * b);
  t.yy8 = static_cast<double>(b * b);
  return t;
}

// The margin patch is sampled into rows of 16 floats first (columns 0 to 10 used); the
// derivatives then read it back at column offsets 0, 1 and 2.
STELMAR_AVX2 void FullWindowTemplate_AVX2(const uint8_t* origin, int64_t stride, float fx, float fy, float* templ,
                                          float* dX, float* dY, double* tensor) {
  constexpr int32_t kMargin = kFullSide + 2;
  constexpr int32_t kStep = 16;
  alignas(32) float patch[kMargin * kStep];
  const __m256 gx8 = _mm256_set1_ps(1.0f - fx);
  const __m256 fx8 = _mm256_set1_ps(fx);
  const __m256 gy8 = _mm256_set1_ps(1.0f - fy);
  const __m256 fy8 = _mm256_set1_ps(fy);
  const __m128 gx4 = _mm256_castps256_ps128(gx8);
  const __m128 fx4 = _mm256_castps256_ps128(fx8);
  const __m128 gy4 = _mm256_castps256_ps128(gy8);
  const __m128 fy4 = _mm256_castps256_ps128(fy8);
  __m256 upperA = widen8(origin);
  __m256 upperB = widen8(origin + 1);
  __m128 upperQ = widen4(origin + 8);
  for (int32_t l = 0; l < kMargin; ++l) {
    const uint8_t* next = origin + static_cast<int64_t>(l + 1) * stride;
    const __m256 lowerA = widen8(next);
    const __m256 lowerB = widen8(next + 1);
    const __m128 lowerQ = widen4(next + 8);
    const __m256 va = _mm256_add_ps(_mm256_mul_ps(gy8, upperA), _mm256_mul_ps(fy8, lowerA));
    const __m256 vb = _mm256_add_ps(_mm256_mul_ps(gy8, upperB), _mm256_mul_ps(fy8, lowerB));
    _mm256_store_ps(patch + l * kStep, _mm256_add_ps(_mm256_mul_ps(gx8, va), _mm256_mul_ps(fx8, vb)));
    // Lanes 0 to 2: samples 8 to 10 from the blends of columns 8 to 11.
    const __m128 vq = _mm_add_ps(_mm_mul_ps(gy4, upperQ), _mm_mul_ps(fy4, lowerQ));
    const __m128 vr = _mm_castsi128_ps(_mm_srli_si128(_mm_castps_si128(vq), 4));
    _mm_store_ps(patch + l * kStep + 8, _mm_add_ps(_mm_mul_ps(gx4, vq), _mm_mul_ps(fx4, vr)));
    upperA = lowerA;
    upperB = lowerB;
    upperQ = lowerQ;
  }

  __m256d xxLow = _mm256_setzero_pd();
  __m256d xxHigh = _mm256_setzero_pd();
  __m256d xyLow = _mm256_setzero_pd();
  __m256d xyHigh = _mm256_setzero_pd();
  __m256d yyLow = _mm256_setzero_pd();
  __m256d yyHigh = _mm256_setzero_pd();
  double xx8 = 0.0;
  double xy8 = 0.0;
  double yy8 = 0.0;
  for (int32_t r = 0; r < kFullSide; r += 2) {
    TensorTerms pair = derivativeRow(patch + r * kStep, kStep, templ + r * kFullSide, dX + r * kFullSide,
                                     dY + r * kFullSide);
    if (r + 1 < kFullSide) {
      const int32_t row = (r + 1) * kFullSide;
      const TensorTerms second = derivativeRow(patch + (r + 1) * kStep, kStep, templ + row, dX + row, dY + row);
      pair.xxLow = _mm256_add_pd(pair.xxLow, second.xxLow);
      pair.xxHigh = _mm256_add_pd(pair.xxHigh, second.xxHigh);
      pair.xyLow = _mm256_add_pd(pair.xyLow, second.xyLow);
      pair.xyHigh = _mm256_add_pd(pair.xyHigh, second.xyHigh);
      pair.yyLow = _mm256_add_pd(pair.yyLow, second.yyLow);
      pair.yyHigh = _mm256_add_pd(pair.yyHigh, second.yyHigh);
      pair.xx8 += second.xx8;
      pair.xy8 += second.xy8;
      pair.yy8 += second.yy8;
    }
    xxLow = _mm256_add_pd(xxLow, pair.xxLow);
    xxHigh = _mm256_add_pd(xxHigh, pair.xxHigh);
    xyLow = _mm256_add_pd(xyLow, pair.xyLow);
    xyHigh = _mm256_add_pd(xyHigh, pair.xyHigh);
    yyLow = _mm256_add_pd(yyLow, pair.yyLow);
    yyHigh = _mm256_add_pd(yyHigh, pair.yyHigh);
    xx8 += pair.xx8;
    xy8 += pair.xy8;
    yy8 += pair.yy8;
  }
  tensor[0] = total(xxLow, xxHigh) + xx8;
  tensor[1] = total(xyLow, xyHigh) + xy8;
  tensor[2] = total(yyLow, yyHigh) + yy8;
}

}  // namespace stelmar::lucas_kanade

#endif
