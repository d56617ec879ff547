#include "draw/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace stelmar {

namespace {

struct Affine {
  float a, e, i, m;  // x' = a x + e y + i + m
  float b, f, j, n;  // y' = b x + f y + j + n
};

bool isExactIdentity(const FloatTransform3D& t) {
  return (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 0 && t.e == 0 && t.f == 1 && t.g == 0 && t.h == 0 && t.i == 0 &&
          t.j == 0 && t.k == 1 && t.l == 0 && t.m == 0 && t.n == 0 && t.o == 0 && t.p == 1);
}

// The truncated source coordinate, or false when it is outside [0, size) (NaN too).
inline bool sourceIndex(float value, int32_t size, int32_t* out) {
  const float t = std::trunc(value);
  if (!(t >= 0.0f && t < static_cast<float>(size))) return false;
  *out = static_cast<int32_t>(t);
  return true;
}

// The rows and columns of the viewport that lie on the target.
struct Span {
  int32_t begin;
  int32_t end;
};

Span visible(int32_t offset, int32_t length, int32_t limit) {
  const int64_t begin = std::max<int64_t>(0, -static_cast<int64_t>(offset));
  const int64_t end = std::min<int64_t>(length, static_cast<int64_t>(limit) - offset);
  return Span{static_cast<int32_t>(begin), static_cast<int32_t>(std::max(end, begin))};
}

inline void copyPixel(uint8_t* dst, const uint8_t* src, int32_t pixelSize) {
  switch (pixelSize) {
    case 1: dst[0] = src[0]; break;
    case 2: dst[0] = src[0]; dst[1] = src[1]; break;
    case 3: dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2]; break;
    default: std::memcpy(dst, src, static_cast<size_t>(pixelSize)); break;
  }
}

// One bilinear channel, truncated after every addition as the reference does. A weight
// of 0 adds exactly 0, so the terms need no branch.
// Every partial sum is finite and in [0, 255], so the conversion to int truncates
// exactly as trunc would, without a library call on machines lacking a rounding
// instruction.
inline uint8_t blend(float p00, float p10, float p01, float p11, float a, float b, float c, float d) {
  int32_t t = static_cast<int32_t>(p00 * a);
  t = static_cast<int32_t>(static_cast<float>(t) + p10 * b);
  t = static_cast<int32_t>(static_cast<float>(t) + p01 * c);
  t = static_cast<int32_t>(static_cast<float>(t) + p11 * d);
  return static_cast<uint8_t>(t);
}

struct Job {
  uint8_t* dst;
  int32_t dstStride;
  const uint8_t* src;
  int32_t srcStride;
  int32_t W, H;
  int32_t pixelSize;
  IntBox2D srcBox, viewport;
  Span rows, cols;
  bool flipX, flipY;
  bool identity;
  Affine inv;
  const uint8_t* background;
};

void nearest(const Job& job) {
  const int64_t vw = job.viewport.size.x;
  const int64_t vh = job.viewport.size.y;
  const int32_t ps = job.pixelSize;
  for (int32_t j = job.rows.begin; j < job.rows.end; ++j) {
    const int64_t sy = (static_cast<int64_t>(job.srcBox.size.y) * j) / vh + job.srcBox.leftTop.y;
    const int64_t y = job.flipY ? job.H - 1 - sy : sy;
    uint8_t* out = job.dst + static_cast<int64_t>(job.viewport.leftTop.y + j) * job.dstStride +
                   static_cast<int64_t>(job.viewport.leftTop.x + job.cols.begin) * ps;
    // The column position advances by accumulation: i * srcBox width as a running sum.
    int64_t accumulated = static_cast<int64_t>(job.cols.begin) * job.srcBox.size.x;
    for (int32_t i = job.cols.begin; i < job.cols.end; ++i, out += ps, accumulated += job.srcBox.size.x) {
      const int64_t sx = accumulated / vw + job.srcBox.leftTop.x;
      const int64_t x = job.flipX ? job.W - 1 - sx : sx;
      int32_t qx;
      int32_t qy;
      bool inside;
      if (job.identity) {
        inside = x >= 0 && x < job.W && y >= 0 && y < job.H;
        qx = static_cast<int32_t>(x);
        qy = static_cast<int32_t>(y);
      } else {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        const Affine& t = job.inv;
        inside = sourceIndex(t.a * fx + t.e * fy + t.i + t.m, job.W, &qx) &&
                 sourceIndex(t.b * fx + t.f * fy + t.j + t.n, job.H, &qy);
      }
      if (inside) {
        copyPixel(out, job.src + static_cast<int64_t>(qy) * job.srcStride + static_cast<int64_t>(qx) * ps, ps);
      } else {
        copyPixel(out, job.background, ps);
      }
    }
  }
}

// One output row of the untransformed bilinear path, the channel count fixed so the
// channel loop unrolls.
template <int32_t PS>
void identityRow(const Job& job, uint8_t* out, const uint8_t* row0, const uint8_t* row1,
                 const std::vector<int64_t>& colX, const std::vector<float>& colF, float fy) {
  const int64_t columns = static_cast<int64_t>(colX.size());
  const float gy0 = 1.0f - fy;
  int64_t k = 0;
  // Four pixels at a time in float lanes: the same IEEE operations in the same order as
  // the scalar blend, so the results are identical, only computed side by side.
  using Floats = float __attribute__((vector_size(16)));
  using Ints = int32_t __attribute__((vector_size(16)));
  const Floats fyv = {fy, fy, fy, fy};
  const Floats gy0v = {gy0, gy0, gy0, gy0};
  const Floats one = {1.0f, 1.0f, 1.0f, 1.0f};
  for (; k + 4 <= columns; k += 4, out += 4 * PS) {
    const int64_t* xs = colX.data() + k;
    // Every lane is checked at both ends: under a flip the columns run backwards, so the
    // last lane is the one that can fall before the source.
    bool inside = true;
    for (int32_t lane = 0; lane < 4; ++lane) inside = inside && xs[lane] >= 0 && xs[lane] < job.W;
    if (!inside) break;
    const float* fs = colF.data() + k;
    const Floats fx = {fs[0], fs[1], fs[2], fs[3]};
    const Floats gx0 = one - fx;
    const Floats a = gy0v * gx0;
    const Floats b = gy0v * fx;
    const Floats c = fyv * gx0;
    const Floats d = fyv * fx;
    int64_t o0[4];
    int64_t o1[4];
    for (int32_t lane = 0; lane < 4; ++lane) {
      o0[lane] = xs[lane] * PS;
      o1[lane] = std::min<int64_t>(xs[lane] + 1, job.W - 1) * PS;
    }
    for (int32_t ch = 0; ch < PS; ++ch) {
      const Floats p00 = {float(row0[o0[0] + ch]), float(row0[o0[1] + ch]), float(row0[o0[2] + ch]),
                          float(row0[o0[3] + ch])};
      const Floats p10 = {float(row0[o1[0] + ch]), float(row0[o1[1] + ch]), float(row0[o1[2] + ch]),
                          float(row0[o1[3] + ch])};
      const Floats p01 = {float(row1[o0[0] + ch]), float(row1[o0[1] + ch]), float(row1[o0[2] + ch]),
                          float(row1[o0[3] + ch])};
      const Floats p11 = {float(row1[o1[0] + ch]), float(row1[o1[1] + ch]), float(row1[o1[2] + ch]),
                          float(row1[o1[3] + ch])};
      Ints t = __builtin_convertvector(p00 * a, Ints);
      t = __builtin_convertvector(__builtin_convertvector(t, Floats) + p10 * b, Ints);
      t = __builtin_convertvector(__builtin_convertvector(t, Floats) + p01 * c, Ints);
      t = __builtin_convertvector(__builtin_convertvector(t, Floats) + p11 * d, Ints);
      for (int32_t lane = 0; lane < 4; ++lane) out[lane * PS + ch] = static_cast<uint8_t>(t[lane]);
    }
  }
  for (; k < columns; ++k, out += PS) {
    const int64_t x = colX[static_cast<size_t>(k)];
    if (x < 0 || x >= job.W) {
      copyPixel(out, job.background, PS);
      continue;
    }
    const float fx = colF[static_cast<size_t>(k)];
    const float gx0 = 1.0f - fx;
    const float a = gy0 * gx0;
    const float b = gy0 * fx;
    const float c = fy * gx0;
    const float d = fy * fx;
    const int64_t x1 = std::min<int64_t>(x + 1, job.W - 1);
    const uint8_t* p00 = row0 + x * PS;
    const uint8_t* p10 = row0 + x1 * PS;
    const uint8_t* p01 = row1 + x * PS;
    const uint8_t* p11 = row1 + x1 * PS;
    for (int32_t ch = 0; ch < PS; ++ch) {
      out[ch] = blend(p00[ch], p10[ch], p01[ch], p11[ch], a, b, c, d);
    }
  }
}

// The exact integer form of the untransformed bilinear rows. When every column fraction
// fx and the row fraction fy are multiples of 1/16 (the common 3:2, 2:1, 4:3 ... ratios),
// write Wx0 = 16 (1 - fx), Wx1 = 16 fx, Wy0 = 16 (1 - fy), Wy1 = 16 fy: each float weight
// a = (1 - fy)(1 - fx) is exactly A / 256 with A = Wy0 Wx0 <= 256, each product p a is
// exactly p A / 256 (p A < 2^16), and each partial sum t + p b, t an integer <= 255, is
// exactly (256 t + p B) / 256 (< 2^24, so float holds it). Every truncation of the blend
// therefore floors an exact value, trunc(t + p B / 256) = t + (p B >> 8), and the pixel is
//   (p00 A >> 8) + (p10 B >> 8) + (p01 C >> 8) + (p11 D >> 8),
// all of it in 16-bit lanes. The equivalence test holds this against the float blend.
constexpr int32_t kWeightOne = 16;

// Whether a fraction in [0, 1) is a whole number of sixteenths; its weight when it is.
inline bool sixteenths(float fraction, uint16_t* weight) {
  const float scaled = fraction * static_cast<float>(kWeightOne);  // exact: a power of two
  if (!(scaled >= 0.0f && scaled < static_cast<float>(kWeightOne)) || scaled != std::floor(scaled)) return false;
  *weight = static_cast<uint16_t>(scaled);
  return true;
}

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

// Per output column of the identity path: the byte offset of the first source pixel and
// the column weights repeated for each channel, so a row blends as one run of bytes. The
// second pixel is normally the next one, so both are fetched by one load of 2 x PS bytes;
// the columns where it is not (the last source column, samples off the source) are
// listed with their true offsets and fetched separately.
struct ColumnTable {
  struct Irregular {
    int32_t column;
    int64_t offset0, offset1;
  };
  std::vector<int32_t> offset;  // within a row, which holds at most INT32_MAX bytes
  std::vector<uint16_t> weight0, weight1;  // per byte: Wx0, Wx1
  std::vector<Irregular> irregular;
  std::vector<int32_t> outside;            // columns whose sample is off the source
  bool exact = true;                       // every inside column in sixteenths
  bool noColumnWeight = true;              // every Wx1 is 0
  int32_t step = 0;                        // offset increment when it is one for all columns
};

ColumnTable columnTable(const Job& job, const std::vector<int64_t>& colX, const std::vector<float>& colF) {
  ColumnTable t;
  const int32_t ps = job.pixelSize;
  const size_t columns = colX.size();
  t.offset.resize(columns);
  t.weight0.resize(columns * static_cast<size_t>(ps));
  t.weight1.resize(t.weight0.size());
  // Any place whose 2 x PS bytes lie on the source row stands in for an irregular column
  // until its fix-up (a one-pixel row has none: every column is irregular then).
  const int32_t standIn = std::max(job.W - 2, 0) * ps;
  for (size_t k = 0; k < columns; ++k) {
    const int64_t x = colX[k];
    uint16_t w1 = 0;
    if (x < 0 || x >= job.W) {
      t.outside.push_back(static_cast<int32_t>(k));
      t.irregular.push_back({static_cast<int32_t>(k), 0, 0});
      t.offset[k] = standIn;
    } else {
      if (!sixteenths(colF[k], &w1)) t.exact = false;
      if (x + 1 < job.W) {
        t.offset[k] = static_cast<int32_t>(x * ps);
      } else {
        t.irregular.push_back({static_cast<int32_t>(k), x * ps, x * ps});
        t.offset[k] = standIn;
      }
    }
    if (w1 != 0) t.noColumnWeight = false;
    for (int32_t ch = 0; ch < ps; ++ch) {
      t.weight0[k * ps + ch] = static_cast<uint16_t>(kWeightOne - w1);
      t.weight1[k * ps + ch] = w1;
    }
  }
  if (t.irregular.empty() && columns >= 2) {
    t.step = t.offset[1] - t.offset[0];
    for (size_t k = 2; k < columns && t.step != 0; ++k) {
      if (t.offset[k] - t.offset[k - 1] != t.step) t.step = 0;
    }
  }
  return t;
}

// A source row's two samples for every output column, kept while the next output row may
// reuse it (a downscale reads most source rows for two output rows). One channel keeps
// each column's two bytes together; more channels keep the first and second samples in
// separate runs.
struct GatheredRow {
  int64_t row = -1;
  std::vector<uint8_t> first, second;
};

template <int32_t PS>
void gatherRow(const ColumnTable& t, const uint8_t* __restrict source, int32_t sourceWidth, GatheredRow& g) {
  const size_t columns = t.offset.size();
  // Locals, or every byte store would make the compiler reload the table's pointer.
  const int32_t* __restrict offset = t.offset.data();
  uint8_t* __restrict a = g.first.data();
  uint8_t* __restrict b = g.second.data();
  if (sourceWidth >= 2) {
    // Unrolled: the loop's own increment and test would be half the work of a column.
    if constexpr (PS == 1) {
#pragma GCC unroll 8
      for (size_t k = 0; k < columns; ++k) std::memcpy(a + 2 * k, source + offset[k], 2);
    } else if constexpr (PS == 2) {
#pragma GCC unroll 8
      for (size_t k = 0; k < columns; ++k) {
        uint32_t both;
        std::memcpy(&both, source + offset[k], 4);
        const uint16_t p0 = static_cast<uint16_t>(both);
        const uint16_t p1 = static_cast<uint16_t>(both >> 16);
        std::memcpy(a + 2 * k, &p0, 2);
        std::memcpy(b + 2 * k, &p1, 2);
      }
    } else {
      for (size_t k = 0; k < columns; ++k) {
        const uint8_t* p = source + offset[k];
        for (int32_t ch = 0; ch < PS; ++ch) {
          a[k * PS + ch] = p[ch];
          b[k * PS + ch] = p[PS + ch];
        }
      }
    }
  }
  for (const ColumnTable::Irregular& c : t.irregular) {
    for (int32_t ch = 0; ch < PS; ++ch) {
      if constexpr (PS == 1) {
        a[2 * c.column] = source[c.offset0];
        a[2 * c.column + 1] = source[c.offset1];
      } else {
        a[c.column * PS + ch] = source[c.offset0 + ch];
        b[c.column * PS + ch] = source[c.offset1 + ch];
      }
    }
  }
}

inline U16x8 widen(U8x16 v, bool high) {
  const U8x16 zero = {};
  return high ? reinterpret_cast<U16x8>(
                    __builtin_shufflevector(v, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31))
              : reinterpret_cast<U16x8>(
                    __builtin_shufflevector(v, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

inline U8x16 narrow(U16x8 low, U16x8 high) {
  return __builtin_shufflevector(reinterpret_cast<U8x16>(low), reinterpret_cast<U8x16>(high), 0, 2, 4, 6, 8, 10, 12,
                                 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

inline uint8_t exactPixel(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t x0, uint32_t x1,
                          uint32_t wy0, uint32_t wy1) {
  return static_cast<uint8_t>(((p00 * (x0 * wy0)) >> 8) + ((p10 * (x1 * wy0)) >> 8) + ((p01 * (x0 * wy1)) >> 8) +
                              ((p11 * (x1 * wy1)) >> 8));
}

// Bottom false: the row weight is all on the top row (Wy1 = 0), whose terms alone are
// formed; the bottom ones add exactly 0.
template <int32_t PS, bool Bottom>
void blendExactRow(const ColumnTable& t, const GatheredRow& top, const GatheredRow& bottom, uint16_t wy1,
                   uint8_t* __restrict out) {
  const size_t bytes = t.weight0.size();
  const uint16_t wy0 = static_cast<uint16_t>(kWeightOne - wy1);
  const uint16_t* w0 = t.weight0.data();
  const uint16_t* w1 = t.weight1.data();
  size_t n = 0;
  if constexpr (PS == 1) {
    // Each 16-bit lane holds a column's two samples: low byte the first, high the second.
    const uint8_t* up = top.first.data();
    const uint8_t* down = bottom.first.data();
    for (; n + 16 <= bytes; n += 16) {
      U16x8 result[2];
      for (int32_t half = 0; half < 2; ++half) {
        U16x8 a, c, x0, x1;
        std::memcpy(&a, up + 2 * n + 16 * half, 16);
        std::memcpy(&c, down + 2 * n + 16 * half, 16);
        std::memcpy(&x0, w0 + n + 8 * half, 16);
        std::memcpy(&x1, w1 + n + 8 * half, 16);
        result[half] = (((a & 0xFF) * (x0 * wy0)) >> 8) + (((a >> 8) * (x1 * wy0)) >> 8);
        if constexpr (Bottom) {
          result[half] += (((c & 0xFF) * (x0 * wy1)) >> 8) + (((c >> 8) * (x1 * wy1)) >> 8);
        }
      }
      const U8x16 packed = narrow(result[0], result[1]);
      std::memcpy(out + n, &packed, 16);
    }
    for (; n < bytes; ++n) {
      out[n] = exactPixel(up[2 * n], up[2 * n + 1], down[2 * n], down[2 * n + 1], w0[n], w1[n], wy0, wy1);
    }
  } else {
    const uint8_t* p00 = top.first.data();
    const uint8_t* p10 = top.second.data();
    const uint8_t* p01 = bottom.first.data();
    const uint8_t* p11 = bottom.second.data();
    for (; n + 16 <= bytes; n += 16) {
      U8x16 a, b, c, d;
      std::memcpy(&a, p00 + n, 16);
      std::memcpy(&b, p10 + n, 16);
      std::memcpy(&c, p01 + n, 16);
      std::memcpy(&d, p11 + n, 16);
      U16x8 result[2];
      for (int32_t half = 0; half < 2; ++half) {
        U16x8 x0, x1;
        std::memcpy(&x0, w0 + n + 8 * half, 16);
        std::memcpy(&x1, w1 + n + 8 * half, 16);
        result[half] = ((widen(a, half) * (x0 * wy0)) >> 8) + ((widen(b, half) * (x1 * wy0)) >> 8);
        if constexpr (Bottom) {
          result[half] += ((widen(c, half) * (x0 * wy1)) >> 8) + ((widen(d, half) * (x1 * wy1)) >> 8);
        }
      }
      const U8x16 packed = narrow(result[0], result[1]);
      std::memcpy(out + n, &packed, 16);
    }
    for (; n < bytes; ++n) out[n] = exactPixel(p00[n], p10[n], p01[n], p11[n], w0[n], w1[n], wy0, wy1);
  }
}

// With every weight on the first sample the blend is (p x 256) >> 8 = p: the samples are
// copied straight from the source row.
template <int32_t PS>
void copyFirstSamples(const ColumnTable& t, const uint8_t* __restrict source, uint8_t* __restrict out) {
  const size_t columns = t.offset.size();
  size_t k = 0;
  if constexpr (PS <= 2) {
    // Every second source pixel (a 2:1 reduction): the even lanes of consecutive loads.
    // The last load ends on the pixel after the last sample, which is on the row: no
    // column is irregular.
    if (t.step == 2 * PS) {
      const uint8_t* p = source + t.offset[0];
      for (; k + 16 / PS <= columns; k += 16 / PS, p += 32) {
        U8x16 a, b;
        std::memcpy(&a, p, 16);
        std::memcpy(&b, p + 16, 16);
        U8x16 even;
        if constexpr (PS == 1) {
          even = narrow(reinterpret_cast<U16x8>(a), reinterpret_cast<U16x8>(b));
        } else {
          using U32x4 = uint32_t __attribute__((vector_size(16)));
          const U16x8 lo = reinterpret_cast<U16x8>(reinterpret_cast<U32x4>(a) & 0xFFFF);
          const U16x8 hi = reinterpret_cast<U16x8>(reinterpret_cast<U32x4>(b) & 0xFFFF);
          even = reinterpret_cast<U8x16>(__builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14));
        }
        std::memcpy(out + k * PS, &even, 16);
      }
    }
  }
  const int32_t* __restrict offset = t.offset.data();
#pragma GCC unroll 8
  for (; k < columns; ++k) {
    const uint8_t* p = source + offset[k];
    for (int32_t ch = 0; ch < PS; ++ch) out[k * PS + ch] = p[ch];
  }
  for (const ColumnTable::Irregular& c : t.irregular) {
    for (int32_t ch = 0; ch < PS; ++ch) out[c.column * PS + ch] = source[c.offset0 + ch];
  }
}

// One output row by the exact integer blend, the cached gathers of rows y0 and y1 reused
// where they are cached, the missing one gathered into the slot that holds neither.
template <int32_t PS>
void exactRow(const Job& job, const ColumnTable& t, GatheredRow* slots, int64_t y0, int64_t y1, uint16_t wy1,
              uint8_t* out) {
  if (wy1 == 0 && t.noColumnWeight) {
    copyFirstSamples<PS>(t, job.src + y0 * job.srcStride, out);
    return;
  }
  const auto find = [&](int64_t y, int64_t keep) -> const GatheredRow* {
    for (int32_t i = 0; i < 2; ++i) {
      if (slots[i].row == y) return &slots[i];
    }
    GatheredRow& victim = slots[0].row == keep ? slots[1] : slots[0];
    gatherRow<PS>(t, job.src + y * job.srcStride, job.W, victim);
    victim.row = y;
    return &victim;
  };
  const GatheredRow* top = find(y0, -1);
  // A zero weight adds exactly nothing: the next row need not be read.
  const GatheredRow* bottom = wy1 == 0 ? top : find(y1, y0);
  if (wy1 == 0) {
    blendExactRow<PS, false>(t, *top, *bottom, wy1, out);
  } else {
    blendExactRow<PS, true>(t, *top, *bottom, wy1, out);
  }
}

// The transformed bilinear rows. The source position of a pixel is the inverse transform
// of its untransformed grid point (x, y), formed per pixel as
//   ((a x + e y) + i) + m  and  ((b x + f y) + j) + n
// in float, as the per-pixel form writes it: a x and b x are the same for every row, e y
// and f y for every column, so each pixel costs three additions per axis, four lanes at
// a time. Stepping the position by increments (in fixed point or float) would round
// differently from this sum, so the products are kept per column instead.
struct TransformedColumns {
  std::vector<float> ax, bx;   // a x and b x per column
  std::vector<float> fx, gx0;  // the column fraction and 1 - fraction
  bool noFraction = true;      // every column fraction is 0
  // Scratch for one row: the truncated source position, x = -1 where it is off the source.
  std::vector<int32_t> qx, qy;
};

TransformedColumns transformedColumns(const Job& job, const std::vector<int64_t>& colX,
                                      const std::vector<float>& colF) {
  TransformedColumns t;
  const size_t columns = colX.size();
  // Padded to whole lanes; the padding columns are computed and never stored.
  const size_t padded = (columns + 3) / 4 * 4;
  t.ax.assign(padded, 0.0f);
  t.bx.assign(padded, 0.0f);
  t.fx.assign(columns, 0.0f);
  t.gx0.assign(columns, 1.0f);
  t.qx.assign(padded, -1);
  t.qy.assign(padded, 0);
  for (size_t k = 0; k < columns; ++k) {
    const float xf = static_cast<float>(colX[k]);
    t.ax[k] = job.inv.a * xf;
    t.bx[k] = job.inv.b * xf;
    t.fx[k] = colF[k];
    t.gx0[k] = 1.0f - colF[k];
    if (colF[k] != 0.0f) t.noFraction = false;
  }
  return t;
}

// The source positions of one row into t.qx, t.qy. A truncated position lies in
// [0, size) exactly when the float lies in (-1, size), NaN excluded; positions outside
// are never converted to int, where they might not fit.
void transformedPositions(const Job& job, TransformedColumns& t, int64_t y) {
  using Floats = float __attribute__((vector_size(16)));
  using Ints = int32_t __attribute__((vector_size(16)));
  const Affine& tf = job.inv;
  const float yf = static_cast<float>(y);
  const float ey = tf.e * yf;
  const float fy = tf.f * yf;
  const Floats zero = {};
  const Floats minusOne = zero - 1.0f;
  const Floats width = zero + static_cast<float>(job.W);
  const Floats height = zero + static_cast<float>(job.H);
  const size_t padded = t.ax.size();
  for (size_t k = 0; k < padded; k += 4) {
    Floats ax;
    Floats bx;
    std::memcpy(&ax, t.ax.data() + k, sizeof(ax));
    std::memcpy(&bx, t.bx.data() + k, sizeof(bx));
    const Floats sx = ((ax + ey) + tf.i) + tf.m;
    const Floats sy = ((bx + fy) + tf.j) + tf.n;
    const Ints inside = (sx > minusOne) & (sx < width) & (sy > minusOne) & (sy < height);
    const Ints qx = __builtin_convertvector(inside ? sx : zero, Ints);
    const Ints qy = __builtin_convertvector(inside ? sy : zero, Ints);
    const Ints x = inside ? qx : Ints{} - 1;
    std::memcpy(t.qx.data() + k, &x, sizeof(x));
    std::memcpy(t.qy.data() + k, &qy, sizeof(qy));
  }
}

template <int32_t PS>
void transformedRow(const Job& job, TransformedColumns& t, int64_t y, float fy, uint8_t* __restrict out) {
  transformedPositions(job, t, y);
  const size_t columns = t.fx.size();
  const int32_t* __restrict qx = t.qx.data();
  const int32_t* __restrict qy = t.qy.data();
  const uint8_t* __restrict src = job.src;
  const int64_t stride = job.srcStride;
  if (fy == 0.0f && t.noFraction) {
    // Every weight on the first sample: the blend gives it unchanged.
    for (size_t k = 0; k < columns; ++k, out += PS) {
      const uint8_t* p = qx[k] < 0 ? job.background : src + qy[k] * stride + static_cast<int64_t>(qx[k]) * PS;
      for (int32_t ch = 0; ch < PS; ++ch) out[ch] = p[ch];
    }
    return;
  }
  const float gy0 = 1.0f - fy;
  for (size_t k = 0; k < columns; ++k, out += PS) {
    if (qx[k] < 0) {
      copyPixel(out, job.background, PS);
      continue;
    }
    const float a = gy0 * t.gx0[k];
    const float b = gy0 * t.fx[k];
    const float c = fy * t.gx0[k];
    const float d = fy * t.fx[k];
    // The neighbours are clamped to the last column and row instead of read outside.
    const uint8_t* p00 = src + qy[k] * stride + static_cast<int64_t>(qx[k]) * PS;
    const uint8_t* p10 = qx[k] + 1 < job.W ? p00 + PS : p00;
    const int64_t down = qy[k] + 1 < job.H ? stride : 0;
    for (int32_t ch = 0; ch < PS; ++ch) {
      out[ch] = blend(p00[ch], p10[ch], p00[down + ch], p10[down + ch], a, b, c, d);
    }
  }
}

void bilinear(const Job& job) {
  const float vw = static_cast<float>(job.viewport.size.x);
  const float vh = static_cast<float>(job.viewport.size.y);
  const int32_t ps = job.pixelSize;
  // The fraction is dropped where the next row or column would leave the box, measured
  // at the box's own edge (clamped to the source), so a box that does not start at the
  // origin keeps its vertical interpolation.
  const int64_t rightEdge = std::min<int64_t>(static_cast<int64_t>(job.srcBox.leftTop.x) + job.srcBox.size.x, job.W);
  const int64_t bottomEdge =
      std::min<int64_t>(static_cast<int64_t>(job.srcBox.leftTop.y) + job.srcBox.size.y, job.H);

  // Per column: the integer position and its fraction, the same for every row.
  const int32_t columns = job.cols.end - job.cols.begin;
  std::vector<int64_t> colX(static_cast<size_t>(std::max(columns, 0)));
  std::vector<float> colF(colX.size());
  for (int32_t i = job.cols.begin; i < job.cols.end; ++i) {
    const float sx = static_cast<float>(job.srcBox.leftTop.x) + static_cast<float>(job.srcBox.size.x) * i / vw;
    const float fl = std::floor(sx);
    float fx = sx - fl;
    if (!(fl + 1.0f < static_cast<float>(rightEdge))) fx = 0.0f;
    // Outside the int range the sample is outside the source anyway.
    const float tr = std::trunc(sx);
    const int32_t t = tr >= -2.0e9f && tr <= 2.0e9f ? static_cast<int32_t>(tr) : -1;
    const int64_t x = job.flipX ? static_cast<int64_t>(job.W) - 1 - t : t;
    colX[static_cast<size_t>(i - job.cols.begin)] = x;
    colF[static_cast<size_t>(i - job.cols.begin)] = fx;
  }
  ColumnTable table;
  GatheredRow slots[2];
  TransformedColumns transformed;
  if (!job.identity) transformed = transformedColumns(job, colX, colF);
  if (job.identity) {
    table = columnTable(job, colX, colF);
    for (GatheredRow& slot : slots) {
      // One channel keeps both samples of a column in `first`.
      slot.first.resize(2 * table.weight0.size());
      slot.second.resize(table.weight0.size());
    }
  }

  for (int32_t j = job.rows.begin; j < job.rows.end; ++j) {
    const float sy = static_cast<float>(job.srcBox.leftTop.y) + static_cast<float>(job.srcBox.size.y) * j / vh;
    const float fl = std::floor(sy);
    float fy = sy - fl;
    if (!(fl + 1.0f < static_cast<float>(bottomEdge))) fy = 0.0f;
    const float tr = std::trunc(sy);
    const int32_t t = tr >= -2.0e9f && tr <= 2.0e9f ? static_cast<int32_t>(tr) : -1;
    const int64_t y = job.flipY ? static_cast<int64_t>(job.H) - 1 - t : t;
    uint8_t* out = job.dst + static_cast<int64_t>(job.viewport.leftTop.y + j) * job.dstStride +
                   static_cast<int64_t>(job.viewport.leftTop.x + job.cols.begin) * ps;

    if (job.identity) {
      const bool rowInside = y >= 0 && y < job.H;
      if (!rowInside) {
        for (int32_t k = 0; k < columns; ++k, out += ps) copyPixel(out, job.background, ps);
        continue;
      }
      const uint8_t* row0 = job.src + y * job.srcStride;
      // The neighbour row is clamped to the source, past the last row under a flip.
      const int64_t y1 = std::min<int64_t>(y + 1, job.H - 1);
      const uint8_t* row1 = job.src + y1 * job.srcStride;
      uint16_t wy1 = 0;
      if (table.exact && sixteenths(fy, &wy1)) {
        switch (ps) {
          case 1: exactRow<1>(job, table, slots, y, y1, wy1, out); break;
          case 2: exactRow<2>(job, table, slots, y, y1, wy1, out); break;
          case 3: exactRow<3>(job, table, slots, y, y1, wy1, out); break;
          default: exactRow<4>(job, table, slots, y, y1, wy1, out); break;
        }
        for (const int32_t k : table.outside) copyPixel(out + static_cast<int64_t>(k) * ps, job.background, ps);
        continue;
      }
      switch (ps) {
        case 1: identityRow<1>(job, out, row0, row1, colX, colF, fy); break;
        case 2: identityRow<2>(job, out, row0, row1, colX, colF, fy); break;
        case 3: identityRow<3>(job, out, row0, row1, colX, colF, fy); break;
        default: identityRow<4>(job, out, row0, row1, colX, colF, fy); break;
      }
      continue;
    }

    switch (ps) {
      case 1: transformedRow<1>(job, transformed, y, fy, out); break;
      case 2: transformedRow<2>(job, transformed, y, fy, out); break;
      case 3: transformedRow<3>(job, transformed, y, fy, out); break;
      default: transformedRow<4>(job, transformed, y, fy, out); break;
    }
  }
}

// An untransformed draw at 1:1 takes every pixel unchanged: the column position is
// box x + i exactly (no fraction, so the bilinear blend gives its first sample and the
// nearest sampler the same pixel), mirrored under a flip. When every column of the
// viewport lies on the source, each row is one copy, or one reversed copy under flipX;
// rows off the source get the background. Answers false, having written nothing, when
// some column is off the source.
#if defined(__x86_64__) || defined(__i386__)
// Thirty-two bytes at a time: reversed within each 128-bit half, then the halves swapped.
template <int32_t PS>
__attribute__((target("avx2"))) int64_t reversedCopyAvx2(uint8_t* __restrict out, const uint8_t* __restrict last,
                                                         int64_t columns) {
  const __m256i reverse =
      PS == 1 ? _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                 6, 5, 4, 3, 2, 1, 0)
              : _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9, 6,
                                 7, 4, 5, 2, 3, 0, 1);
  int64_t k = 0;
  for (; k + 32 / PS <= columns; k += 32 / PS) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last - (k + 32 / PS - 1) * PS));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k * PS),
                        _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E));
  }
  return k;
}

bool hasAvx2() {
  static const bool avx2 = cpuHasAvx2();
  return avx2;
}
#endif

template <int32_t PS>
void reversedCopy(uint8_t* __restrict out, const uint8_t* __restrict last, int64_t columns) {
  int64_t k = 0;
  if constexpr (PS == 1 || PS == 2) {
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2()) k = reversedCopyAvx2<PS>(out, last, columns);
#endif
    // Sixteen bytes reversed as 16-bit lanes (word shuffles every vector unit has), then,
    // for single bytes, the two bytes of each lane swapped.
#if defined(__SSE2__)
    for (; k + 16 / PS <= columns; k += 16 / PS) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last - (k + 16 / PS - 1) * PS));
      v = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E);
      if constexpr (PS == 1) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * PS), v);
    }
#elif defined(__ARM_NEON)
    for (; k + 16 / PS <= columns; k += 16 / PS) {
      uint8x16_t v = vld1q_u8(last - (k + 16 / PS - 1) * PS);
      v = PS == 1 ? vrev64q_u8(v) : vreinterpretq_u8_u16(vrev64q_u16(vreinterpretq_u16_u8(v)));
      vst1q_u8(out + k * PS, vextq_u8(v, v, 8));
    }
#endif
  }
  for (; k < columns; ++k) {
    for (int32_t ch = 0; ch < PS; ++ch) out[k * PS + ch] = last[-k * PS + ch];
  }
}

bool unitCopy(const Job& job) {
  const int32_t ps = job.pixelSize;
  const int64_t firstX = static_cast<int64_t>(job.srcBox.leftTop.x) + job.cols.begin;
  const int64_t lastX = static_cast<int64_t>(job.srcBox.leftTop.x) + job.cols.end - 1;
  // The source columns of the first and last viewport column, both on the source.
  const int64_t x0 = job.flipX ? job.W - 1 - firstX : firstX;
  const int64_t x1 = job.flipX ? job.W - 1 - lastX : lastX;
  if (std::min(x0, x1) < 0 || std::max(x0, x1) >= job.W) return false;
  const int64_t columns = job.cols.end - job.cols.begin;
  for (int32_t j = job.rows.begin; j < job.rows.end; ++j) {
    const int64_t sy = static_cast<int64_t>(job.srcBox.leftTop.y) + j;
    const int64_t y = job.flipY ? job.H - 1 - sy : sy;
    uint8_t* out = job.dst + static_cast<int64_t>(job.viewport.leftTop.y + j) * job.dstStride +
                   static_cast<int64_t>(job.viewport.leftTop.x + job.cols.begin) * ps;
    if (y < 0 || y >= job.H) {
      for (int64_t k = 0; k < columns; ++k) copyPixel(out + k * ps, job.background, ps);
      continue;
    }
    const uint8_t* row = job.src + y * job.srcStride;
    if (!job.flipX) {
      std::memmove(out, row + x0 * ps, static_cast<size_t>(columns * ps));
      continue;
    }
    const uint8_t* last = row + x0 * ps;
    switch (ps) {
      case 1: reversedCopy<1>(out, last, columns); break;
      case 2: reversedCopy<2>(out, last, columns); break;
      case 3: reversedCopy<3>(out, last, columns); break;
      default: reversedCopy<4>(out, last, columns); break;
    }
  }
  return true;
}

}  // namespace

void _resizePacked(RasterPacked& target, int32_t pixelSize, const uint8_t* sourceData, const RasterPacked& source,
                   IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform, bool interpolate,
                   bool flipX, bool flipY, const uint8_t* background) {
  const int32_t W = source.width();
  const int32_t H = source.height();
  const bool sameBoxes = srcBox.leftTop.x == viewport.leftTop.x && srcBox.leftTop.y == viewport.leftTop.y &&
                         srcBox.size.x == viewport.size.x && srcBox.size.y == viewport.size.y;
  const bool wholeSource = srcBox.leftTop.x == 0 && srcBox.leftTop.y == 0 && srcBox.size.x == W && srcBox.size.y == H;
  if (FloatTransform3D::equals(transform, FloatTransform3D::identity()) && target.width() == W &&
      target.height() == H && target.stride() == source.stride() && sameBoxes && wholeSource && !flipX && !flipY) {
    const int64_t bytes = static_cast<int64_t>(target.stride()) * target.height();
    if (bytes > 0 && target.data() != sourceData) std::memmove(target.data(), sourceData, static_cast<size_t>(bytes));
    return;
  }
  if (viewport.size.x <= 0 || viewport.size.y <= 0 || W <= 0 || H <= 0) {
    return;
  }
  const FloatTransform3D inv = FloatTransform3D::inverse(transform);
  Job job{};
  job.dst = target.data();
  job.dstStride = target.stride();
  job.src = sourceData;
  job.srcStride = source.stride();
  job.W = W;
  job.H = H;
  job.pixelSize = pixelSize;
  job.srcBox = srcBox;
  job.viewport = viewport;
  job.rows = visible(viewport.leftTop.y, viewport.size.y, target.height());
  job.cols = visible(viewport.leftTop.x, viewport.size.x, target.width());
  job.flipX = flipX;
  job.flipY = flipY;
  job.identity = isExactIdentity(inv);
  job.inv = Affine{inv.a, inv.e, inv.i, inv.m, inv.b, inv.f, inv.j, inv.n};
  job.background = background;
  if (job.rows.begin >= job.rows.end || job.cols.begin >= job.cols.end) return;
  // A draw onto its own source is left to the samplers, which it has always gone through.
  // The bilinear sampler's float positions box + size x i / size are whole numbers only
  // while every product and sum stays below 2^24; beyond, it is left to the samplers.
  const auto exactInFloat = [](int64_t start, int64_t size) {
    return size * size <= (int64_t{1} << 24) && std::abs(start) + size <= (int64_t{1} << 24);
  };
  const bool unit = job.identity && srcBox.size.x == viewport.size.x && srcBox.size.y == viewport.size.y &&
                    exactInFloat(srcBox.leftTop.x, srcBox.size.x) && exactInFloat(srcBox.leftTop.y, srcBox.size.y) &&
                    job.src != job.dst;
  if (unit && unitCopy(job)) return;
  if (interpolate) {
    bilinear(job);
  } else {
    nearest(job);
  }
}

}  // namespace stelmar
