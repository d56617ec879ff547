#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The segment test of the histogram corner generator: a pixel is a corner when 9
// consecutive pixels of the 16 on the radius-3 ring around it are all brighter than it by
// more than the threshold, or all darker by more than it. Each row has a plain reference
// (`..._C`) that classifies every ring pixel through the difference table, and faster
// rows that reject most pixels on the four compass points of the ring first; the entry
// point runs the fastest row this machine has, chosen once on first use, and every row
// gives the reference's corners and responses.

#if defined(__x86_64__) || defined(__i386__)
#define STELMAR_SEGMENT_TEST_X86 1
#endif

namespace stelmar {

namespace segment_test {

constexpr int32_t kThreshold = 50;
constexpr int32_t kRun = 9;
constexpr int32_t kRingSize = 16;
// How far the ring reaches from its centre along each axis.
constexpr int32_t kReach = 3;

// The ring clockwise from the pixel straight above the centre; entries 0, 4, 8 and 12
// are the compass points.
constexpr std::array<int32_t, kRingSize> kRingX = {0, 1, 2, 3, 3, 3, 2, 1, 0, -1, -2, -3, -3, -3, -2, -1};
constexpr std::array<int32_t, kRingSize> kRingY = {-3, -3, -2, -1, 0, 1, 2, 3, 3, 3, 2, 1, 0, -1, -2, -3};

enum Class : uint8_t { kSimilar = 0, kBrighter = 1, kDarker = 2 };

// The class of every difference ring pixel - centre, -255 .. 255, at index difference + 255.
const std::array<uint8_t, 511>& differenceClasses();

// The response of a corner: the larger of the summed excess over the threshold of the
// brighter ring pixels and that of the darker ones.
int32_t response(const uint8_t* centre, int64_t stride);

}  // namespace segment_test

// The segment test over width pixels of one row, from centre on; every ring reads up to
// 3 pixels beyond the row and 3 rows above and below, which the caller keeps inside the
// image. Writes the columns (counted from centre) of the corners in increasing order and
// their responses, and returns how many there are (at most width).
using SegmentTestRow = int32_t (*)(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns,
                                   int32_t* responses);

int32_t SegmentTestRow_C(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns, int32_t* responses);
int32_t segmentTestRow(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns, int32_t* responses);

// Every compiled row, the reference first and then up to the widest instruction set.
struct SegmentTestVariant {
  const char* name;
  bool supported;  // whether this machine can run it
  SegmentTestRow row;
};
const std::vector<SegmentTestVariant>& segmentTestVariants();
const char* activeSegmentTest();

#ifdef STELMAR_SEGMENT_TEST_X86
int32_t SegmentTestRow_AVX2(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns,
                            int32_t* responses);
#endif

}  // namespace stelmar
