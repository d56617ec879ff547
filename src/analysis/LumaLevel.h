#pragma once

#include <cstdint>

namespace stelmar {

// One 8-bit plane as the kernels read it: width pixels of each row, rows stride bytes
// apart. The stride is the plane's own, never derived from another level's.
struct LumaLevel {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

}  // namespace stelmar
