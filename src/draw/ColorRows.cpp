#include "draw/ColorRows.h"

#include <cstring>
#include <type_traits>

#include "base/CpuFeatures.h"
#include "draw/ColorRowKernels.h"

namespace stelmar {

namespace color_rows {

namespace {

// Portable 128-bit lanes: NEON and SSE2 both hold them, and every operation used below
// (lane-wise add, multiply, shift, compare, interleave) maps to one instruction on each.
using U8x16 = uint8_t __attribute__((vector_size(16)));
using I16x8 = int16_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));

template <typename V>
inline V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof(v)); }

// The multipliers are read at run time, once per row: with them as constants GCC expands
// each lane multiply into a chain of shifts and adds, several instructions where one
// lane multiply does (SSE2 and NEON alike).
const volatile int16_t kMultipliers[11] = {179, -44, -91, 197, 76, 150, 29, -43, -85, -107, -21};

template <typename V>
inline V splat(int32_t index) {
  return V{} + static_cast<std::remove_cvref_t<decltype(V{}[0])>>(kMultipliers[index]);
}

struct YuvMultipliers {
  I16x8 rv = splat<I16x8>(0), gu = splat<I16x8>(1), gv = splat<I16x8>(2), bu = splat<I16x8>(3);
};

struct RgbMultipliers {
  U16x8 yr = splat<U16x8>(4), yg = splat<U16x8>(5), yb = splat<U16x8>(6);
  I16x8 ur = splat<I16x8>(7), ug = splat<I16x8>(8), vg = splat<I16x8>(9), vb = splat<I16x8>(10);
};

// Branch-free: camera data makes the out-of-range cases unpredictable.
inline uint8_t clampByte(int32_t v) {
  v &= ~(v >> 31);                    // negative -> 0
  v |= (255 - v) >> 31;               // above 255 -> all ones in the low byte
  return static_cast<uint8_t>(v);
}

inline I16x8 clampLanes(I16x8 v) {
  const I16x8 zero = {};
  const I16x8 top = zero + 255;
  v = v < zero ? zero : v;
  return v > top ? top : v;
}

// One pixel from its luma and the chroma terms shared by its pair.
inline void storeRgb(uint8_t* __restrict out, int32_t y, int32_t rv, int32_t guv, int32_t bu) {
  const int32_t l = 256 * y;
  out[0] = clampByte((l + rv) >> 8);
  out[1] = clampByte((l + guv) >> 8);
  out[2] = clampByte((l + bu) >> 8);
}

// The 8.8 sums fit 16-bit lanes once the luma term leaves them: 256 y is a multiple of
// 256, so (256 y + t) >> 8 = y + (t >> 8), and each chroma term has a factor that can be
// cancelled against the shift without changing the floor:
//   358 v >> 8 = 179 v >> 7,  (-88 u - 182 v) >> 8 = (-44 u - 91 v) >> 7,
//   453 u >> 8 = u + (197 u >> 8).
// With u, v in [-128, 127] every product and sum stays inside int16. The exhaustive
// conversion test holds this against the tables for all 256^3 inputs.
constexpr int32_t kYuvBlock = 16;

// Sixteen pixels: 16 luma bytes and 8 chroma pairs into 48 bytes. The last 8-byte store
// runs 2 bytes past the block, which the caller leaves to the following pixel.
inline void yuvBlockToRgb(const uint8_t* luma, const uint8_t* chroma, uint8_t* out, const YuvMultipliers& m) {
  const U8x16 zero = {};
  const U8x16 l = load<U8x16>(luma);
  const U16x8 c = load<U16x8>(chroma);
  const I16x8 yLo = reinterpret_cast<I16x8>(
      __builtin_shufflevector(l, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  const I16x8 yHi = reinterpret_cast<I16x8>(
      __builtin_shufflevector(l, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
  const I16x8 u = reinterpret_cast<I16x8>(c & 0xFF) - 128;
  const I16x8 v = reinterpret_cast<I16x8>(c >> 8) - 128;
  const I16x8 rTerm = (v * m.rv) >> 7;
  const I16x8 gTerm = (u * m.gu + v * m.gv) >> 7;
  const I16x8 bTerm = u + ((u * m.bu) >> 8);
  const I16x8 halves[2] = {yLo, yHi};
  for (int32_t half = 0; half < 2; ++half) {
    // Each chroma term serves its pair of pixels.
    const I16x8 rt = half == 0 ? __builtin_shufflevector(rTerm, rTerm, 0, 0, 1, 1, 2, 2, 3, 3)
                               : __builtin_shufflevector(rTerm, rTerm, 4, 4, 5, 5, 6, 6, 7, 7);
    const I16x8 gt = half == 0 ? __builtin_shufflevector(gTerm, gTerm, 0, 0, 1, 1, 2, 2, 3, 3)
                               : __builtin_shufflevector(gTerm, gTerm, 4, 4, 5, 5, 6, 6, 7, 7);
    const I16x8 bt = half == 0 ? __builtin_shufflevector(bTerm, bTerm, 0, 0, 1, 1, 2, 2, 3, 3)
                               : __builtin_shufflevector(bTerm, bTerm, 4, 4, 5, 5, 6, 6, 7, 7);
    const U16x8 r = reinterpret_cast<U16x8>(clampLanes(halves[half] + rt));
    const U16x8 g = reinterpret_cast<U16x8>(clampLanes(halves[half] + gt));
    const U16x8 b = reinterpret_cast<U16x8>(clampLanes(halves[half] + bt));
    const U16x8 rg = r | (g << 8);
    // Pixels as 0x00bbggrr words, then each pair of words packed to six bytes.
    const U64x2 quads[2] = {
        reinterpret_cast<U64x2>(__builtin_shufflevector(rg, b, 0, 8, 1, 9, 2, 10, 3, 11)),
        reinterpret_cast<U64x2>(__builtin_shufflevector(rg, b, 4, 12, 5, 13, 6, 14, 7, 15)),
    };
    for (int32_t q = 0; q < 2; ++q) {
      const U64x2 packed = (quads[q] & 0xFFFFFFu) | ((quads[q] >> 8) & 0xFFFFFF000000u);
      uint8_t* p = out + half * 24 + q * 12;
      store64(p, packed[0]);
      store64(p + 6, packed[1]);
    }
  }
}

// Sixteen r, g, b triples into 16 luma bytes and, when chroma is not null, the 8 pairs of
// the even pixels. Lane l of word k holds pixel 4 l + k, so the results of the four words
// combine into bytes in pixel order by shifts alone; two words share one vector of
// 16-bit lanes (word j in the low halves, word j + 1 or j + 2 in the high halves).
// Reads one byte past the block.
//   76 r + 150 g + 29 b <= 255 x 255 fits unsigned 16-bit lanes, and
//   -43 r - 85 g + 128 b and 128 r - 107 g - 21 b stay within +-32640, inside int16,
// so the 8.8 sums are formed exactly in 16-bit lanes.
struct Channels {
  U16x8 r, g, b;
};

inline Channels pairChannels(U32x4 low, U32x4 high) {
  return Channels{reinterpret_cast<U16x8>((low & 0xFF) | ((high & 0xFF) << 16)),
                  reinterpret_cast<U16x8>(((low >> 8) & 0xFF) | ((high << 8) & 0xFF0000)),
                  reinterpret_cast<U16x8>(((low >> 16) & 0xFF) | (high & 0xFF0000))};
}

inline U32x4 lumaOf(const Channels& c, const RgbMultipliers& m) {
  // The two 16-bit results (each < 256) of every lane moved into its low two bytes.
  const U32x4 y = reinterpret_cast<U32x4>((c.r * m.yr + c.g * m.yg + c.b * m.yb) >> 8);
  return (y | (y >> 8)) & 0xFFFF;
}

inline void rgbBlockToYuv(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, const RgbMultipliers& m) {
  U32x4 word[4];
  for (int32_t k = 0; k < 4; ++k) {
    word[k] = U32x4{load32(rgb + 3 * k), load32(rgb + 3 * (4 + k)), load32(rgb + 3 * (8 + k)),
                    load32(rgb + 3 * (12 + k))};
  }
  const U32x4 y = lumaOf(pairChannels(word[0], word[1]), m) | (lumaOf(pairChannels(word[2], word[3]), m) << 16);
  std::memcpy(luma, &y, sizeof(y));
  if (chroma == nullptr) return;
  const Channels even = pairChannels(word[0], word[2]);
  const I16x8 rs = reinterpret_cast<I16x8>(even.r);
  const I16x8 gs = reinterpret_cast<I16x8>(even.g);
  const I16x8 bs = reinterpret_cast<I16x8>(even.b);
  // A multiplier of 128 is a shift.
  const I16x8 u = ((rs * m.ur + gs * m.ug + (bs << 7)) >> 8) + 128;
  const I16x8 v = (((rs << 7) + gs * m.vg + bs * m.vb) >> 8) + 128;
  const U32x4 uv = (reinterpret_cast<U32x4>(u) & 0x00FF00FF) | ((reinterpret_cast<U32x4>(v) & 0x00FF00FF) << 8);
  std::memcpy(chroma, &uv, sizeof(uv));
}

}  // namespace

void YuvRowToRgb_C(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width) {
  for (int32_t x = 0; x < width; ++x, rgb += 3) {
    const int32_t u = chroma[x & ~1] - 128;
    const int32_t v = chroma[(x & ~1) + 1] - 128;
    storeRgb(rgb, luma[x], 358 * v, -88 * u - 182 * v, 453 * u);
  }
}

void YuvRowToRgba_C(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width) {
  for (int32_t x = 0; x < width; ++x, rgba += 4) {
    const int32_t u = chroma[x & ~1] - 128;
    const int32_t v = chroma[(x & ~1) + 1] - 128;
    storeRgb(rgba, luma[x], 358 * v, -88 * u - 182 * v, 453 * u);
    rgba[3] = 255;
  }
}

void RgbRowToYuv_C(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width) {
  for (int32_t i = 0; i < width; ++i) {
    const int32_t r = rgb[3 * i];
    const int32_t g = rgb[3 * i + 1];
    const int32_t b = rgb[3 * i + 2];
    luma[i] = clampByte((76 * r + 150 * g + 29 * b) >> 8);
    if (chroma != nullptr && (i & 1) == 0) {
      chroma[i] = clampByte(128 + ((-43 * r - 85 * g + 128 * b) >> 8));
      chroma[i + 1] = clampByte(128 + ((128 * r - 107 * g - 21 * b) >> 8));
    }
  }
}

void RgbaRowToLuma_C(const uint8_t* rgba, uint8_t* luma, uint8_t*, int32_t width) {
  for (int32_t i = 0; i < width; ++i, rgba += 4) {
    luma[i] = clampByte((76 * rgba[0] + 150 * rgba[1] + 29 * rgba[2]) >> 8);
  }
}

void RgbRowToLuma_C(const uint8_t* rgb, uint8_t* luma, uint8_t*, int32_t width) {
  RgbRowToYuv_C(rgb, luma, nullptr, width);
}

void RgbRowToRgba_C(const uint8_t* rgb, uint8_t* rgba, uint8_t*, int32_t width) {
  for (int32_t i = 0; i < width; ++i, rgb += 3, rgba += 4) {
    rgba[0] = rgb[0];
    rgba[1] = rgb[1];
    rgba[2] = rgb[2];
    rgba[3] = 255;
  }
}

void YuvRowToRgb_Lanes(const uint8_t* __restrict luma, const uint8_t* __restrict chroma, uint8_t* __restrict rgb,
                       int32_t width) {
  int32_t x = 0;
  // A block's overlong last store lands on pixel x + 16, so that pixel must exist.
  const YuvMultipliers m;
  for (; x + kYuvBlock < width; x += kYuvBlock, rgb += 3 * kYuvBlock) {
    yuvBlockToRgb(luma + x, chroma + x, rgb, m);
  }
  YuvRowToRgb_C(luma + x, chroma + x, rgb, width - x);
}

void RgbRowToYuv_Lanes(const uint8_t* __restrict rgb, uint8_t* __restrict luma, uint8_t* __restrict chroma,
                       int32_t width) {
  int32_t x = 0;
  // A block reads the first byte of pixel x + 16, so that pixel must exist.
  const RgbMultipliers m;
  for (; x + kYuvBlock < width; x += kYuvBlock) {
    rgbBlockToYuv(rgb + 3 * x, luma + x, chroma == nullptr ? nullptr : chroma + x, m);
  }
  RgbRowToYuv_C(rgb + 3 * x, luma + x, chroma == nullptr ? nullptr : chroma + x, width - x);
}

}  // namespace color_rows

namespace {

using namespace color_rows;

// The lanes variants are named for what they are compiled to.
#ifdef STELMAR_COLOR_ROWS_X86
#define STELMAR_LANES "SSE2"
#elif defined(STELMAR_COLOR_ROWS_NEON)
#define STELMAR_LANES "NEON"
#else
#define STELMAR_LANES "Lanes"
#endif

std::vector<ColorRowVariant> buildVariants() {
  std::vector<ColorRowVariant> v = {
      {ColorRowKind::YuvToRgb, "YuvRowToRgb_C", true, &YuvRowToRgb_C, nullptr},
      {ColorRowKind::YuvToRgb, "YuvRowToRgb_" STELMAR_LANES, true, &YuvRowToRgb_Lanes, nullptr},
      {ColorRowKind::YuvToRgba, "YuvRowToRgba_C", true, &YuvRowToRgba_C, nullptr},
      {ColorRowKind::RgbToYuv, "RgbRowToYuv_C", true, nullptr, &RgbRowToYuv_C},
      {ColorRowKind::RgbToYuv, "RgbRowToYuv_" STELMAR_LANES, true, nullptr, &RgbRowToYuv_Lanes},
      {ColorRowKind::RgbaToLuma, "RgbaRowToLuma_C", true, nullptr, &RgbaRowToLuma_C},
      {ColorRowKind::RgbToRgba, "RgbRowToRgba_C", true, nullptr, &RgbRowToRgba_C},
      {ColorRowKind::RgbToLuma, "RgbRowToLuma_C", true, nullptr, &RgbRowToLuma_C},
  };
#ifdef STELMAR_COLOR_ROWS_X86
  const bool ssse3 = cpuHasSsse3();
  const bool avx2 = cpuHasAvx2();
  v.push_back({ColorRowKind::RgbaToLuma, "RgbaRowToLuma_SSE2", true, nullptr, &RgbaRowToLuma_SSE2});
  v.push_back({ColorRowKind::YuvToRgb, "YuvRowToRgb_SSSE3", ssse3, &YuvRowToRgb_SSSE3, nullptr});
  v.push_back({ColorRowKind::YuvToRgba, "YuvRowToRgba_SSSE3", ssse3, &YuvRowToRgba_SSSE3, nullptr});
  v.push_back({ColorRowKind::RgbToYuv, "RgbRowToYuv_SSSE3", ssse3, nullptr, &RgbRowToYuv_SSSE3});
  v.push_back({ColorRowKind::YuvToRgb, "YuvRowToRgb_AVX2", avx2, &YuvRowToRgb_AVX2, nullptr});
  v.push_back({ColorRowKind::YuvToRgba, "YuvRowToRgba_AVX2", avx2, &YuvRowToRgba_AVX2, nullptr});
  v.push_back({ColorRowKind::RgbToYuv, "RgbRowToYuv_AVX2", avx2, nullptr, &RgbRowToYuv_AVX2});
  v.push_back({ColorRowKind::RgbaToLuma, "RgbaRowToLuma_AVX2", avx2, nullptr, &RgbaRowToLuma_AVX2});
  v.push_back({ColorRowKind::RgbToRgba, "RgbRowToRgba_SSSE3", ssse3, nullptr, &RgbRowToRgba_SSSE3});
  v.push_back({ColorRowKind::RgbToLuma, "RgbRowToLuma_SSSE3", ssse3, nullptr, &RgbRowToLuma_SSSE3});
  v.push_back({ColorRowKind::RgbToLuma, "RgbRowToLuma_AVX2", avx2, nullptr, &RgbRowToLuma_AVX2});
#endif
  return v;
}

// The rows the entry points run: per kind the last supported variant of the list, which
// is ordered from the reference to the widest instruction set.
struct ActiveRows {
  const ColorRowVariant* row[6] = {};
};

const ActiveRows& activeRows() {
  static const ActiveRows active = [] {
    ActiveRows a;
    for (const ColorRowVariant& v : colorRowVariants()) {
      if (v.supported) a.row[static_cast<int32_t>(v.kind)] = &v;
    }
    return a;
  }();
  return active;
}

}  // namespace

const std::vector<ColorRowVariant>& colorRowVariants() {
  static const std::vector<ColorRowVariant> variants = buildVariants();
  return variants;
}

const char* activeColorRow(ColorRowKind kind) { return activeRows().row[static_cast<int32_t>(kind)]->name; }

void yuvRowToRgb(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width) {
  activeRows().row[static_cast<int32_t>(ColorRowKind::YuvToRgb)]->fromYuv(luma, chroma, rgb, width);
}

void yuvRowToRgba(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width) {
  activeRows().row[static_cast<int32_t>(ColorRowKind::YuvToRgba)]->fromYuv(luma, chroma, rgba, width);
}

void rgbRowToYuv(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width) {
  activeRows().row[static_cast<int32_t>(ColorRowKind::RgbToYuv)]->toYuv(rgb, luma, chroma, width);
}

void rgbaRowToLuma(const uint8_t* rgba, uint8_t* luma, int32_t width) {
  activeRows().row[static_cast<int32_t>(ColorRowKind::RgbaToLuma)]->toYuv(rgba, luma, nullptr, width);
}

void rgbRowToLuma(const uint8_t* rgb, uint8_t* luma, int32_t width) {
  activeRows().row[static_cast<int32_t>(ColorRowKind::RgbToLuma)]->toYuv(rgb, luma, nullptr, width);
}

void rgbRowToRgba(const uint8_t* rgb, uint8_t* rgba, int32_t width) {
  activeRows().row[static_cast<int32_t>(ColorRowKind::RgbToRgba)]->toYuv(rgb, rgba, nullptr, width);
}

namespace {

// The output row that input row y goes to, bottom-up for a negative height.
inline uint8_t* outputRow(uint8_t* out, int64_t stride, int32_t height, int32_t y) {
  return height < 0 ? out + (static_cast<int64_t>(-height) - 1 - y) * stride : out + y * stride;
}

}  // namespace

void yuvPlaneToRgb(const uint8_t* luma, int64_t lumaStride, const uint8_t* chroma, int64_t chromaStride,
                   uint8_t* rgb, int64_t rgbStride, int32_t width, int32_t height) {
  const YuvRowFunction row = activeRows().row[static_cast<int32_t>(ColorRowKind::YuvToRgb)]->fromYuv;
  const int32_t rows = height < 0 ? -height : height;
  for (int32_t y = 0; y < rows; ++y) {
    row(luma + y * lumaStride, chroma + (y / 2) * chromaStride, outputRow(rgb, rgbStride, height, y), width);
  }
}

void rgbaPlaneToLuma(const uint8_t* rgba, int64_t rgbaStride, uint8_t* luma, int64_t lumaStride, int32_t width,
                     int32_t height) {
  const PackedRowFunction row = activeRows().row[static_cast<int32_t>(ColorRowKind::RgbaToLuma)]->toYuv;
  const int32_t rows = height < 0 ? -height : height;
  for (int32_t y = 0; y < rows; ++y) {
    row(rgba + y * rgbaStride, outputRow(luma, lumaStride, height, y), nullptr, width);
  }
}

}  // namespace stelmar
