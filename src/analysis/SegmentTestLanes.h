#pragma once

// The vector body of the segment test rows, for any lane count: SegmentTest.cpp makes the
// 16-lane row of the baseline instruction set, SegmentTestX86.cpp the 32-lane row inside
// its AVX2 region. That file includes the standard and intrinsics headers before its
// region, so that none of their functions is compiled for AVX2.
#include <cstdint>
#include <cstring>

#include "analysis/SegmentTest.h"

#ifdef STELMAR_SEGMENT_TEST_X86
#include <immintrin.h>
#endif

namespace stelmar::segment_test {
// Internal to each file that makes rows from it: the two are compiled for different
// instruction sets, and no function of one may stand in for the other's.
namespace {

template <typename Lanes>
inline __attribute__((always_inline)) Lanes loadLanes(const uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bit i set where lane i of a mask of signed bytes is set: one instruction on x86 (the
// 32-lane rows are made only inside an AVX2 region).
template <typename Lanes>
inline __attribute__((always_inline)) uint32_t laneBits(Lanes mask) {
  static_assert(sizeof(Lanes) <= 32);
#ifdef STELMAR_SEGMENT_TEST_X86
  if constexpr (sizeof(Lanes) == 32) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(mask)));
  }
#endif
#ifdef __SSE2__
  if constexpr (sizeof(Lanes) == 16) {
    return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
  }
#endif
  uint32_t bits = 0;
  for (uint32_t i = 0; i < sizeof(Lanes); ++i) bits |= (mask[i] < 0 ? 1u : 0u) << i;
  return bits;
}

// Whether 9 consecutive masks of the cyclic 16 are set, lane by lane: pairs, then runs of
// 4 and 8, then the ninth.
template <typename Lanes>
inline __attribute__((always_inline)) Lanes runOfNine(const Lanes* m) {
  Lanes two[kRingSize];
  Lanes four[kRingSize];
  for (int32_t k = 0; k < kRingSize; ++k) two[k] = m[k] & m[(k + 1) % kRingSize];
  for (int32_t k = 0; k < kRingSize; ++k) four[k] = two[k] & two[(k + 2) % kRingSize];
  Lanes any = {};
  for (int32_t k = 0; k < kRingSize; ++k) any |= four[k] & four[(k + 4) % kRingSize] & m[(k + 8) % kRingSize];
  return any;
}

// Lanes and Unsigned are vectors of as many signed and unsigned bytes. Pixels and the
// centre's bounds are compared with their sign bits flipped, which orders the bytes as
// unsigned in signed comparisons.
template <typename Lanes, typename Unsigned>
struct RowLanes {
  static constexpr int32_t kLanes = static_cast<int32_t>(sizeof(Lanes));
  static_assert(sizeof(Lanes) == sizeof(Unsigned));

  const uint8_t* centre;
  int64_t stride;
  int32_t* columns;
  int32_t* responses;
  int64_t offsets[kRingSize];
  int32_t found = 0;

  // The corners of the block at x0 from its lane firstLane on.
  inline __attribute__((always_inline)) void block(int32_t x0, int32_t firstLane) {
    const Unsigned sign = Unsigned{} + static_cast<uint8_t>(0x80);
    const Unsigned threshold = Unsigned{} + static_cast<uint8_t>(kThreshold);
    const uint8_t* p = centre + x0;
    const Unsigned c = loadLanes<Unsigned>(p);
    // centre + threshold and centre - threshold, saturated at 255 and 0: nothing is
    // brighter than 255 or darker than 0.
    Unsigned high = c + threshold;
    high |= reinterpret_cast<Unsigned>(high < c);
    Unsigned low = c - threshold;
    low &= ~reinterpret_cast<Unsigned>(low > c);
    const Lanes highSigned = reinterpret_cast<Lanes>(high ^ sign);
    const Lanes lowSigned = reinterpret_cast<Lanes>(low ^ sign);
    const auto ring = [&](int32_t k) __attribute__((always_inline)) {
      return reinterpret_cast<Lanes>(loadLanes<Unsigned>(p + offsets[k]) ^ sign);
    };
    // A run of 9 holds two neighbouring compass points.
    Lanes compass[4];
    for (int32_t k = 0; k < 4; ++k) compass[k] = ring(4 * k);
    Lanes b[4];
    Lanes d[4];
    for (int32_t k = 0; k < 4; ++k) {
      b[k] = compass[k] > highSigned;
      d[k] = compass[k] < lowSigned;
    }
    const uint32_t first = ~0u << firstLane;
    const bool brighter = (laneBits((b[0] & b[1]) | (b[1] & b[2]) | (b[2] & b[3]) | (b[3] & b[0])) & first) != 0;
    const bool darker = (laneBits((d[0] & d[1]) | (d[1] & d[2]) | (d[2] & d[3]) | (d[3] & d[0])) & first) != 0;
    if (!brighter && !darker) return;
    Lanes corner = {};
    Lanes masks[kRingSize];
    if (brighter) {
      for (int32_t k = 0; k < kRingSize; ++k) masks[k] = ring(k) > highSigned;
      corner |= runOfNine(masks);
    }
    if (darker) {
      for (int32_t k = 0; k < kRingSize; ++k) masks[k] = ring(k) < lowSigned;
      corner |= runOfNine(masks);
    }
    for (uint32_t bits = laneBits(corner) & first; bits != 0; bits &= bits - 1) {
      const int32_t lane = __builtin_ctz(bits);
      columns[found] = x0 + lane;
      responses[found] = response(p + lane, stride);
      ++found;
    }
  }
};

template <typename Lanes, typename Unsigned>
inline __attribute__((always_inline)) int32_t rowLanes(const uint8_t* centre, int64_t stride, int32_t width,
                                                       int32_t* columns, int32_t* responses) {
  RowLanes<Lanes, Unsigned> row{centre, stride, columns, responses, {}};
  for (int32_t k = 0; k < kRingSize; ++k) row.offsets[k] = kRingY[k] * stride + kRingX[k];
  constexpr int32_t kLanes = RowLanes<Lanes, Unsigned>::kLanes;
  int32_t x = 0;
  for (; x + kLanes <= width; x += kLanes) row.block(x, 0);
  if (x < width && width >= kLanes) {
    // The last pixels as the end of a block that overlaps the one before.
    row.block(width - kLanes, x - (width - kLanes));
  } else if (x < width) {
    const int32_t tail = SegmentTestRow_C(centre + x, stride, width - x, columns + row.found, responses + row.found);
    for (int32_t i = row.found; i < row.found + tail; ++i) columns[i] += x;
    row.found += tail;
  }
  return row.found;
}

}  // namespace
}  // namespace stelmar::segment_test
