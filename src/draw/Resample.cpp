#include "draw/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
    if (xs[0] < 0 || xs[3] >= job.W || xs[1] < 0 || xs[2] < 0 || xs[1] >= job.W || xs[2] >= job.W) break;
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
      const uint8_t* row1 = job.src + std::min<int64_t>(y + 1, job.H - 1) * job.srcStride;
      switch (ps) {
        case 1: identityRow<1>(job, out, row0, row1, colX, colF, fy); break;
        case 2: identityRow<2>(job, out, row0, row1, colX, colF, fy); break;
        case 3: identityRow<3>(job, out, row0, row1, colX, colF, fy); break;
        default: identityRow<4>(job, out, row0, row1, colX, colF, fy); break;
      }
      continue;
    }

    for (int32_t k = 0; k < columns; ++k, out += ps) {
      const float fx = colF[static_cast<size_t>(k)];
      const float xf = static_cast<float>(colX[static_cast<size_t>(k)]);
      const float yf = static_cast<float>(y);
      const Affine& tf = job.inv;
      int32_t qx;
      int32_t qy;
      if (!sourceIndex(tf.a * xf + tf.e * yf + tf.i + tf.m, job.W, &qx) ||
          !sourceIndex(tf.b * xf + tf.f * yf + tf.j + tf.n, job.H, &qy)) {
        copyPixel(out, job.background, ps);
        continue;
      }
      const float a = (1.0f - fy) * (1.0f - fx);
      const float b = (1.0f - fy) * fx;
      const float c = fy * (1.0f - fx);
      const float d = fy * fx;
      // Under a transform or flip the neighbour can lie past the last column or row:
      // it is clamped to the edge instead of read outside the source.
      const int32_t qx1 = std::min(qx + 1, job.W - 1);
      const int32_t qy1 = std::min(qy + 1, job.H - 1);
      const uint8_t* r0 = job.src + static_cast<int64_t>(qy) * job.srcStride;
      const uint8_t* r1 = job.src + static_cast<int64_t>(qy1) * job.srcStride;
      const uint8_t* p00 = r0 + static_cast<int64_t>(qx) * ps;
      const uint8_t* p10 = r0 + static_cast<int64_t>(qx1) * ps;
      const uint8_t* p01 = r1 + static_cast<int64_t>(qx) * ps;
      const uint8_t* p11 = r1 + static_cast<int64_t>(qx1) * ps;
      for (int32_t ch = 0; ch < ps; ++ch) {
        out[ch] = blend(p00[ch], p10[ch], p01[ch], p11[ch], a, b, c, d);
      }
    }
  }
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
  if (interpolate) {
    bilinear(job);
  } else {
    nearest(job);
  }
}

}  // namespace stelmar
