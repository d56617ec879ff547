#pragma once

#include <cstdint>
#include <vector>

#include "analysis/PyramidResample.h"

namespace stelmar {

// Halves an 8-bit plane with the separable kernel [1 4 6 4 1] x [1 4 6 4 1]: target pixel
// (i, j) is (sum + 128) >> 8 of the 5 x 5 source pixels around (2i, 2j). Borders are
// mirrored about the edge, the edge pixel repeated (column -1 reads column 0, -2 reads 1,
// and likewise past the last column and row), as often as a small image needs. The
// target is ((width + 1) / 2) x ((height + 1) / 2); other sizes, or a source without
// pixels, are refused with a message. The entry point runs the fastest variant this
// machine has; every variant gives the reference's bytes and writes only the target's
// width of each row.
void downsampleGaussian5Tap(const LumaLevel& source, const LumaTarget& target);

using DownsampleGaussian5TapFunction = void (*)(const LumaLevel& source, const LumaTarget& target);
// The reference: each target pixel from its 25 taps.
void downsampleGaussian5Tap_C(const LumaLevel& source, const LumaTarget& target);

// Every compiled variant, the reference first.
struct DownsampleGaussian5TapVariant {
  const char* name;
  bool supported;  // whether this machine can run it
  DownsampleGaussian5TapFunction run;
};
const std::vector<DownsampleGaussian5TapVariant>& downsampleGaussian5TapVariants();
const char* activeDownsampleGaussian5Tap();

#if defined(__x86_64__) || defined(__i386__)
#define STELMAR_DOWNSAMPLE_5TAP_X86 1
void downsampleGaussian5Tap_AVX2(const LumaLevel& source, const LumaTarget& target);
#endif

}  // namespace stelmar
