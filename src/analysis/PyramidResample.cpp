#include "analysis/PyramidResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
  // Only the source columns some tap reads are blended vertically.
  const int32_t firstColumn = columns.front().first;
  const int32_t lastColumn = columns.back().second;
  std::vector<uint16_t> blended(static_cast<size_t>(lastColumn + 1));
  std::vector<int32_t> first(columns.size());
  std::vector<int32_t> second(columns.size());
  std::vector<uint32_t> weight0(columns.size());
  std::vector<uint32_t> weight1(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    first[i] = columns[i].first;
    second[i] = columns[i].second;
    weight1[i] = static_cast<uint32_t>(columns[i].weight);
    weight0[i] = kOne - weight1[i];
  }
  for (int32_t y = 0; y < target.height; ++y) {
    const Tap& ty = rows[static_cast<size_t>(y)];
    const uint8_t* __restrict r0 = source.pixels + static_cast<int64_t>(ty.first) * source.stride;
    const uint8_t* __restrict r1 = source.pixels + static_cast<int64_t>(ty.second) * source.stride;
    const uint16_t wy1 = static_cast<uint16_t>(ty.weight);
    const uint16_t wy0 = static_cast<uint16_t>(kOne - ty.weight);
    uint16_t* __restrict v = blended.data();
    // At most 255 x 128 per column: the vertical blend fits 16 bits unrounded, so the
    // horizontal blend below gives exactly the four-tap sum.
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
      v[c] = static_cast<uint16_t>(wy0 * r0[c] + wy1 * r1[c]);
    }
    uint8_t* __restrict out = target.pixels + static_cast<int64_t>(y) * target.stride;
    const int32_t* __restrict a = first.data();
    const int32_t* __restrict b = second.data();
    const uint32_t* __restrict w0 = weight0.data();
    const uint32_t* __restrict w1 = weight1.data();
    for (int32_t x = 0; x < target.width; ++x) {
      out[x] = static_cast<uint8_t>((w0[x] * v[a[x]] + w1[x] * v[b[x]] + kHalf) >> kShift);
    }
  }
}

}  // namespace stelmar
