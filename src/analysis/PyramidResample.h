#pragma once

#include <cstdint>

#include "analysis/LumaLevel.h"

namespace stelmar {

// A writable 8-bit plane.
struct LumaTarget {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

// Resizes source into target as a GPU's linear filter does: target pixel i samples the
// source at pixel-centre position (i + 0.5) W / w - 0.5, clamped to the source, with
// 7-bit weights, rounded to nearest. An exact halving thus averages 2 x 2 blocks and
// keeps positions doubling exactly from one level to the next finer one. Both sizes
// must be at least 1 x 1.
void resampleLuma(const LumaLevel& source, const LumaTarget& target);
// The same result computed pixel by pixel from the four taps.
void resampleLumaReference(const LumaLevel& source, const LumaTarget& target);

}  // namespace stelmar
