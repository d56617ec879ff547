#pragma once

// The vector body of the 5-tap halving for any lane count: DownsampleGaussian5Tap.cpp
// makes the 8-lane rows of the baseline instruction set, DownsampleGaussian5TapX86.cpp
// the 16-lane rows inside its AVX2 region. The standard headers come first so that none
// of them lands in such a region.
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/DownsampleGaussian5Tap.h"

namespace stelmar::downsample_5tap {

// Index i of a line of n pixels mirrored about both edges with the edge pixel repeated.
int32_t mirrored(int32_t i, int32_t n);
// Raises unless the target is the source halved, rounded up, and both hold their pixels.
void checkSizes(const LumaLevel& source, const LumaTarget& target);

// Internal to each file that makes rows from it: the two are compiled for different
// instruction sets, and no function of one may stand in for the other's.
namespace {

template <typename Vector, typename Element>
inline __attribute__((always_inline)) Vector loadVector(const Element* p) {
  Vector v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Lanes 0, 2, 4, ... and 1, 3, 5, ... of the pair (a, b).
template <typename Words>
inline __attribute__((always_inline)) Words evens(Words a, Words b) {
  if constexpr (sizeof(Words) == 16) {
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
  } else {
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  }
}
template <typename Words>
inline __attribute__((always_inline)) Words odds(Words a, Words b) {
  if constexpr (sizeof(Words) == 16) {
    return __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
  } else {
    return __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  }
}

// Bytes holds as many unsigned bytes as Words holds 16-bit lanes.
template <typename Bytes, typename Words>
struct Rows {
  static constexpr int32_t kLanes = static_cast<int32_t>(sizeof(Bytes));
  static_assert(sizeof(Words) == 2 * sizeof(Bytes));

  static inline __attribute__((always_inline)) Words widen(const uint8_t* p) {
    return __builtin_convertvector(loadVector<Bytes>(p), Words);
  }

  // The vertical sums of one target row's five source rows, at most 16 x 255 per column.
  static void columnSums(const uint8_t* const* rows, int32_t width, uint16_t* __restrict sums) {
    int32_t x = 0;
    for (; x + kLanes <= width; x += kLanes) {
      const Words v = widen(rows[0] + x) + widen(rows[4] + x) + 4 * (widen(rows[1] + x) + widen(rows[3] + x)) +
                      6 * widen(rows[2] + x);
      std::memcpy(sums + x, &v, sizeof v);
    }
    for (; x < width; ++x) {
      sums[x] = static_cast<uint16_t>(rows[0][x] + rows[4][x] + 4 * (rows[1][x] + rows[3][x]) + 6 * rows[2][x]);
    }
  }

  // One target row from the column sums, which hold the mirrored columns -2 and -1 before
  // column 0 and the two past the last after it. The full sum is at most 256 x 255 + 128,
  // so 16 bits hold it. A group of targets reads 2 x kLanes + 4 sums, the last ones up to
  // 3 past the mirrored columns, only into lanes it drops.
  static void rowFromSums(const uint16_t* __restrict sums, uint8_t* __restrict out, int32_t width) {
    int32_t i = 0;
    const Words half = Words{} + 128;
    for (; i + kLanes <= width; i += kLanes) {
      const uint16_t* s = sums + 2 * i;
      const Words a0 = loadVector<Words>(s), a1 = loadVector<Words>(s + kLanes);
      const Words b0 = loadVector<Words>(s + 2), b1 = loadVector<Words>(s + 2 + kLanes);
      const Words c0 = loadVector<Words>(s + 4), c1 = loadVector<Words>(s + 4 + kLanes);
      const Words v =
          (evens(a0, a1) + evens(c0, c1) + 4 * (odds(a0, a1) + odds(b0, b1)) + 6 * evens(b0, b1) + half) >> 8;
      const Bytes bytes = __builtin_convertvector(v, Bytes);
      std::memcpy(out + i, &bytes, sizeof bytes);
    }
    for (; i < width; ++i) {
      const uint16_t* s = sums + 2 * i;
      out[i] = static_cast<uint8_t>((s[0] + s[4] + 4 * (s[1] + s[3]) + 6 * s[2] + 128) >> 8);
    }
  }

  static void run(const LumaLevel& source, const LumaTarget& target) {
    checkSizes(source, target);
    const int32_t w = source.width;
    // Two mirrored columns on each side, and room for the last group's reads past them.
    std::vector<uint16_t> sums(static_cast<size_t>(w) + 4 + 2 * kLanes + 4, 0);
    uint16_t* columns = sums.data() + 2;
    for (int32_t j = 0; j < target.height; ++j) {
      const uint8_t* rows[5];
      for (int32_t k = 0; k < 5; ++k) {
        rows[k] = source.pixels + static_cast<int64_t>(mirrored(2 * j - 2 + k, source.height)) * source.stride;
      }
      columnSums(rows, w, columns);
      columns[-2] = columns[mirrored(-2, w)];
      columns[-1] = columns[mirrored(-1, w)];
      columns[w] = columns[mirrored(w, w)];
      columns[w + 1] = columns[mirrored(w + 1, w)];
      rowFromSums(sums.data(), target.pixels + static_cast<int64_t>(j) * target.stride, target.width);
    }
  }
};

}  // namespace
}  // namespace stelmar::downsample_5tap
