#pragma once

// The vector body of the segment test rows, for any lane count: SegmentTest.cpp makes the
// 16-lane row of the baseline instruction set, SegmentTestX86.cpp the 32-lane row inside
// its AVX2 region. The standard headers come first so that none of them lands in such a
// region.
#include <cstdint>
#include <cstring>

#include "analysis/SegmentTest.h"

namespace stelmar::segment_test {

template <typename Lanes>
inline __attribute__((always_inline)) Lanes loadLanes(const uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename Lanes>
inline __attribute__((always_inline)) bool anyLane(Lanes v) {
  uint64_t words[sizeof v / 8];
  std::memcpy(words, &v, sizeof v);
  uint64_t any = 0;
  for (const uint64_t w : words) any |= w;
  return any != 0;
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
inline __attribute__((always_inline)) int32_t rowLanes(const uint8_t* centre, int64_t stride, int32_t width,
                                                       int32_t* columns, int32_t* responses) {
  static_assert(sizeof(Lanes) == sizeof(Unsigned));
  constexpr int32_t kLanes = static_cast<int32_t>(sizeof(Lanes));
  int64_t offsets[kRingSize];
  for (int32_t k = 0; k < kRingSize; ++k) offsets[k] = kRingY[k] * stride + kRingX[k];
  const Unsigned sign = Unsigned{} + static_cast<uint8_t>(0x80);
  const Unsigned threshold = Unsigned{} + static_cast<uint8_t>(kThreshold);
  int32_t found = 0;
  int32_t x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const uint8_t* p = centre + x;
    const Unsigned c = loadLanes<Unsigned>(p);
    // centre + threshold and centre - threshold, saturated at 255 and 0: nothing is
    // brighter than 255 or darker than 0.
    Unsigned high = c + threshold;
    high |= reinterpret_cast<Unsigned>(high < c);
    Unsigned low = c - threshold;
    low &= ~reinterpret_cast<Unsigned>(low > c);
    const Lanes highSigned = reinterpret_cast<Lanes>(high ^ sign);
    const Lanes lowSigned = reinterpret_cast<Lanes>(low ^ sign);
    Lanes brighter[kRingSize];
    Lanes darker[kRingSize];
    const auto classify = [&](int32_t k) {
      const Lanes v = reinterpret_cast<Lanes>(loadLanes<Unsigned>(p + offsets[k]) ^ sign);
      brighter[k] = v > highSigned;
      darker[k] = v < lowSigned;
    };
    // A run of 9 holds two neighbouring compass points.
    for (int32_t k = 0; k < kRingSize; k += 4) classify(k);
    const Lanes possible = (brighter[0] & brighter[4]) | (brighter[4] & brighter[8]) | (brighter[8] & brighter[12]) |
                           (brighter[12] & brighter[0]) | (darker[0] & darker[4]) | (darker[4] & darker[8]) |
                           (darker[8] & darker[12]) | (darker[12] & darker[0]);
    if (!anyLane(possible)) continue;
    for (int32_t k = 0; k < kRingSize; ++k) {
      if (k % 4 != 0) classify(k);
    }
    const Lanes corner = runOfNine(brighter) | runOfNine(darker);
    uint64_t words[kLanes / 8];
    std::memcpy(words, &corner, sizeof words);
    for (int32_t w = 0; w < kLanes / 8; ++w) {
      for (uint64_t bits = words[w]; bits != 0;) {
        const int32_t bit = __builtin_ctzll(bits);
        const int32_t lane = 8 * w + bit / 8;
        bits &= ~(uint64_t{0xFF} << (bit & ~7));
        columns[found] = x + lane;
        responses[found] = response(p + lane, stride);
        ++found;
      }
    }
  }
  if (x < width) {
    const int32_t tail = SegmentTestRow_C(centre + x, stride, width - x, columns + found, responses + found);
    for (int32_t i = found; i < found + tail; ++i) columns[i] += x;
    found += tail;
  }
  return found;
}

}  // namespace stelmar::segment_test
