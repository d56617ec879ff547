// The x86 variants of the colour rows, chosen at run time by ColorRows.cpp. Each block
// forms the same integer sums as the reference rows (see ColorRows.cpp for why they fit
// 16-bit lanes), only with the byte shuffles SSSE3 and AVX2 have.
#include "draw/ColorRowKernels.h"

#ifdef STELMAR_COLOR_ROWS_X86

#include <immintrin.h>

#include <array>

// Lets one function use SSSE3 intrinsics while the rest of the program keeps its baseline
// instruction set. The price is a rule for callers: a function marked this way may run only on a
// CPU that has SSSE3, which is why the choice happens at run time.
#define STELMAR_SSSE3 __attribute__((target("ssse3")))
// AVX2 implies SSSE3, so functions marked with this may call and inline the SSSE3 helpers below,
// as mask256 does with mask128 and the 32-pixel rows do with their 16-pixel remainders.
#define STELMAR_AVX2 __attribute__((target("avx2")))

namespace stelmar::color_rows {

namespace {

// pshufb masks that gather 16 pixels' bytes of one channel from 48 interleaved bytes
// (three loads: gather[load][channel]) and scatter them back (scatter[store][channel]).
// 0x80 selects zero.
struct RgbMasks {
  // Indexed [load][channel][pixel]. For a given channel and pixel exactly one of the three loads
  // has a real index and the other two have 0x80, so OR-ing the three shuffles assembles the
  // channel without overlap.
  alignas(16) std::array<std::array<std::array<int8_t, 16>, 3>, 3> gather{};
  // Indexed [store][channel][byte]. Each output byte belongs to one channel, so OR-ing the r, g
  // and b shuffles of a store fills all 16 bytes exactly once.
  alignas(16) std::array<std::array<std::array<int8_t, 16>, 3>, 3> scatter{};
};

constexpr RgbMasks makeRgbMasks() {
  RgbMasks m;
  for (int32_t part = 0; part < 3; ++part) {
    for (int32_t channel = 0; channel < 3; ++channel) {
      for (int32_t j = 0; j < 16; ++j) {
        // Worked case: green of pixel 5 is byte 3 * 5 + 1 = 16. For part 0 that is index 16, out
        // of range, so the mask zeroes it; for part 1 it is index 0, the first byte of the second
        // load.
        const int32_t source = 3 * j + channel - 16 * part;  // byte of the part holding pixel j
        m.gather[part][channel][j] = static_cast<int8_t>(source >= 0 && source < 16 ? source : 0x80);
        const int32_t byte = 16 * part + j;  // output byte: pixel byte / 3, channel byte % 3
        // Worked case: part 1, j = 0 is output byte 16. 16 % 3 = 1 makes it a green byte and 16 /
        // 3 = 5 takes it from pixel 5, the inverse of the gather entry above.
        m.scatter[part][channel][j] = static_cast<int8_t>(byte % 3 == channel ? byte / 3 : 0x80);
      }
    }
  }
  return m;
}

// Built at compile time, so the rows read a finished constant table and do not depend on any
// initialisation order.
constexpr RgbMasks kRgbMasks = makeRgbMasks();

STELMAR_SSSE3 inline __m128i mask128(const std::array<int8_t, 16>& m) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data()));
}

// The 256-bit byte shuffle works in each 128-bit lane separately, with indices relative to that
// lane. Repeating the same 16-byte mask in both lanes therefore handles two independent 16-pixel
// blocks.
STELMAR_AVX2 inline __m256i mask256(const std::array<int8_t, 16>& m) {
  return _mm256_broadcastsi128_si256(mask128(m));
}

// ---- YUV to RGB -------------------------------------------------------------------

struct Rgb128 {
  __m128i r, g, b;
};

// Each chroma term serves its pair of pixels; packus is the clamp to [0, 255].
STELMAR_SSSE3 inline __m128i channel16(__m128i yl, __m128i yh, __m128i t) {
  return _mm_packus_epi16(_mm_add_epi16(yl, _mm_unpacklo_epi16(t, t)), _mm_add_epi16(yh, _mm_unpackhi_epi16(t, t)));
}

// Sixteen pixels' channels, in pixel order.
STELMAR_SSSE3 inline Rgb128 yuvBlock16(const uint8_t* luma, const uint8_t* chroma) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma));
  const __m128i half = _mm_set1_epi16(128);
  // On this little-endian platform the first byte of a pair is the low half of its lane, so the
  // mask isolates u and the shift by 8 in the next line isolates v. Subtracting 128 centres both
  // on zero, range -128 to 127.
  const __m128i u = _mm_sub_epi16(_mm_and_si128(c, _mm_set1_epi16(0xFF)), half);
  const __m128i v = _mm_sub_epi16(_mm_srli_epi16(c, 8), half);
  // The shift must be arithmetic, because the products are signed. The extremes are 179 * -128 =
  // -22912 and 179 * 127 = 22733, both inside a signed 16-bit lane, giving terms from -179 to 177.
  const __m128i rt = _mm_srai_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(179)), 7);
  const __m128i gt = _mm_srai_epi16(
      _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(-44)), _mm_mullo_epi16(v, _mm_set1_epi16(-91))), 7);
  // The blue factor is 1 + 197 / 256, split so that the product fits: 453 * 127 = 57531 would
  // overflow a signed lane, while 197 * 127 = 25019 does not. For u = 127 the term is 127 + 97 =
  // 224.
  const __m128i bt = _mm_add_epi16(u, _mm_srai_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(197)), 8));
  const __m128i yl = _mm_unpacklo_epi8(l, zero);
  const __m128i yh = _mm_unpackhi_epi8(l, zero);
  return Rgb128{channel16(yl, yh, rt), channel16(yl, yh, gt), channel16(yl, yh, bt)};
}

// Writes exactly 48 bytes, three stores of 16. Pixels straddle the stores (pixel 5 has its red in
// byte 15 and its green in byte 16), hence a separate mask set for each part.
STELMAR_SSSE3 inline void storeRgb48(uint8_t* out, const Rgb128& p) {
  for (int32_t part = 0; part < 3; ++part) {
    const auto& s = kRgbMasks.scatter[part];
    const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p.r, mask128(s[0])), _mm_shuffle_epi8(p.g, mask128(s[1]))),
                                       _mm_shuffle_epi8(p.b, mask128(s[2])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), bytes);
  }
}

// Writes 64 bytes in two interleaving stages: bytes into (r, g) and (b, 255) pairs, then pairs
// into r, g, b, 255 quadruples. The order of the operands in each unpack sets the byte order in
// memory.
STELMAR_SSSE3 inline void storeRgba64(uint8_t* out, const Rgb128& p) {
  const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i rgLo = _mm_unpacklo_epi8(p.r, p.g);
  const __m128i rgHi = _mm_unpackhi_epi8(p.r, p.g);
  const __m128i baLo = _mm_unpacklo_epi8(p.b, alpha);
  const __m128i baHi = _mm_unpackhi_epi8(p.b, alpha);
  auto* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_unpacklo_epi16(rgLo, baLo));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rgLo, baLo));
  _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(rgHi, baHi));
  _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(rgHi, baHi));
}

struct Rgb256 {
  __m256i r, g, b;
};

// The 256-bit form of channel16. Its unpacks and its pack all stay inside 128-bit lanes, so yl and
// yh must come from in-lane unpacks too; then lane 0 yields pixels 0-15 and lane 1 pixels 16-31.
STELMAR_AVX2 inline __m256i channel32(__m256i yl, __m256i yh, __m256i t) {
  return _mm256_packus_epi16(_mm256_add_epi16(yl, _mm256_unpacklo_epi16(t, t)),
                             _mm256_add_epi16(yh, _mm256_unpackhi_epi16(t, t)));
}

// Thirty-two pixels' channels, in pixel order: the in-lane unpacks and packs of each
// 128-bit half keep its sixteen pixels together.
STELMAR_AVX2 inline Rgb256 yuvBlock32(const uint8_t* luma, const uint8_t* chroma) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma));
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma));
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i u = _mm256_sub_epi16(_mm256_and_si256(c, _mm256_set1_epi16(0xFF)), half);
  const __m256i v = _mm256_sub_epi16(_mm256_srli_epi16(c, 8), half);
  // Same factors and shifts as in yuvBlock16; they must change together, or a row's pixels would
  // differ depending on which block size covered them.
  const __m256i rt = _mm256_srai_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(179)), 7);
  const __m256i gt = _mm256_srai_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(-44)), _mm256_mullo_epi16(v, _mm256_set1_epi16(-91))),
      7);
  const __m256i bt = _mm256_add_epi16(u, _mm256_srai_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(197)), 8));
  const __m256i yl = _mm256_unpacklo_epi8(l, zero);
  const __m256i yh = _mm256_unpackhi_epi8(l, zero);
  return Rgb256{channel32(yl, yh, rt), channel32(yl, yh, gt), channel32(yl, yh, bt)};
}

}  // namespace

STELMAR_SSSE3 void YuvRowToRgb_SSSE3(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width) {
  int32_t x = 0;
  // Whole blocks only, so nothing is read or written past width. x stays a multiple of 16 and
  // therefore even, which keeps chroma + x on a u byte.
  for (; x + 16 <= width; x += 16) storeRgb48(rgb + 3 * x, yuvBlock16(luma + x, chroma + x));
  // The reference row finishes the last 0 to 15 pixels. For width 37 the loop covers 32 and this
  // call gets 5; for a width below 16 it does the entire row.
  YuvRowToRgb_C(luma + x, chroma + x, rgb + 3 * x, width - x);
}

STELMAR_SSSE3 void YuvRowToRgba_SSSE3(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) storeRgba64(rgba + 4 * x, yuvBlock16(luma + x, chroma + x));
  YuvRowToRgba_C(luma + x, chroma + x, rgba + 4 * x, width - x);
}

STELMAR_AVX2 void YuvRowToRgb_AVX2(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width) {
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const Rgb256 p = yuvBlock32(luma + x, chroma + x);
    __m256i part[3];
    for (int32_t k = 0; k < 3; ++k) {
      const auto& s = kRgbMasks.scatter[k];
      part[k] = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(p.r, mask256(s[0])), _mm256_shuffle_epi8(p.g, mask256(s[1]))),
          _mm256_shuffle_epi8(p.b, mask256(s[2])));
    }
    // Lane 0 of the parts holds the first 48 bytes, lane 1 the next 48.
    auto* o = reinterpret_cast<__m256i*>(rgb + 3 * x);
    // Selector 0x20 joins the low lanes of both operands: output bytes 0-15 and 16-31.
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(part[0], part[1], 0x20));
    // Selector 0x30 takes the low lane of the first operand and the high lane of the second: bytes
    // 32-47 end the first sixteen pixels and bytes 48-63 begin the next sixteen.
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(part[2], part[0], 0x30));
    // Selector 0x31 joins the high lanes: bytes 64-79 and 80-95, completing the 96 bytes of 32
    // pixels.
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(part[1], part[2], 0x31));
  }
  // The remainder steps down by block size. With width 50 this row does 32 pixels, the SSSE3 row
  // 16 of the remaining 18, and the reference row the last 2.
  YuvRowToRgb_SSSE3(luma + x, chroma + x, rgb + 3 * x, width - x);
}

STELMAR_AVX2 void YuvRowToRgba_AVX2(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width) {
  int32_t x = 0;
  const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xFF));
  for (; x + 32 <= width; x += 32) {
    const Rgb256 p = yuvBlock32(luma + x, chroma + x);
    const __m256i rgLo = _mm256_unpacklo_epi8(p.r, p.g);
    const __m256i rgHi = _mm256_unpackhi_epi8(p.r, p.g);
    const __m256i baLo = _mm256_unpacklo_epi8(p.b, alpha);
    const __m256i baHi = _mm256_unpackhi_epi8(p.b, alpha);
    const __m256i q0 = _mm256_unpacklo_epi16(rgLo, baLo);  // pixels 0-3 | 16-19
    const __m256i q1 = _mm256_unpackhi_epi16(rgLo, baLo);  // 4-7 | 20-23
    const __m256i q2 = _mm256_unpacklo_epi16(rgHi, baHi);  // 8-11 | 24-27
    const __m256i q3 = _mm256_unpackhi_epi16(rgHi, baHi);  // 12-15 | 28-31
    auto* o = reinterpret_cast<__m256i*>(rgba + 4 * x);
    // Each q vector has two groups of four pixels that lie 16 apart, so the lanes must be
    // regrouped: 0x20 collects the low lanes, pixels 0-15, in the first two stores, and 0x31 the
    // high lanes, pixels 16-31, in the last two.
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
  }
  YuvRowToRgba_SSSE3(luma + x, chroma + x, rgba + 4 * x, width - x);
}

// ---- RGB to YUV -------------------------------------------------------------------

namespace {

// Luma of sixteen pixels in 16-bit lanes: 76 r + 150 g + 29 b <= 65025 fits unsigned.
STELMAR_SSSE3 inline __m128i luma8(__m128i r, __m128i g, __m128i b) {
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(76)), _mm_mullo_epi16(g, _mm_set1_epi16(150))),
                                    _mm_mullo_epi16(b, _mm_set1_epi16(29)));
  // The shift must be logical: sums above 32767 have the top bit set and an arithmetic shift would
  // treat them as negative.
  return _mm_srli_epi16(sum, 8);
}

// (u, v) of the even pixels, whose channels are the low bytes of the 16-bit lanes; the
// sums stay within +-32640 in every partial step.
STELMAR_SSSE3 inline __m128i chroma8(__m128i r, __m128i g, __m128i b) {
  const __m128i half = _mm_set1_epi16(128);
  const __m128i u = _mm_add_epi16(
      _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(-43)), _mm_mullo_epi16(g, _mm_set1_epi16(-85))),
                                   _mm_slli_epi16(b, 7)),
                     8),
      half);
  const __m128i v = _mm_add_epi16(
      _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(r, 7), _mm_mullo_epi16(g, _mm_set1_epi16(-107))),
                                   _mm_mullo_epi16(b, _mm_set1_epi16(-21))),
                     8),
      half);
  // Puts u in the low byte and v in the high byte of each lane, which stores them in memory as u,
  // v, the order yuvBlock16 reads.
  return _mm_or_si128(_mm_and_si128(u, _mm_set1_epi16(0xFF)), _mm_slli_epi16(v, 8));
}

// Reads 48 bytes, writes 16 of luma and, when chroma is given, 16 of (u, v) pairs, one pair for
// each two pixels.
STELMAR_SSSE3 inline void rgbBlock16(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma) {
  __m128i in[3];
  for (int32_t k = 0; k < 3; ++k) in[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16 * k));
  __m128i ch[3];
  for (int32_t c = 0; c < 3; ++c) {
    ch[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], mask128(kRgbMasks.gather[0][c])),
                                      _mm_shuffle_epi8(in[1], mask128(kRgbMasks.gather[1][c]))),
                         _mm_shuffle_epi8(in[2], mask128(kRgbMasks.gather[2][c])));
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = luma8(_mm_unpacklo_epi8(ch[0], zero), _mm_unpacklo_epi8(ch[1], zero), _mm_unpacklo_epi8(ch[2], zero));
  const __m128i hi = luma8(_mm_unpackhi_epi8(ch[0], zero), _mm_unpackhi_epi8(ch[1], zero), _mm_unpackhi_epi8(ch[2], zero));
  // The two halves are at most 254 per lane, so the saturating pack only narrows them and changes
  // no value.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(luma), _mm_packus_epi16(lo, hi));
  if (chroma == nullptr) return;
  const __m128i even = _mm_set1_epi16(0xFF);
  // The mask keeps bytes 0, 2, 4, ... of each channel, so a pair's chroma comes from its even
  // pixel alone; the odd pixel affects only luma and no averaging takes place.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chroma), chroma8(_mm_and_si128(ch[0], even), _mm_and_si128(ch[1], even),
                                                                _mm_and_si128(ch[2], even)));
}

STELMAR_AVX2 inline __m256i luma16(__m256i r, __m256i g, __m256i b) {
  const __m256i sum = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(76)), _mm256_mullo_epi16(g, _mm256_set1_epi16(150))),
      _mm256_mullo_epi16(b, _mm256_set1_epi16(29)));
  return _mm256_srli_epi16(sum, 8);
}

// Carries the same weights and bounds as chroma8, on sixteen pairs; keep the two in step.
STELMAR_AVX2 inline __m256i chroma16(__m256i r, __m256i g, __m256i b) {
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i u = _mm256_add_epi16(
      _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(-43)),
                                                          _mm256_mullo_epi16(g, _mm256_set1_epi16(-85))),
                                         _mm256_slli_epi16(b, 7)),
                        8),
      half);
  const __m256i v = _mm256_add_epi16(
      _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(r, 7), _mm256_mullo_epi16(g, _mm256_set1_epi16(-107))),
                                         _mm256_mullo_epi16(b, _mm256_set1_epi16(-21))),
                        8),
      half);
  return _mm256_or_si256(_mm256_and_si256(u, _mm256_set1_epi16(0xFF)), _mm256_slli_epi16(v, 8));
}

}  // namespace

STELMAR_SSSE3 void RgbRowToYuv_SSSE3(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width) {
  // Without a chroma plane the cheaper luma-only row takes over. It gives identical luma, since 2
  // (38 r + 75 g) + 29 b is the same sum. Its own remainder goes to the reference row, not back
  // here, so the two cannot call each other in a loop.
  if (chroma == nullptr) return RgbRowToLuma_SSSE3(rgb, luma, nullptr, width);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) rgbBlock16(rgb + 3 * x, luma + x, chroma == nullptr ? nullptr : chroma + x);
  RgbRowToYuv_C(rgb + 3 * x, luma + x, chroma == nullptr ? nullptr : chroma + x, width - x);
}

STELMAR_AVX2 void RgbRowToYuv_AVX2(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width) {
  if (chroma == nullptr) return RgbRowToLuma_AVX2(rgb, luma, nullptr, width);
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    // Lane 0 of in[k] holds bytes 16 k of the first sixteen pixels, lane 1 those of the
    // next sixteen, so the 128-bit gathers work on both halves at once.
    const uint8_t* p = rgb + 3 * x;
    __m256i in[3];
    for (int32_t k = 0; k < 3; ++k) {
      // The cast leaves the upper lane undefined and the insert then fills it. The second half
      // starts 48 bytes on because sixteen RGB pixels take 48 bytes.
      in[k] = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * k)), 1);
    }
    __m256i ch[3];
    for (int32_t c = 0; c < 3; ++c) {
      ch[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(in[0], mask256(kRgbMasks.gather[0][c])),
                                              _mm256_shuffle_epi8(in[1], mask256(kRgbMasks.gather[1][c]))),
                              _mm256_shuffle_epi8(in[2], mask256(kRgbMasks.gather[2][c])));
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo =
        luma16(_mm256_unpacklo_epi8(ch[0], zero), _mm256_unpacklo_epi8(ch[1], zero), _mm256_unpacklo_epi8(ch[2], zero));
    const __m256i hi =
        luma16(_mm256_unpackhi_epi8(ch[0], zero), _mm256_unpackhi_epi8(ch[1], zero), _mm256_unpackhi_epi8(ch[2], zero));
    // No lane permutation is needed here: the unpacks split each lane and the pack rejoins it, so
    // lane 0 ends with pixels 0-15 and lane 1 with 16-31.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x), _mm256_packus_epi16(lo, hi));
    if (chroma != nullptr) {
      const __m256i even = _mm256_set1_epi16(0xFF);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(chroma + x),
                          chroma16(_mm256_and_si256(ch[0], even), _mm256_and_si256(ch[1], even),
                                   _mm256_and_si256(ch[2], even)));
    }
  }
  RgbRowToYuv_SSSE3(rgb + 3 * x, luma + x, chroma == nullptr ? nullptr : chroma + x, width - x);
}

// ---- RGBA to luma -----------------------------------------------------------------

namespace {

// Four pixels' luma in 32-bit lanes: (r, b) and (g, a) as 16-bit pairs, one multiply-add
// each.
inline __m128i rgbaLuma4(__m128i w) {
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i rb = _mm_and_si128(w, low);
  const __m128i ga = _mm_and_si128(_mm_srli_epi32(w, 8), low);
  // The multiply-add sums neighbouring 16-bit products into 32 bits: r * 76 + b * 29 in one, g *
  // 150 + a * 0 in the other. The zero upper half of the second weight is what keeps alpha out of
  // the result.
  const __m128i sum = _mm_add_epi32(_mm_madd_epi16(rb, _mm_set1_epi32(76 | (29 << 16))), _mm_madd_epi16(ga, _mm_set1_epi32(150)));
  return _mm_srli_epi32(sum, 8);
}

}  // namespace

void RgbaRowToLuma_SSE2(const uint8_t* rgba, uint8_t* luma, uint8_t* unused, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(rgba + 4 * x);
    // Luma is at most 254, so neither the signed pack to 16 bits nor the unsigned pack to bytes
    // below saturates. The 128-bit packs also keep the pixels in order.
    const __m128i a = _mm_packs_epi32(rgbaLuma4(_mm_loadu_si128(in)), rgbaLuma4(_mm_loadu_si128(in + 1)));
    const __m128i b = _mm_packs_epi32(rgbaLuma4(_mm_loadu_si128(in + 2)), rgbaLuma4(_mm_loadu_si128(in + 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), _mm_packus_epi16(a, b));
  }
  RgbaRowToLuma_C(rgba + 4 * x, luma + x, unused, width - x);
}

// ---- luma only --------------------------------------------------------------------

namespace {

// 76 r + 150 g + 29 b as 2 (38 r + 75 g) + 29 b: byte multiply-adds with weights that
// fit signed bytes (38 x 255 + 75 x 255 < 32768), then one word multiply-add of the two
// halves by (2, 1), exact in 32 bits. Pixels as r, g, b, x bytes (x weighted 0).
STELMAR_SSSE3 inline __m128i lumaOfQuads(__m128i pixels) {
  const __m128i weights = _mm_set1_epi32(38 | (75 << 8) | (29 << 16));
  // Operand order matters: the first argument is read as unsigned bytes, the second as signed.
  // Swapped, channel values from 128 up would count as negative. A direct weight of 150 would not
  // fit a signed byte either.
  const __m128i halves = _mm_maddubs_epi16(pixels, weights);
  return _mm_srli_epi32(_mm_madd_epi16(halves, _mm_set1_epi32(2 | (1 << 16))), 8);
}

STELMAR_AVX2 inline __m256i lumaOfQuads(__m256i pixels) {
  const __m256i weights = _mm256_set1_epi32(38 | (75 << 8) | (29 << 16));
  const __m256i halves = _mm256_maddubs_epi16(pixels, weights);
  return _mm256_srli_epi32(_mm256_madd_epi16(halves, _mm256_set1_epi32(2 | (1 << 16))), 8);
}

inline __m128i load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Sixteen bytes from each of two places, as the low and high halves.
STELMAR_AVX2 inline __m256i loadHalves(const uint8_t* p, int32_t low, int32_t high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load128(p + low)), load128(p + high), 1);
}

// Four r, g, b triples (12 bytes from `skip`) spread to r, g, b, 0 quadruples.
STELMAR_SSSE3 inline __m128i spreadMask(int32_t skip) {
  const auto b = [skip](int32_t i) { return static_cast<char>(skip + i); };
  const char z = static_cast<char>(0x80);
  return _mm_setr_epi8(b(0), b(1), b(2), z, b(3), b(4), b(5), z, b(6), b(7), b(8), z, b(9), b(10), b(11), z);
}

}  // namespace

// Sixteen pixels from loads at bytes 0, 12, 24 and (so as not to leave the 48 bytes) 32.
STELMAR_SSSE3 void RgbRowToLuma_SSSE3(const uint8_t* rgb, uint8_t* luma, uint8_t* unused, int32_t width) {
  const __m128i spread = spreadMask(0);
  // Pixels 12-15 start at byte 36. A load there would run to byte 52, so it starts at 32 instead
  // and this mask skips the 4 extra bytes.
  const __m128i spreadLast = spreadMask(4);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const auto* in = rgb + 3 * x;
    const __m128i a = _mm_packs_epi32(lumaOfQuads(_mm_shuffle_epi8(load128(in), spread)),
                                      lumaOfQuads(_mm_shuffle_epi8(load128(in + 12), spread)));
    const __m128i b = _mm_packs_epi32(lumaOfQuads(_mm_shuffle_epi8(load128(in + 24), spread)),
                                      lumaOfQuads(_mm_shuffle_epi8(load128(in + 32), spreadLast)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), _mm_packus_epi16(a, b));
  }
  // A null chroma pointer asks the reference row for luma alone.
  RgbRowToYuv_C(rgb + 3 * x, luma + x, nullptr, width - x);
  (void)unused;
}

// Thirty-two pixels: each 256-bit vector holds four pixels per 128-bit half.
STELMAR_AVX2 void RgbRowToLuma_AVX2(const uint8_t* rgb, uint8_t* luma, uint8_t* unused, int32_t width) {
  const __m256i spread = _mm256_broadcastsi128_si256(spreadMask(0));
  // Only the upper lane differs, because only the last four pixels of a block are loaded early.
  const __m256i spreadLast = _mm256_inserti128_si256(spread, spreadMask(4), 1);
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const uint8_t* in = rgb + 3 * x;
    // Pixels 0-3 | 4-7, 8-11 | 12-15, ...; the last half loaded 4 bytes early.
    const __m256i y0 = lumaOfQuads(_mm256_shuffle_epi8(loadHalves(in, 0, 12), spread));
    const __m256i y1 = lumaOfQuads(_mm256_shuffle_epi8(loadHalves(in, 24, 36), spread));
    const __m256i y2 = lumaOfQuads(_mm256_shuffle_epi8(loadHalves(in, 48, 60), spread));
    // Pixels 28-31 start at byte 84. Loading from 80 ends exactly at byte 96, the end of the
    // block, and the upper lane of spreadLast skips the 4 bytes in front.
    const __m256i y3 = lumaOfQuads(_mm256_shuffle_epi8(loadHalves(in, 72, 80), spreadLast));
    // The in-lane packs leave groups of four pixels in the order 0 2 4 6 1 3 5 7.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(y0, y1), _mm256_packs_epi32(y2, y3));
    // The index list undoes that order: output group 1 is found in position 4, group 2 in position
    // 1, group 3 in position 5, and so on.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x),
                        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  }
  RgbRowToLuma_SSSE3(rgb + 3 * x, luma + x, unused, width - x);
}

STELMAR_AVX2 void RgbaRowToLuma_AVX2(const uint8_t* rgba, uint8_t* luma, uint8_t* unused, int32_t width) {
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const auto* in = reinterpret_cast<const __m256i*>(rgba + 4 * x);
    // Alpha takes the weight 0.
    const __m256i alphaOff = _mm256_set1_epi32(0x00FFFFFF);
    __m256i quads[4];
    // Each load holds eight consecutive pixels, four per lane, the same layout as y0 to y3 in
    // RgbRowToLuma_AVX2, so the packs and the final permutation are the same too.
    for (int32_t k = 0; k < 4; ++k) quads[k] = lumaOfQuads(_mm256_and_si256(_mm256_loadu_si256(in + k), alphaOff));
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packs_epi32(quads[0], quads[1]), _mm256_packs_epi32(quads[2], quads[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x),
                        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  }
  // The SSE2 row takes over up to 31 pixels and passes what is left of them to the reference row.
  RgbaRowToLuma_SSE2(rgba + 4 * x, luma + x, unused, width - x);
}

// Four pixels per 16-byte store from 12 source bytes; the last group of a block is loaded
// from 4 bytes earlier so that no load leaves the block's 48 bytes.
STELMAR_SSSE3 void RgbRowToRgba_SSSE3(const uint8_t* rgb, uint8_t* rgba, uint8_t* unused, int32_t width) {
  // An index of -128 has its top bit set, so the shuffle writes zero there and leaves the fourth
  // byte free for the OR with alpha.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  const __m128i spreadLast = _mm_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
  const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8_t* in = rgb + 3 * x;
    auto* out = reinterpret_cast<__m128i*>(rgba + 4 * x);
    for (int32_t k = 0; k < 3; ++k) {
      // The highest load, k = 2, covers bytes 24-39. Consecutive loads overlap by 4 bytes because
      // only 12 of each 16 are used.
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * k));
      _mm_storeu_si128(out + k, _mm_or_si128(_mm_shuffle_epi8(bytes, spread), alpha));
    }
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(last, spreadLast), alpha));
  }
  RgbRowToRgba_C(rgb + 3 * x, rgba + 4 * x, unused, width - x);
}

}  // namespace stelmar::color_rows

#endif
