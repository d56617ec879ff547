#include "draw/ColorRows.h"

namespace stelmar {

namespace {

// Branch-free: camera data makes the out-of-range cases unpredictable.
inline uint8_t clampByte(int32_t v) {
  v &= ~(v >> 31);                    // negative -> 0
  v |= (255 - v) >> 31;               // above 255 -> all ones in the low byte
  return static_cast<uint8_t>(v);
}

// One pixel from its luma and the chroma terms shared by its pair.
inline void storeRgb(uint8_t* __restrict out, int32_t y, int32_t rv, int32_t guv, int32_t bu) {
  const int32_t l = 256 * y;
  out[0] = clampByte((l + rv) >> 8);
  out[1] = clampByte((l + guv) >> 8);
  out[2] = clampByte((l + bu) >> 8);
}

}  // namespace

void yuvRowToRgb(const uint8_t* __restrict luma, const uint8_t* __restrict chroma, uint8_t* __restrict rgb,
                 int32_t width) {
  int32_t x = 0;
  for (; x + 1 < width; x += 2, rgb += 6) {
    const int32_t u = chroma[x] - 128;
    const int32_t v = chroma[x + 1] - 128;
    const int32_t rv = 358 * v;
    const int32_t guv = -88 * u - 182 * v;
    const int32_t bu = 453 * u;
    storeRgb(rgb, luma[x], rv, guv, bu);
    storeRgb(rgb + 3, luma[x + 1], rv, guv, bu);
  }
  if (x < width) {
    const int32_t u = chroma[x] - 128;
    const int32_t v = chroma[x + 1] - 128;
    storeRgb(rgb, luma[x], 358 * v, -88 * u - 182 * v, 453 * u);
  }
}

void rgbRowToYuv(const uint8_t* __restrict rgb, uint8_t* __restrict luma, uint8_t* __restrict chroma, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const int32_t r = rgb[3 * x];
    const int32_t g = rgb[3 * x + 1];
    const int32_t b = rgb[3 * x + 2];
    luma[x] = clampByte((76 * r + 150 * g + 29 * b) >> 8);
  }
  if (chroma == nullptr) return;
  for (int32_t x = 0; x < width; x += 2) {
    const int32_t r = rgb[3 * x];
    const int32_t g = rgb[3 * x + 1];
    const int32_t b = rgb[3 * x + 2];
    chroma[x] = clampByte(128 + ((-43 * r - 85 * g + 128 * b) >> 8));
    chroma[x + 1] = clampByte(128 + ((128 * r - 107 * g - 21 * b) >> 8));
  }
}

}  // namespace stelmar
