#include "analysis/PyramidResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stelmar {

namespace {

constexpr int32_t kOne = 128;
constexpr int32_t kShift = 14;  // two 7-bit weights
constexpr uint32_t kHalf = 1u << (kShift - 1);

struct Tap {
  int32_t first;
  int32_t second;
  int32_t weight;  // of the second pixel, 0 .. 127
};

// The taps of every target index along one axis.
std::vector<Tap> taps(int32_t sourceSize, int32_t targetSize) {
  std::vector<Tap> result(static_cast<size_t>(targetSize));
  const double ratio = static_cast<double>(sourceSize) / static_cast<double>(targetSize);
  for (int32_t i = 0; i < targetSize; ++i) {
    const double s = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(sourceSize - 1));
    int32_t first = static_cast<int32_t>(std::floor(s));
    int32_t weight = static_cast<int32_t>(std::lround((s - first) * kOne));
    if (weight == kOne) {
      ++first;
      weight = 0;
    }
    first = std::min(first, sourceSize - 1);
    result[static_cast<size_t>(i)] = Tap{first, std::min(first + 1, sourceSize - 1), weight};
  }
  return result;
}

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

// 2 x 2 block means of one target row: (a + b + c + d + 2) >> 2, which is what the
// general blend gives with all four weights at one half.
void halveRow(const uint8_t* __restrict top, const uint8_t* __restrict bottom, uint8_t* __restrict out,
              int32_t width) {
  int32_t i = 0;
  const U16x8 low = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const U16x8 two = {2, 2, 2, 2, 2, 2, 2, 2};
  for (; i + 16 <= width; i += 16) {
    U16x8 result[2];
    for (int32_t half = 0; half < 2; ++half) {
      U16x8 a;
      U16x8 b;
      std::memcpy(&a, top + 2 * i + 16 * half, 16);
      std::memcpy(&b, bottom + 2 * i + 16 * half, 16);
      // Each 16-bit lane holds a horizontal pair: low byte the left pixel.
      result[half] = ((a & low) + (a >> 8) + (b & low) + (b >> 8) + two) >> 2;
    }
    const U8x16 packed = __builtin_shufflevector(reinterpret_cast<U8x16>(result[0]), reinterpret_cast<U8x16>(result[1]),
                                                 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    std::memcpy(out + i, &packed, 16);
  }
  for (; i < width; ++i) {
    out[i] = static_cast<uint8_t>(
        (top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1] + 2) >> 2);
  }
}

// The vertical blend of one source row pair over columns [first, last]: at most 255 x 128
// per column, so it fits 16 bits unrounded and the horizontal blend gives exactly the
// four-tap sum.
void blendRows(const uint8_t* __restrict r0, const uint8_t* __restrict r1, uint16_t wy0, uint16_t wy1,
               uint16_t* __restrict v, int32_t first, int32_t last) {
  int32_t c = first;
  const U16x8 w0 = U16x8{} + wy0;
  const U16x8 w1 = U16x8{} + wy1;
  const U8x16 zero = {};
  for (; c + 16 <= last + 1; c += 16) {
    U8x16 a;
    U8x16 b;
    std::memcpy(&a, r0 + c, 16);
    std::memcpy(&b, r1 + c, 16);
    // Little-endian lanes: a byte interleaved with a zero byte is its 16-bit value.
    const U16x8 aLow = reinterpret_cast<U16x8>(
        __builtin_shufflevector(a, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const U16x8 aHigh = reinterpret_cast<U16x8>(
        __builtin_shufflevector(a, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    const U16x8 bLow = reinterpret_cast<U16x8>(
        __builtin_shufflevector(b, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const U16x8 bHigh = reinterpret_cast<U16x8>(
        __builtin_shufflevector(b, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    const U16x8 low = w0 * aLow + w1 * bLow;
    const U16x8 high = w0 * aHigh + w1 * bHigh;
    std::memcpy(v + c, &low, 16);
    std::memcpy(v + c + 8, &high, 16);
  }
  for (; c <= last; ++c) v[c] = static_cast<uint16_t>(wy0 * r0[c] + wy1 * r1[c]);
}

// The horizontal blend of one target row from the vertical blends. The second tap is
// always the first plus one, or has weight 0 where the first is clamped to the last
// column, so each output reads one adjacent pair of blends and one pair of weights.
void blendColumns(const uint16_t* __restrict v, const int32_t* __restrict first, const int16_t* __restrict weights,
                  uint8_t* __restrict out, int32_t width) {
  int32_t x = 0;
#if defined(__SSE2__)
  // Each pair (v[a], v[a + 1]) against (w0, w1) is one lane of a multiply-add: signed
  // 16-bit inputs (blends up to 32640, weights up to 128), an exact 32-bit sum.
  const __m128i half = _mm_set1_epi32(static_cast<int32_t>(kHalf));
  const auto pairsAt = [&](int32_t i) {
    uint32_t p[4];
    for (int32_t k = 0; k < 4; ++k) std::memcpy(&p[k], v + first[i + k], sizeof(uint32_t));
    return _mm_set_epi32(static_cast<int32_t>(p[3]), static_cast<int32_t>(p[2]), static_cast<int32_t>(p[1]),
                         static_cast<int32_t>(p[0]));
  };
  for (; x + 8 <= width; x += 8) {
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 2 * x));
    const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 2 * x + 8));
    const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairsAt(x), w0), half), kShift);
    const __m128i b = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairsAt(x + 4), w1), half), kShift);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), packed);
  }
#endif
  for (; x < width; ++x) {
    const int32_t a = first[x];
    const uint32_t sum = static_cast<uint32_t>(weights[2 * x]) * v[a] + static_cast<uint32_t>(weights[2 * x + 1]) * v[a + 1];
    out[x] = static_cast<uint8_t>((sum + kHalf) >> kShift);
  }
}

}  // namespace

void resampleLumaReference(const LumaLevel& source, const LumaTarget& target) {
  const std::vector<Tap> columns = taps(source.width, target.width);
  const std::vector<Tap> rows = taps(source.height, target.height);
  for (int32_t y = 0; y < target.height; ++y) {
    const Tap& ty = rows[static_cast<size_t>(y)];
    const uint8_t* r0 = source.pixels + static_cast<int64_t>(ty.first) * source.stride;
    const uint8_t* r1 = source.pixels + static_cast<int64_t>(ty.second) * source.stride;
    uint8_t* out = target.pixels + static_cast<int64_t>(y) * target.stride;
    for (int32_t x = 0; x < target.width; ++x) {
      const Tap& tx = columns[static_cast<size_t>(x)];
      const uint32_t wx1 = static_cast<uint32_t>(tx.weight);
      const uint32_t wx0 = kOne - wx1;
      const uint32_t wy1 = static_cast<uint32_t>(ty.weight);
      const uint32_t wy0 = kOne - wy1;
      const uint32_t sum = wy0 * (wx0 * r0[tx.first] + wx1 * r0[tx.second]) +
                           wy1 * (wx0 * r1[tx.first] + wx1 * r1[tx.second]);
      out[x] = static_cast<uint8_t>((sum + kHalf) >> kShift);
    }
  }
}

void resampleLuma(const LumaLevel& source, const LumaTarget& target) {
  if (source.width == 2 * target.width && source.height == 2 * target.height) {
    for (int32_t y = 0; y < target.height; ++y) {
      const uint8_t* top = source.pixels + static_cast<int64_t>(2 * y) * source.stride;
      halveRow(top, top + source.stride, target.pixels + static_cast<int64_t>(y) * target.stride, target.width);
    }
    return;
  }
  const std::vector<Tap> columns = taps(source.width, target.width);
  const std::vector<Tap> rows = taps(source.height, target.height);
  // Only the source columns some tap reads are blended vertically; one more column is
  // kept so that a clamped last tap (weight 0) still reads a pair.
  const int32_t firstColumn = columns.front().first;
  const int32_t lastColumn = columns.back().second;
  std::vector<uint16_t> blended(static_cast<size_t>(lastColumn) + 2, 0);
  std::vector<int32_t> first(columns.size());
  std::vector<int16_t> weights(2 * columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    first[i] = columns[i].first;
    weights[2 * i] = static_cast<int16_t>(kOne - columns[i].weight);
    weights[2 * i + 1] = static_cast<int16_t>(columns[i].weight);
  }
  for (int32_t y = 0; y < target.height; ++y) {
    const Tap& ty = rows[static_cast<size_t>(y)];
    blendRows(source.pixels + static_cast<int64_t>(ty.first) * source.stride,
              source.pixels + static_cast<int64_t>(ty.second) * source.stride, static_cast<uint16_t>(kOne - ty.weight),
              static_cast<uint16_t>(ty.weight), blended.data(), firstColumn, lastColumn);
    blendColumns(blended.data(), first.data(), weights.data(), target.pixels + static_cast<int64_t>(y) * target.stride,
                 target.width);
  }
}

}  // namespace stelmar
