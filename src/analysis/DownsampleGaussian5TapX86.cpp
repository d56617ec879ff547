// The AVX2 rows of the 5-tap halving, chosen at run time by DownsampleGaussian5Tap.cpp.
#include "analysis/DownsampleGaussian5Tap.h"

#ifdef STELMAR_DOWNSAMPLE_5TAP_X86

#include <cstdint>
#include <cstring>
#include <vector>

// The region's functions, the lane templates' instances among them, get AVX2; clang
// takes the region by its own pragma.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "analysis/DownsampleGaussian5TapLanes.h"

namespace stelmar {

void downsampleGaussian5Tap_AVX2(const LumaLevel& source, const LumaTarget& target) {
  using U8x16 = uint8_t __attribute__((vector_size(16)));
  using U16x16 = uint16_t __attribute__((vector_size(32)));
  downsample_5tap::Rows<U8x16, U16x16>::run(source, target);
}

}  // namespace stelmar

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
