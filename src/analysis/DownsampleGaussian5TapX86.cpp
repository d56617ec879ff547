// The AVX2 rows of the 5-tap halving, chosen at run time by DownsampleGaussian5Tap.cpp.
#include "analysis/DownsampleGaussian5Tap.h"

#ifdef STELMAR_DOWNSAMPLE_5TAP_X86

#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/KernelVariant.h"

STELMAR_AVX2_REGION_BEGIN
#include "analysis/DownsampleGaussian5TapLanes.h"

namespace stelmar {

void downsampleGaussian5Tap_AVX2(const LumaLevel& source, const LumaTarget& target) {
  using U8x16 = uint8_t __attribute__((vector_size(16)));
  using U16x16 = uint16_t __attribute__((vector_size(32)));
  downsample_5tap::Rows<U8x16, U16x16>::run(source, target);
}

}  // namespace stelmar

STELMAR_AVX2_REGION_END

#endif
