// The AVX2 row of the segment test, chosen at run time by SegmentTest.cpp.
#include "analysis/SegmentTest.h"

#ifdef STELMAR_SEGMENT_TEST_X86

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "analysis/KernelVariant.h"

STELMAR_AVX2_REGION_BEGIN
#include "analysis/SegmentTestLanes.h"

namespace stelmar {

int32_t SegmentTestRow_AVX2(const uint8_t* centre, int64_t stride, int32_t width, int32_t* columns,
                            int32_t* responses) {
  using I8x32 = int8_t __attribute__((vector_size(32)));
  using U8x32 = uint8_t __attribute__((vector_size(32)));
  return segment_test::rowLanes<I8x32, U8x32>(centre, stride, width, columns, responses);
}

}  // namespace stelmar

STELMAR_AVX2_REGION_END

#endif
