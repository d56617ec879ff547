/*
 * Finds corners along a row by comparing each pixel with the sixteen on a ring around it.
 * segmentTestRow calls through the variant table, whose choice is made once and kept in a static.
 * The plain row classifies by table and measures runs; the vector rows use response from here for
 * each corner, and the plain row when the width is less than one block.
 */
#include "analysis/SegmentTest.h"

#include <algorithm>

#include "analysis/KernelVariant.h"
#include "analysis/SegmentTestLanes.h"

namespace stelmar {

namespace segment_test {

// The comparisons are strict: 50 is similar, 51 brighter and -51 darker. Index 0 holds -255 and
// index 510 holds 255.
const std::array<uint8_t, 511>& differenceClasses() {
  static const std::array<uint8_t, 511> table = [] {
    std::array<uint8_t, 511> t{};
    for (int32_t d = -255; d <= 255; ++d) {
      t[static_cast<size_t>(d + 255)] = d > kThreshold ? kBrighter : d < -kThreshold ? kDarker : kSimilar;
    }
    return t;
  }();
  return table;
}

// Does not check for a run itself. Ten pixels at +60 and six at -55 give sums of 100 and 30, so
// 100 is returned.
int32_t response(const uint8_t* centre, int64_t stride) {
  const std::array<uint8_t, 511>& classes = differenceClasses();
  int32_t brighter = 0;
  int32_t darker = 0;
  for (int32_t k = 0; k < kRingSize; ++k) {
    const int32_t d = centre[kRingY[k] * stride + kRingX[k]] - centre[0];
    const uint8_t c = classes[static_cast<size_t>(d + 255)];
    if (c == kBrighter) brighter += d - kThreshold;
    if (c == kDarker) darker += -d - kThreshold;
  }
  return std::max(brighter, darker);
}

}  // namespace segment_test

namespace {

using namespace segment_test;

// The longest run of the class around the ring, counted twice around so that a run
// across entry 0 is whole.
int32_t longestRun(const uint8_t* classes, uint8_t kind) {
  int32_t longest = 0;
  int32_t run = 0;
  for (int32_t i = 0; i < 2 * kRingSize; ++i) {
    run = classes[i % kRingSize] == kind ? run + 1 : 0;
    // A ring all of one class would count to 32, hence the cap at 16. Entries 12 to 15 and 0 to 4
    // reach 9 at i = 20.
    longest = std::max(longest, std::min(run, kRingSize));
  }
  return longest;
}

int32_t SegmentTestRow_Lanes(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns,
                             int32_t* responses) {
  using I8x16 = int8_t __attribute__((vector_size(16)));
  using U8x16 = uint8_t __attribute__((vector_size(16)));
  return rowLanes<I8x16, U8x16>(centre, stride, width, columns, responses);
}

std::vector<SegmentTestVariant> buildVariants() {
  std::vector<SegmentTestVariant> v = {
      {"SegmentTestRow_C", true, &SegmentTestRow_C},
      {"SegmentTestRow_" STELMAR_KERNEL_LANES, true, &SegmentTestRow_Lanes},
  };
#ifdef STELMAR_SEGMENT_TEST_X86
  // Listed even where the processor lacks AVX2, so check supported before calling row.
  v.push_back({"SegmentTestRow_AVX2", cpuHasAvx2(), &SegmentTestRow_AVX2});
#endif
  return v;
}

// The reference stays valid because the variant vector is a static that is not changed after it is
// built.
const SegmentTestVariant& activeVariant() {
  static const SegmentTestVariant& active = widestSupportedVariant(segmentTestVariants());
  return active;
}

}  // namespace

int32_t SegmentTestRow_C(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns, int32_t* responses) {
  const std::array<uint8_t, 511>& table = differenceClasses();
  int32_t found = 0;
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* p = centre + x;
    uint8_t classes[kRingSize];
    for (int32_t k = 0; k < kRingSize; ++k) {
      classes[k] = table[static_cast<size_t>(p[kRingY[k] * stride + kRingX[k]] - p[0] + 255)];
    }
    // At most one class can pass, since two runs of 9 would need 18 of the 16 entries.
    if (longestRun(classes, kBrighter) >= kRun || longestRun(classes, kDarker) >= kRun) {
      columns[found] = x;
      responses[found] = response(p, stride);
      ++found;
    }
  }
  return found;
}

const std::vector<SegmentTestVariant>& segmentTestVariants() {
  static const std::vector<SegmentTestVariant> variants = buildVariants();
  return variants;
}

const char* activeSegmentTest() { return activeVariant().name; }

int32_t segmentTestRow(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns, int32_t* responses) {
  return activeVariant().row(centre, stride, width, columns, responses);
}

}  // namespace stelmar
