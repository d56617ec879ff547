#include "analysis/LucasKanade.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "analysis/KernelVariant.h"
#include "analysis/LucasKanadeKernels.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

// Positions beyond this are no place on any image; they are treated as outside rather
// than converted to integers.
constexpr float kFarOff = 1.0e7f;

const std::array<float, 256>& byteToFloat() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int32_t i = 0; i < 256; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i);
    return values;
  }();
  return table;
}

// floor(v) for |v| < kFarOff, where every float converts to int32 exactly by truncation;
// the library call would sit on the path from one iteration's guess to the next.
inline int32_t floorToInt(float v) {
  const auto i = static_cast<int32_t>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

struct PatchOrigin {
  int32_t ix;
  int32_t iy;
  float fx;
  float fy;
};

bool patchOrigin(const LumaLevel& image, int32_t pw, int32_t ph, float cx, float cy, PatchOrigin* origin) {
  if (pw < 1 || ph < 1 || image.pixels == nullptr || image.width < 1 || image.height < 1) return false;
  const float left = cx - static_cast<float>(pw - 1) / 2.0f;
  const float top = cy - static_cast<float>(ph - 1) / 2.0f;
  if (!(std::fabs(left) < kFarOff && std::fabs(top) < kFarOff)) return false;
  origin->ix = floorToInt(left);
  origin->iy = floorToInt(top);
  const float fl = static_cast<float>(origin->ix);
  const float ft = static_cast<float>(origin->iy);
  // Never exactly on a column: the weight of the right neighbour stays above zero.
  origin->fx = std::max(left - fl, 0.0001f);
  origin->fy = top - ft;
  return true;
}

inline int32_t clampIndex(int64_t value, int32_t size) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, size - 1));
}

}  // namespace

WindowClip clipWindow(float x, float y, int32_t w, int32_t width, int32_t height) {
  if (!(std::fabs(x) < kFarOff && std::fabs(y) < kFarOff)) return WindowClip{};
  const int64_t fx = floorToInt(x);
  const int64_t fy = floorToInt(y);
  const int64_t side = 2 * static_cast<int64_t>(w) + 1;
  WindowClip clip;
  clip.x0 = static_cast<int32_t>(std::clamp<int64_t>(w - fx, 0, side));
  clip.y0 = static_cast<int32_t>(std::clamp<int64_t>(w - fy, 0, side));
  clip.x1 = static_cast<int32_t>(std::clamp<int64_t>(width + w - fx, 0, side));
  clip.y1 = static_cast<int32_t>(std::clamp<int64_t>(height + w - fy, 0, side));
  return clip;
}

// Blend order, shared by both samplers so that they agree bit for bit: each column's
// two rows first, v = (1 - fy) p(r) + fy p(r + 1), then the two columns,
// (1 - fx) v(c) + fx v(c + 1).
int32_t samplePatchBilinearReference(const LumaLevel& image, float* out, int32_t outRowStep, int32_t pw, int32_t ph,
                                     float cx, float cy) {
  PatchOrigin o;
  if (!patchOrigin(image, pw, ph, cx, cy, &o)) return -1;
  const std::array<float, 256>& value = byteToFloat();
  const float gx = 1.0f - o.fx;
  const float gy = 1.0f - o.fy;
  const auto pixel = [&](int32_t r, int32_t c) {
    return value[image.pixels[static_cast<int64_t>(r) * image.stride + c]];
  };
  for (int32_t l = 0; l < ph; ++l) {
    const int32_t r0 = clampIndex(static_cast<int64_t>(o.iy) + l, image.height);
    const int32_t r1 = clampIndex(static_cast<int64_t>(o.iy) + l + 1, image.height);
    for (int32_t k = 0; k < pw; ++k) {
      const int32_t c0 = clampIndex(static_cast<int64_t>(o.ix) + k, image.width);
      const int32_t c1 = clampIndex(static_cast<int64_t>(o.ix) + k + 1, image.width);
      const float v0 = gy * pixel(r0, c0) + o.fy * pixel(r1, c0);
      const float v1 = gy * pixel(r0, c1) + o.fy * pixel(r1, c1);
      out[static_cast<int64_t>(l) * outRowStep + k] = gx * v0 + o.fx * v1;
    }
  }
  return 0;
}

namespace {

using F32x4 = float __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the widening interleaves assume little-endian lanes");

// Bytes p[0 .. 7] as floats, lanes 0-3 and 4-7: zero-extended by interleaving with
// zeros, then converted exactly, so each lane is the table's value of its byte.
inline void widen8(const uint8_t* p, F32x4* low, F32x4* high) {
  uint64_t bits;
  std::memcpy(&bits, p, sizeof bits);
  const U8x16 bytes = reinterpret_cast<U8x16>(U64x2{bits, 0});
  const U8x16 zero8 = {};
  const U16x8 words = reinterpret_cast<U16x8>(
      __builtin_shufflevector(bytes, zero8, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  const U16x8 zero16 = {};
  *low = __builtin_convertvector(reinterpret_cast<I32x4>(__builtin_shufflevector(words, zero16, 0, 8, 1, 9, 2, 10, 3, 11)),
                                 F32x4);
  *high = __builtin_convertvector(
      reinterpret_cast<I32x4>(__builtin_shufflevector(words, zero16, 4, 12, 5, 13, 6, 14, 7, 15)), F32x4);
}

// Bytes p[0 .. 11] as three float vectors, read as sixteen bytes.
struct Widened12 {
  F32x4 a;
  F32x4 b;
  F32x4 c;
};

inline Widened12 widen16(const uint8_t* p) {
  U8x16 bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  const U8x16 zero8 = {};
  const U16x8 low = reinterpret_cast<U16x8>(
      __builtin_shufflevector(bytes, zero8, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  const U16x8 high = reinterpret_cast<U16x8>(
      __builtin_shufflevector(bytes, zero8, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
  const U16x8 zero16 = {};
  return {__builtin_convertvector(reinterpret_cast<I32x4>(__builtin_shufflevector(low, zero16, 0, 8, 1, 9, 2, 10, 3, 11)),
                                  F32x4),
          __builtin_convertvector(
              reinterpret_cast<I32x4>(__builtin_shufflevector(low, zero16, 4, 12, 5, 13, 6, 14, 7, 15)), F32x4),
          __builtin_convertvector(
              reinterpret_cast<I32x4>(__builtin_shufflevector(high, zero16, 0, 8, 1, 9, 2, 10, 3, 11)), F32x4)};
}

// The patches of the usual windows (up to 11 samples wide) with each source row widened
// once, kept in registers for the two output rows it serves; exactly pw floats are
// written per row.
void sampleNarrowPatch(const uint8_t* source, int64_t stride, float* out, int32_t outRowStep, int32_t pw, int32_t ph,
                       float fx, float fy) {
  const F32x4 gx4 = F32x4{} + (1.0f - fx);
  const F32x4 fx4 = F32x4{} + fx;
  const F32x4 gy4 = F32x4{} + (1.0f - fy);
  const F32x4 fy4 = F32x4{} + fy;
  Widened12 upper = widen16(source);
  for (int32_t l = 0; l < ph; ++l) {
    const Widened12 lower = widen16(source + static_cast<int64_t>(l + 1) * stride);
    const F32x4 v0 = gy4 * upper.a + fy4 * lower.a;
    const F32x4 v1 = gy4 * upper.b + fy4 * lower.b;
    const F32x4 v2 = gy4 * upper.c + fy4 * lower.c;
    const F32x4 s0 = gx4 * v0 + fx4 * __builtin_shufflevector(v0, v1, 1, 2, 3, 4);
    const F32x4 s1 = gx4 * v1 + fx4 * __builtin_shufflevector(v1, v2, 1, 2, 3, 4);
    const F32x4 s2 = gx4 * v2 + fx4 * __builtin_shufflevector(v2, v2, 1, 2, 3, 3);
    float* row = out + static_cast<int64_t>(l) * outRowStep;
    // Whole vectors where the row has room, single lanes for the rest: a copy through a
    // buffer would stall on store forwarding.
    const auto put = [&](const F32x4& v, int32_t base) {
      if (base + 4 <= pw) {
        std::memcpy(row + base, &v, sizeof v);
      } else {
        for (int32_t i = 0; base + i < pw; ++i) row[base + i] = v[i];
      }
    };
    put(s0, 0);
    if (pw > 4) put(s1, 4);
    if (pw > 8) put(s2, 8);
    upper = lower;
  }
}

}  // namespace

int32_t samplePatchBilinear(const LumaLevel& image, float* out, int32_t outRowStep, int32_t pw, int32_t ph, float cx,
                            float cy) {
  PatchOrigin o;
  if (!patchOrigin(image, pw, ph, cx, cy, &o)) return -1;
  const bool inside = o.ix >= 0 && o.iy >= 0 && static_cast<int64_t>(o.ix) + pw < image.width &&
                      static_cast<int64_t>(o.iy) + ph < image.height;
  if (!inside) return samplePatchBilinearReference(image, out, outRowStep, pw, ph, cx, cy);
  // Lane by lane the same products and sums as the reference, in the same order (no
  // contraction), so the vectors change nothing but the speed. Everything stays in
  // registers: storing the vertical blends and reading them back one column on would
  // stall on store forwarding. Four samples read eight bytes of each row, which stay
  // inside the image's row wherever the vector step is taken.
  const uint8_t* origin = image.pixels + static_cast<int64_t>(o.iy) * image.stride + o.ix;
  if (pw <= 11 && static_cast<int64_t>(o.ix) + 16 <= image.width) {
    sampleNarrowPatch(origin, image.stride, out, outRowStep, pw, ph, o.fx, o.fy);
    return 0;
  }
  const float gx = 1.0f - o.fx;
  const float gy = 1.0f - o.fy;
  const F32x4 gx4 = F32x4{} + gx;
  const F32x4 fx4 = F32x4{} + o.fx;
  const F32x4 gy4 = F32x4{} + gy;
  const F32x4 fy4 = F32x4{} + o.fy;
  const int64_t vectorEnd = std::min<int64_t>(pw, static_cast<int64_t>(image.width) - o.ix - 4);
  // A row narrower than a vector step, or a tail, is finished by one step ending at its
  // last sample when that fits, overlapping samples already written with equal values.
  const int32_t lastStep = vectorEnd >= pw && pw >= 4 ? pw - 4 : -1;
  for (int32_t l = 0; l < ph; ++l) {
    const uint8_t* r0 = image.pixels + static_cast<int64_t>(o.iy + l) * image.stride + o.ix;
    const uint8_t* r1 = r0 + image.stride;
    float* row = out + static_cast<int64_t>(l) * outRowStep;
    const auto step = [&](int32_t k) {
      F32x4 upperLow, upperHigh, lowerLow, lowerHigh;
      widen8(r0 + k, &upperLow, &upperHigh);
      widen8(r1 + k, &lowerLow, &lowerHigh);
      const F32x4 v = gy4 * upperLow + fy4 * lowerLow;
      const F32x4 next = gy4 * upperHigh + fy4 * lowerHigh;
      const F32x4 shifted = __builtin_shufflevector(v, next, 1, 2, 3, 4);
      const F32x4 sample = gx4 * v + fx4 * shifted;
      std::memcpy(row + k, &sample, sizeof sample);
    };
    int32_t k = 0;
    for (; k + 4 <= vectorEnd; k += 4) step(k);
    if (k < pw && lastStep >= 0) {
      step(lastStep);
      continue;
    }
    for (; k < pw; ++k) {
      const float v0 = gy * static_cast<float>(r0[k]) + o.fy * static_cast<float>(r1[k]);
      const float v1 = gy * static_cast<float>(r0[k + 1]) + o.fy * static_cast<float>(r1[k + 1]);
      row[k] = gx * v0 + o.fx * v1;
    }
  }
  return 0;
}

namespace {

using Sampler = int32_t (*)(const LumaLevel&, float*, int32_t, int32_t, int32_t, float, float);
using lucas_kanade::FullWindowMismatch;
using lucas_kanade::kFullSide;

// The window sums of the step in one order for every path, since the order of double
// additions shows in the last bits: the terms of window rows y0 + 2k and y0 + 2k + 1 in
// one column are added first, the pair goes to partial sum (c - x0) mod 16, and the
// partial sums are added as tree(s0 .. s7) + tree(s8 .. s15), with
// tree(q) = ((q0 + q4) + (q1 + q5)) + ((q2 + q6) + (q3 + q7)). Pairs halve the chain of
// dependent additions an iteration waits for; sixteen partial sums keep a 9-wide row in
// lanes 0 to 8.
constexpr int32_t kPartialSums = 16;

inline double treeOf(const double* q) { return ((q[0] + q[4]) + (q[1] + q[5])) + ((q[2] + q[6]) + (q[3] + q[7])); }

inline double totalOf(const double* s) { return treeOf(s) + treeOf(s + 8); }

// Calls add(r, c, second) for the window's terms in the order above: second says the
// term is the second of its pair (added to the first, not to the partial sum).
template <typename Add>
inline void forWindowPairs(const WindowClip& s, Add add) {
  for (int32_t r = s.y0; r < s.y1; r += 2) {
    const bool pair = r + 1 < s.y1;
    for (int32_t c = s.x0; c < s.x1; ++c) add(r, c, pair);
  }
}

// b = sum of (template - moved) times each derivative over the clipped window, one term
// at a time.
void mismatchReference(const float* templ, const float* moved, const float* dX, const float* dY, int32_t side,
                       const WindowClip& s, double* bx, double* by) {
  double x[kPartialSums] = {};
  double y[kPartialSums] = {};
  const auto term = [&](int32_t r, int32_t c, double* tx, double* ty) {
    const double diff = static_cast<double>(templ[r * side + c] - moved[(r - s.y0) * side + c - s.x0]);
    *tx = diff * static_cast<double>(dX[r * side + c]);
    *ty = diff * static_cast<double>(dY[r * side + c]);
  };
  forWindowPairs(s, [&](int32_t r, int32_t c, bool pair) {
    double tx, ty;
    term(r, c, &tx, &ty);
    if (pair) {
      double ux, uy;
      term(r + 1, c, &ux, &uy);
      tx += ux;
      ty += uy;
    }
    const int32_t p = (c - s.x0) & (kPartialSums - 1);
    x[p] += tx;
    y[p] += ty;
  });
  *bx = totalOf(x);
  *by = totalOf(y);
}

// The structure tensor's sums of the float products dX dX, dX dY and dY dY.
void structureTensorReference(const float* dX, const float* dY, int32_t side, const WindowClip& s, double* gxx,
                              double* gxy, double* gyy) {
  double xx[kPartialSums] = {};
  double xy[kPartialSums] = {};
  double yy[kPartialSums] = {};
  forWindowPairs(s, [&](int32_t r, int32_t c, bool pair) {
    const float a = dX[r * side + c];
    const float b = dY[r * side + c];
    double txx = static_cast<double>(a * a);
    double txy = static_cast<double>(a * b);
    double tyy = static_cast<double>(b * b);
    if (pair) {
      const float a1 = dX[(r + 1) * side + c];
      const float b1 = dY[(r + 1) * side + c];
      txx += static_cast<double>(a1 * a1);
      txy += static_cast<double>(a1 * b1);
      tyy += static_cast<double>(b1 * b1);
    }
    const int32_t p = (c - s.x0) & (kPartialSums - 1);
    xx[p] += txx;
    xy[p] += txy;
    yy[p] += tyy;
  });
  *gxx = totalOf(xx);
  *gxy = totalOf(xy);
  *gyy = totalOf(yy);
}

// What one path of the step runs: the sampler, the window sums, and the fused row for
// unclipped 9 x 9 windows (none where the machine has no faster one).
struct StepPath {
  Sampler sample;
  decltype(&mismatchReference) mismatch;
  decltype(&structureTensorReference) structureTensor;
  FullWindowMismatch fullWindow;
  lucas_kanade::FullWindowTemplate fullTemplate;
};

// Scharr derivatives scaled by 1/32 on the template window's interior of the margin
// patch, and the template values, stored by window index.
void derivatives(const float* patch, int32_t margin, const WindowClip& t, int32_t side, float* templ, float* dX,
                 float* dY) {
  for (int32_t r = t.y0; r < t.y1; ++r) {
    // Patch column c - x0 + 1 holds window column c; patch row r - y0 + 1 window row r.
    const int32_t shift = 1 - t.x0;
    const float* up = patch + (r - t.y0) * margin;
    const float* mid = up + margin;
    const float* down = mid + margin;
    for (int32_t cw = t.x0; cw < t.x1; ++cw) {
      const int32_t c = cw + shift;
      const float sRight = (3.0f / 32.0f) * (up[c + 1] + down[c + 1]) + (10.0f / 32.0f) * mid[c + 1];
      const float sLeft = (3.0f / 32.0f) * (up[c - 1] + down[c - 1]) + (10.0f / 32.0f) * mid[c - 1];
      const float tLeft = down[c - 1] - up[c - 1];
      const float tMid = down[c] - up[c];
      const float tRight = down[c + 1] - up[c + 1];
      dX[r * side + cw] = sRight - sLeft;
      dY[r * side + cw] = (3.0f / 32.0f) * (tLeft + tRight) + (10.0f / 32.0f) * tMid;
      templ[r * side + cw] = mid[c];
    }
  }
}

void trackLevel(const StepPath& path, Feature* features, int32_t* status, int32_t count,
                const LucasKanadeParameters& parameters, int32_t level, const LumaLevel& previous,
                const LumaLevel& current) {
  const int32_t w = parameters.halfWindow;
  if (w < 1 || w > kMaxHalfWindow) {
    Debug::error(format("Lucas-Kanade: half window %d is outside 1 to %d", w, kMaxHalfWindow));
  }
  if (level < 0 || level > 30) Debug::error(format("Lucas-Kanade: invalid pyramid level %d", level));
  const int32_t side = 2 * w + 1;
  const int32_t margin = side + 2;
  constexpr int32_t kMaxSide = 2 * kMaxHalfWindow + 1;
  constexpr int32_t kMaxMargin = kMaxSide + 2;
  float patch[kMaxMargin * kMaxMargin];
  float templ[kMaxSide * kMaxSide];
  float moved[kMaxSide * kMaxSide];
  float dX[kMaxSide * kMaxSide];
  float dY[kMaxSide * kMaxSide];
  const float levelScale = std::ldexp(1.0f, level);
  const float toLevel = 1.0f / levelScale;
  const double minEigenvalue = parameters.minEigenvalue;
  const FullWindowMismatch fullWindow = side == kFullSide ? path.fullWindow : nullptr;
  const lucas_kanade::FullWindowTemplate fullTemplate = side == kFullSide ? path.fullTemplate : nullptr;

  for (int32_t i = 0; i < count; ++i) {
    if (status[i] != 1) continue;
    Feature& f = features[i];
    const float px = f.previousPosition.x * toLevel;
    const float py = f.previousPosition.y * toLevel;
    const WindowClip t = clipWindow(px, py, w, previous.width, previous.height);
    const auto lostBeforeIterating = [&] {
      status[i] = 0;
      if (f.lostLevel < 0) f.lostLevel = level;
      // The position still holds the coarser level's result.
      f.position = FloatPoint2D{f.position.x * levelScale * 2.0f, f.position.y * levelScale * 2.0f};
    };
    if (t.x1 - t.x0 < 1 || t.y1 - t.y0 < 1) {
      lostBeforeIterating();
      continue;
    }
    const float tcx = px + (static_cast<float>(t.x0 + t.x1) / 2.0f - static_cast<float>(w + 1));
    const float tcy = py + (static_cast<float>(t.y0 + t.y1) / 2.0f - static_cast<float>(w + 1));
    const bool templateFull = t.x0 == 0 && t.y0 == 0 && t.x1 == side && t.y1 == side;
    // The full window's tensor, when the template row formed it.
    double fullTensor[3];
    bool haveFullTensor = false;
    PatchOrigin o;
    if (fullTemplate != nullptr && templateFull && patchOrigin(previous, margin, margin, tcx, tcy, &o) && o.ix >= 0 &&
        o.iy >= 0 && static_cast<int64_t>(o.ix) + margin < previous.width &&
        static_cast<int64_t>(o.iy) + margin < previous.height) {
      fullTemplate(previous.pixels + static_cast<int64_t>(o.iy) * previous.stride + o.ix, previous.stride, o.fx, o.fy,
                   templ, dX, dY, fullTensor);
      haveFullTensor = true;
    } else if (path.sample(previous, patch, margin, t.x1 - t.x0 + 2, t.y1 - t.y0 + 2, tcx, tcy) == -1) {
      lostBeforeIterating();
      continue;
    } else {
      derivatives(patch, margin, t, side, templ, dX, dY);
    }
    float gxPos = 2.0f * f.position.x;
    float gyPos = 2.0f * f.position.y;

    double minEig = 0.0;
    double gxx = 0.0;
    double gxy = 0.0;
    double gyy = 0.0;
    double inverseD = 0.0;
    WindowClip last{-1, -1, -1, -1};
    bool lost = false;
    float previousDx = 0.0f;
    float previousDy = 0.0f;
    for (int32_t j = 0; j < parameters.maxIterations; ++j) {
      const WindowClip g = clipWindow(gxPos, gyPos, w, current.width, current.height);
      const WindowClip s{std::max(g.x0, t.x0), std::max(g.y0, t.y0), std::min(g.x1, t.x1), std::min(g.y1, t.y1)};
      const int32_t sw = s.x1 - s.x0;
      const int32_t sh = s.y1 - s.y0;
      if (sw < 1 || sh < 1) {
        lost = true;
        break;
      }
      const float mcx = gxPos + (static_cast<float>(s.x0 + s.x1) / 2.0f - static_cast<float>(w + 1));
      const float mcy = gyPos + (static_cast<float>(s.y0 + s.y1) / 2.0f - static_cast<float>(w + 1));
      double bx = 0.0;
      double by = 0.0;
      if (fullWindow != nullptr && templateFull && sw == side && sh == side &&
          patchOrigin(current, side, side, mcx, mcy, &o) && o.ix >= 0 && o.iy >= 0 &&
          static_cast<int64_t>(o.ix) + side < current.width && static_cast<int64_t>(o.iy) + side < current.height) {
        fullWindow(current.pixels + static_cast<int64_t>(o.iy) * current.stride + o.ix, current.stride, o.fx, o.fy,
                   templ, dX, dY, &bx, &by);
      } else {
        if (path.sample(current, moved, side, sw, sh, mcx, mcy) == -1) {
          lost = true;
          break;
        }
        path.mismatch(templ, moved, dX, dY, side, s, &bx, &by);
      }
      if (s.x0 != last.x0 || s.y0 != last.y0 || s.x1 != last.x1 || s.y1 != last.y1) {
        if (haveFullTensor && sw == side && sh == side) {
          gxx = fullTensor[0];
          gxy = fullTensor[1];
          gyy = fullTensor[2];
        } else {
          path.structureTensor(dX, dY, side, s, &gxx, &gxy, &gyy);
        }
        const double d = gxx * gyy - gxy * gxy;
        if (d < DBL_EPSILON) {
          lost = true;
          break;
        }
        const double n = static_cast<double>(sw) * static_cast<double>(sh);
        minEig = (gxx + gyy - std::sqrt((gxx - gyy) * (gxx - gyy) + 4.0 * gxy * gxy)) / (2.0 * n);
        inverseD = 1.0 / d;
        last = s;
      }
      const float dx = static_cast<float>((gyy * bx - gxy * by) * inverseD);
      const float dy = static_cast<float>((gxx * by - gxy * bx) * inverseD);
      gxPos += dx;
      gyPos += dy;
      if (dx * dx + dy * dy < parameters.epsilonSquared) break;
      // Stepping back and forth across the optimum: settle in the middle.
      if (j >= 1 && std::fabs(dx + previousDx) < 0.01f && std::fabs(dy + previousDy) < 0.01f) {
        gxPos -= dx * 0.5f;
        gyPos -= dy * 0.5f;
        break;
      }
      previousDx = dx;
      previousDy = dy;
    }

    f.position = FloatPoint2D{gxPos, gyPos};
    if (minEig < minEigenvalue) {
      f.lostLevel = level;
    } else if (!lost) {
      f.quality = static_cast<float>(minEig);
    }
    if (lost) {
      status[i] = 0;
      if (f.lostLevel < 0) f.lostLevel = level;
      f.position = FloatPoint2D{gxPos * levelScale, gyPos * levelScale};
    }
  }
}

constexpr StepPath kReferencePath{&samplePatchBilinearReference, &mismatchReference, &structureTensorReference,
                                  nullptr, nullptr};
constexpr StepPath kLanesPath{&samplePatchBilinear, &mismatchReference, &structureTensorReference, nullptr, nullptr};

void trackFeaturesPyramidalLK_C(Feature* features, int32_t* status, int32_t count,
                                const LucasKanadeParameters& parameters, int32_t level, const LumaLevel& previous,
                                const LumaLevel& current) {
  trackLevel(kReferencePath, features, status, count, parameters, level, previous, current);
}

void trackFeaturesPyramidalLK_Lanes(Feature* features, int32_t* status, int32_t count,
                                    const LucasKanadeParameters& parameters, int32_t level, const LumaLevel& previous,
                                    const LumaLevel& current) {
  trackLevel(kLanesPath, features, status, count, parameters, level, previous, current);
}

#ifdef STELMAR_LUCAS_KANADE_X86
void trackFeaturesPyramidalLK_AVX2(Feature* features, int32_t* status, int32_t count,
                                   const LucasKanadeParameters& parameters, int32_t level, const LumaLevel& previous,
                                   const LumaLevel& current) {
  static constexpr StepPath path{&samplePatchBilinear, &mismatchReference, &structureTensorReference,
                                 &lucas_kanade::FullWindowMismatch_AVX2, &lucas_kanade::FullWindowTemplate_AVX2};
  trackLevel(path, features, status, count, parameters, level, previous, current);
}
#endif

std::vector<LucasKanadeVariant> buildVariants() {
  std::vector<LucasKanadeVariant> v = {
      {"trackFeaturesPyramidalLK_C", true, &trackFeaturesPyramidalLK_C},
      {"trackFeaturesPyramidalLK_" STELMAR_KERNEL_LANES, true, &trackFeaturesPyramidalLK_Lanes},
  };
#ifdef STELMAR_LUCAS_KANADE_X86
  v.push_back({"trackFeaturesPyramidalLK_AVX2", cpuHasAvx2(), &trackFeaturesPyramidalLK_AVX2});
#endif
  return v;
}

const LucasKanadeVariant& activeVariant() {
  static const LucasKanadeVariant& active = widestSupportedVariant(lucasKanadeVariants());
  return active;
}

}  // namespace

const std::vector<LucasKanadeVariant>& lucasKanadeVariants() {
  static const std::vector<LucasKanadeVariant> variants = buildVariants();
  return variants;
}

const char* activeLucasKanade() { return activeVariant().name; }

void trackFeaturesPyramidalLK(Feature* features, int32_t* status, int32_t count, const LucasKanadeParameters& parameters,
                              int32_t level, const LumaLevel& previous, const LumaLevel& current) {
  activeVariant().track(features, status, count, parameters, level, previous, current);
}

void trackFeaturesPyramidalLKReference(Feature* features, int32_t* status, int32_t count,
                                       const LucasKanadeParameters& parameters, int32_t level,
                                       const LumaLevel& previous, const LumaLevel& current) {
  trackFeaturesPyramidalLK_C(features, status, count, parameters, level, previous, current);
}

}  // namespace stelmar
