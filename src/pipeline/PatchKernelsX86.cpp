// The x86 rows of the patch kernels, chosen at run time by PatchKernels.cpp.
//
// Every lane holds one pixel in 32 bits, and no product needs more: the definition's
// column blend (2^16 top + fy (bottom - top) + 2^31) >> 32 equals
// (top + floor(fy (bottom - top) / 2^16) + 2^15) >> 16, because 2^16 top and 2^31 are
// whole multiples of 2^16 and the dropped remainder stays below one unit of the result's
// last place. With D = bottom - top (below 2^24 in size), floor(fy D / 2^16) is
// fy (D >> 16) + ((fy (D & 0xFFFF)) >> 16): a product below 2^24 and the high half of a
// 16 x 16-bit unsigned product (pmulhuw). The row blends 2^16 a + fx (b - a) are below
// 2^24 and come out of pmaddubsw and pmaddwd whole (rowBlend4). So the bytes are the
// reference's, and no product needs 64 bits.
#include "pipeline/PatchKernelRows.h"

#ifdef STELMAR_PATCH_ROWS_X86

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#define STELMAR_SSE41 __attribute__((target("sse4.1")))
#define STELMAR_AVX2 __attribute__((target("avx2")))

namespace stelmar::patch_rows {

namespace {

// k times a step in the wrapping arithmetic of the positions.
inline int32_t times(int32_t k, int32_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(k) * static_cast<uint32_t>(step));
}

// ---- SSE4.1: four pixels a vector, their samples picked from windows or loaded one by one

// The row blend of samples a, b held as bytes (a, b, a, b) in each lane, by pmaddubsw and
// pmaddwd: 2^16 a + fx (b - a) = 2^15 (a + b) + (fx - 2^15) (b - a), whose words
// -(a + b), b - a and -2^15, fx - 2^15 are all signed 16-bit values; weights holds the
// latter pair (see rowWeights4).
STELMAR_SSE41 inline __m128i rowBlend4(__m128i pairs, __m128i weights) {
  const __m128i signs = _mm_set1_epi32(0x01FFFFFF);  // bytes -1, -1, -1, 1
  return _mm_madd_epi16(_mm_maddubs_epi16(pairs, signs), weights);
}

STELMAR_SSE41 inline __m128i rowWeights4(__m128i fx) {
  return _mm_or_si128(_mm_slli_epi32(_mm_xor_si128(fx, _mm_set1_epi32(0x8000)), 16), _mm_set1_epi32(0x8000));
}

// The column blend of the row blends top and bottom, rounded (see the top of the file).
STELMAR_SSE41 inline __m128i columnBlend4(__m128i top, __m128i bottom, __m128i fy) {
  const __m128i diff = _mm_sub_epi32(bottom, top);
  const __m128i high = _mm_mullo_epi32(fy, _mm_srai_epi32(diff, 16));
  const __m128i low = _mm_mulhi_epu16(fy, _mm_and_si128(diff, _mm_set1_epi32(0xFFFF)));
  return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(top, high), _mm_add_epi32(low, _mm_set1_epi32(0x8000))), 16);
}

struct Walk4 {
  __m128i x;
  __m128i y;
  __m128i stepX;
  __m128i stepY;
};

STELMAR_SSE41 inline Walk4 walk4(IntPoint2D p, IntPoint2D step) {
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  return Walk4{_mm_add_epi32(_mm_set1_epi32(p.x), _mm_mullo_epi32(lanes, _mm_set1_epi32(step.x))),
               _mm_add_epi32(_mm_set1_epi32(p.y), _mm_mullo_epi32(lanes, _mm_set1_epi32(step.y))),
               _mm_set1_epi32(times(4, step.x)), _mm_set1_epi32(times(4, step.y))};
}

struct Samples4 {
  __m128i top;
  __m128i bottom;
  __m128i fx;
  __m128i fy;
};

// Each pixel's sample pair in its row and in the row below, loaded one by one (two bytes
// for one channel, never past the right neighbour; four for two), and the fractions;
// steps the walk on.
template <int32_t Channels>
STELMAR_SSE41 inline Samples4 load4(const RowSource& s, Walk4& w) {
  const __m128i mask = _mm_set1_epi32(0xFFFF);
  __m128i column = _mm_srli_epi32(w.x, 16);
  if (Channels == 2) column = _mm_slli_epi32(column, 1);
  const __m128i offset = _mm_add_epi32(_mm_mullo_epi32(_mm_srli_epi32(w.y, 16), _mm_set1_epi32(s.stride)), column);
  alignas(16) uint32_t o[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(o), offset);
  const uint8_t* d = s.data;
  const uint8_t* e = s.data + s.nextRow;
  const auto load = [](const uint8_t* p) { return static_cast<int32_t>(Channels == 1 ? load16(p) : load32(p)); };
  Samples4 r{_mm_setr_epi32(load(d + o[0]), load(d + o[1]), load(d + o[2]), load(d + o[3])),
             _mm_setr_epi32(load(e + o[0]), load(e + o[1]), load(e + o[2]), load(e + o[3])), _mm_and_si128(w.x, mask),
             _mm_and_si128(w.y, mask)};
  w.x = _mm_add_epi32(w.x, w.stepX);
  w.y = _mm_add_epi32(w.y, w.stepY);
  return r;
}

STELMAR_SSE41 inline __m128i sample1x4(const RowSource& s, Walk4& w) {
  const Samples4 g = load4<1>(s, w);
  const __m128i pairs = _mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
  const __m128i weights = rowWeights4(g.fx);
  return columnBlend4(rowBlend4(_mm_shuffle_epi8(g.top, pairs), weights),
                      rowBlend4(_mm_shuffle_epi8(g.bottom, pairs), weights), g.fy);
}

// Four pixels' (u, v) as u | v << 8 in each lane.
STELMAR_SSE41 inline __m128i sample2x4(const RowSource& s, Walk4& w) {
  const Samples4 g = load4<2>(s, w);
  const __m128i us = _mm_setr_epi8(0, 2, 0, 2, 4, 6, 4, 6, 8, 10, 8, 10, 12, 14, 12, 14);
  const __m128i vs = _mm_add_epi8(us, _mm_set1_epi8(1));
  const __m128i weights = rowWeights4(g.fx);
  const __m128i u = columnBlend4(rowBlend4(_mm_shuffle_epi8(g.top, us), weights),
                                 rowBlend4(_mm_shuffle_epi8(g.bottom, us), weights), g.fy);
  const __m128i v = columnBlend4(rowBlend4(_mm_shuffle_epi8(g.top, vs), weights),
                                 rowBlend4(_mm_shuffle_epi8(g.bottom, vs), weights), g.fy);
  return _mm_or_si128(u, _mm_slli_epi32(v, 8));
}

// Windows as the AVX2 rows below take them, one 16-byte window a vector pair (one
// channel, eight pixels) or a vector (two channels, four pixels).
struct Windows4 {
  __m128i row0;
  __m128i row1;
  __m128i row2;
  __m128i column;
  __m128i row;
};

// The windows of the pixels whose least floors are the lanes of column and row, or
// false where they would reach past the plane.
template <int32_t Channels>
STELMAR_SSE41 inline bool loadWindows4(const RowSource& s, __m128i column, __m128i row, Windows4* w) {
  const int64_t offset =
      static_cast<int64_t>(_mm_cvtsi128_si32(row)) * s.stride + Channels * static_cast<int64_t>(_mm_cvtsi128_si32(column));
  const int64_t st = s.stride;
  if (offset + 2 * st + 16 > s.readable) return false;
  const uint8_t* at = s.data + offset;
  w->row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  w->row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + st));
  w->row2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * st));
  w->column = column;
  w->row = row;
  return true;
}

// The least floor of a vector pair's pixels: the first's lane 0 or the second's lane 3.
STELMAR_SSE41 inline __m128i leastFloor(__m128i first, __m128i last) {
  return _mm_min_epi32(_mm_shuffle_epi32(_mm_srli_epi32(first, 16), 0x00),
                       _mm_shuffle_epi32(_mm_srli_epi32(last, 16), 0xFF));
}

STELMAR_SSE41 inline __m128i sampleWindow1x4(const Windows4& w, __m128i x, __m128i y) {
  const __m128i fx = _mm_and_si128(x, _mm_set1_epi32(0xFFFF));
  const __m128i fy = _mm_and_si128(y, _mm_set1_epi32(0xFFFF));
  const __m128i column = _mm_sub_epi32(_mm_srli_epi32(x, 16), w.column);
  const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m128i pick = _mm_add_epi8(_mm_shuffle_epi8(column, spread), _mm_set1_epi32(0x01000100));
  const __m128i lower = _mm_sub_epi32(w.row, _mm_srli_epi32(y, 16));
  const __m128i middle = _mm_shuffle_epi8(w.row1, pick);
  const __m128i top = _mm_blendv_epi8(_mm_shuffle_epi8(w.row0, pick), middle, lower);
  const __m128i bottom = _mm_blendv_epi8(middle, _mm_shuffle_epi8(w.row2, pick), lower);
  const __m128i weights = rowWeights4(fx);
  return columnBlend4(rowBlend4(top, weights), rowBlend4(bottom, weights), fy);
}

STELMAR_SSE41 inline __m128i sampleWindow2x4(const Windows4& w, __m128i x, __m128i y) {
  const __m128i fx = _mm_and_si128(x, _mm_set1_epi32(0xFFFF));
  const __m128i fy = _mm_and_si128(y, _mm_set1_epi32(0xFFFF));
  const __m128i column = _mm_slli_epi32(_mm_sub_epi32(_mm_srli_epi32(x, 16), w.column), 1);
  const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m128i pickU = _mm_add_epi8(_mm_shuffle_epi8(column, spread), _mm_set1_epi32(0x02000200));
  const __m128i pickV = _mm_add_epi8(pickU, _mm_set1_epi8(1));
  const __m128i lower = _mm_sub_epi32(w.row, _mm_srli_epi32(y, 16));
  const __m128i weights = rowWeights4(fx);
  const __m128i middleU = _mm_shuffle_epi8(w.row1, pickU);
  const __m128i middleV = _mm_shuffle_epi8(w.row1, pickV);
  const __m128i u = columnBlend4(rowBlend4(_mm_blendv_epi8(_mm_shuffle_epi8(w.row0, pickU), middleU, lower), weights),
                                 rowBlend4(_mm_blendv_epi8(middleU, _mm_shuffle_epi8(w.row2, pickU), lower), weights),
                                 fy);
  const __m128i v = columnBlend4(rowBlend4(_mm_blendv_epi8(_mm_shuffle_epi8(w.row0, pickV), middleV, lower), weights),
                                 rowBlend4(_mm_blendv_epi8(middleV, _mm_shuffle_epi8(w.row2, pickV), lower), weights),
                                 fy);
  return _mm_or_si128(u, _mm_slli_epi32(v, 8));
}

// ---- AVX2: eight pixels a vector, each source row's samples picked from a window or
// gathered as one dword

struct Walk8 {
  __m256i x;
  __m256i y;
  __m256i stepX;
  __m256i stepY;
};

STELMAR_AVX2 inline Walk8 walk8(IntPoint2D p, IntPoint2D step) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return Walk8{_mm256_add_epi32(_mm256_set1_epi32(p.x), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(step.x))),
               _mm256_add_epi32(_mm256_set1_epi32(p.y), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(step.y))),
               _mm256_set1_epi32(times(8, step.x)), _mm256_set1_epi32(times(8, step.y))};
}

struct Samples8 {
  __m256i top;
  __m256i bottom;
  __m256i fx;
  __m256i fy;
};

// The dwords at each pixel's sample in its row and in the row below, and the fractions;
// steps the walk on.
template <int32_t Channels>
STELMAR_AVX2 inline Samples8 gather8(const RowSource& s, Walk8& w, __m256i stride) {
  const __m256i mask = _mm256_set1_epi32(0xFFFF);
  __m256i column = _mm256_srli_epi32(w.x, 16);
  if (Channels == 2) column = _mm256_slli_epi32(column, 1);
  const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(w.y, 16), stride), column);
  Samples8 r;
  r.top = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s.data), offset, 1);
  r.bottom = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s.data + s.nextRow), offset, 1);
  r.fx = _mm256_and_si256(w.x, mask);
  r.fy = _mm256_and_si256(w.y, mask);
  w.x = _mm256_add_epi32(w.x, w.stepX);
  w.y = _mm256_add_epi32(w.y, w.stepY);
  return r;
}

// One-channel rows whose samples lie close together (as a warp's do) read them from
// 16-byte windows instead of gathering: each half of a 256-bit vector serves eight
// pixels, whose samples lie in three source rows from the window's corner at the least
// floors of the eight positions, and pshufb picks each pixel's pair from its rows. The
// vectors of a block hold pixels 0-3 and 8-11, and 4-7 and 12-15, so that both halves
// see one window each and the packs below restore the pixel order.
struct Windows {
  __m256i row0;
  __m256i row1;
  __m256i row2;
  __m256i column;  // the window's first column and row, in every lane of its half
  __m256i row;
};

// Whether every block of eight pixels of the row fits its window: floors that step by
// less than 2 columns a pixel lie at most 14 columns apart over seven steps (15 bytes
// with the right neighbour), and by at most 1/7 row, at most one row apart.
bool windowsFitRow(IntPoint2D step) {
  const int64_t sx = step.x;
  const int64_t sy = step.y;
  return 7 * std::abs(sx) < 14 * 65536 && 7 * std::abs(sy) <= 65536;
}

// rowBlend4, rowWeights4 and columnBlend4 over eight lanes.
STELMAR_AVX2 inline __m256i rowBlend(__m256i pairs, __m256i weights) {
  const __m256i signs = _mm256_set1_epi32(0x01FFFFFF);  // bytes -1, -1, -1, 1
  return _mm256_madd_epi16(_mm256_maddubs_epi16(pairs, signs), weights);
}

STELMAR_AVX2 inline __m256i rowWeights(__m256i fx) {
  return _mm256_or_si256(_mm256_slli_epi32(_mm256_xor_si256(fx, _mm256_set1_epi32(0x8000)), 16),
                         _mm256_set1_epi32(0x8000));
}

STELMAR_AVX2 inline __m256i columnBlend(__m256i top, __m256i bottom, __m256i fy) {
  const __m256i diff = _mm256_sub_epi32(bottom, top);
  const __m256i high = _mm256_mullo_epi32(fy, _mm256_srai_epi32(diff, 16));
  const __m256i low = _mm256_mulhi_epu16(fy, _mm256_and_si256(diff, _mm256_set1_epi32(0xFFFF)));
  return _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_add_epi32(top, high), _mm256_add_epi32(low, _mm256_set1_epi32(0x8000))), 16);
}

// Pixels that gathered their dwords: (a, b) are the low two bytes, (u, v) of both
// samples all four.
STELMAR_AVX2 inline __m256i sample1x8(const RowSource& s, Walk8& w, __m256i stride) {
  const Samples8 g = gather8<1>(s, w, stride);
  const __m256i pairs = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5, 8,
                                         9, 8, 9, 12, 13, 12, 13);
  const __m256i weights = rowWeights(g.fx);
  return columnBlend(rowBlend(_mm256_shuffle_epi8(g.top, pairs), weights),
                     rowBlend(_mm256_shuffle_epi8(g.bottom, pairs), weights), g.fy);
}

// Eight pixels' (u, v) as u | v << 8 in each lane.
STELMAR_AVX2 inline __m256i sample2x8(const RowSource& s, Walk8& w, __m256i stride) {
  const Samples8 g = gather8<2>(s, w, stride);
  const __m256i us = _mm256_setr_epi8(0, 2, 0, 2, 4, 6, 4, 6, 8, 10, 8, 10, 12, 14, 12, 14, 0, 2, 0, 2, 4, 6, 4, 6, 8,
                                      10, 8, 10, 12, 14, 12, 14);
  const __m256i vs = _mm256_add_epi8(us, _mm256_set1_epi8(1));
  const __m256i weights = rowWeights(g.fx);
  const __m256i u = columnBlend(rowBlend(_mm256_shuffle_epi8(g.top, us), weights),
                                rowBlend(_mm256_shuffle_epi8(g.bottom, us), weights), g.fy);
  const __m256i v = columnBlend(rowBlend(_mm256_shuffle_epi8(g.top, vs), weights),
                                rowBlend(_mm256_shuffle_epi8(g.bottom, vs), weights), g.fy);
  return _mm256_or_si256(u, _mm256_slli_epi32(v, 8));
}

STELMAR_AVX2 inline __m256i sampleWindow1x8(const Windows& w, __m256i x, __m256i y) {
  const __m256i fx = _mm256_and_si256(x, _mm256_set1_epi32(0xFFFF));
  const __m256i fy = _mm256_and_si256(y, _mm256_set1_epi32(0xFFFF));
  const __m256i column = _mm256_sub_epi32(_mm256_srli_epi32(x, 16), w.column);
  // Each dword's index i spread to the bytes i, i + 1, i, i + 1: the pair twice.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4, 8,
                                          8, 8, 8, 12, 12, 12, 12);
  const __m256i pick = _mm256_add_epi8(_mm256_shuffle_epi8(column, spread), _mm256_set1_epi32(0x01000100));
  // All ones where the pixel's upper sample lies in the window's second row.
  const __m256i lower = _mm256_sub_epi32(w.row, _mm256_srli_epi32(y, 16));
  const __m256i middle = _mm256_shuffle_epi8(w.row1, pick);
  const __m256i top = _mm256_blendv_epi8(_mm256_shuffle_epi8(w.row0, pick), middle, lower);
  const __m256i bottom = _mm256_blendv_epi8(middle, _mm256_shuffle_epi8(w.row2, pick), lower);
  const __m256i weights = rowWeights(fx);
  return columnBlend(rowBlend(top, weights), rowBlend(bottom, weights), fy);
}

// Two-channel rows take their windows per four pixels, one 128-bit half each: 16 bytes
// hold eight (u, v) pairs, so the floors, stepping by less than 2 columns a pixel, lie at
// most 6 columns apart over three steps (7 pairs with the right neighbours), and by at
// most 1/3 row, at most one row apart.
bool windowsFitRow2(IntPoint2D step) {
  const int64_t sx = step.x;
  const int64_t sy = step.y;
  return 3 * std::abs(sx) < 6 * 65536 && 3 * std::abs(sy) <= 65536;
}

STELMAR_AVX2 inline __m256i sampleWindow2x8(const Windows& w, __m256i x, __m256i y) {
  const __m256i fx = _mm256_and_si256(x, _mm256_set1_epi32(0xFFFF));
  const __m256i fy = _mm256_and_si256(y, _mm256_set1_epi32(0xFFFF));
  const __m256i column = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_srli_epi32(x, 16), w.column), 1);
  // Each dword's byte index j of u spread to the bytes j, j + 2, j, j + 2; v one further.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4, 8,
                                          8, 8, 8, 12, 12, 12, 12);
  const __m256i pickU = _mm256_add_epi8(_mm256_shuffle_epi8(column, spread), _mm256_set1_epi32(0x02000200));
  const __m256i pickV = _mm256_add_epi8(pickU, _mm256_set1_epi8(1));
  const __m256i lower = _mm256_sub_epi32(w.row, _mm256_srli_epi32(y, 16));
  const __m256i weights = rowWeights(fx);
  const __m256i middleU = _mm256_shuffle_epi8(w.row1, pickU);
  const __m256i middleV = _mm256_shuffle_epi8(w.row1, pickV);
  const __m256i u =
      columnBlend(rowBlend(_mm256_blendv_epi8(_mm256_shuffle_epi8(w.row0, pickU), middleU, lower), weights),
                  rowBlend(_mm256_blendv_epi8(middleU, _mm256_shuffle_epi8(w.row2, pickU), lower), weights), fy);
  const __m256i v =
      columnBlend(rowBlend(_mm256_blendv_epi8(_mm256_shuffle_epi8(w.row0, pickV), middleV, lower), weights),
                  rowBlend(_mm256_blendv_epi8(middleV, _mm256_shuffle_epi8(w.row2, pickV), lower), weights), fy);
  return _mm256_or_si256(u, _mm256_slli_epi32(v, 8));
}

// The three rows of windows at the given byte offsets of each half.
STELMAR_AVX2 inline Windows loadWindows(const RowSource& s, __m256i offset, __m256i column, __m256i row) {
  const uint8_t* lo = s.data + _mm256_cvtsi256_si32(offset);
  const uint8_t* hi = s.data + _mm256_extract_epi32(offset, 4);
  const ptrdiff_t st = s.stride;
  Windows w;
  w.row0 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(hi), reinterpret_cast<const __m128i*>(lo));
  w.row1 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(hi + st), reinterpret_cast<const __m128i*>(lo + st));
  w.row2 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(hi + 2 * st),
                               reinterpret_cast<const __m128i*>(lo + 2 * st));
  w.column = column;
  w.row = row;
  return w;
}

// Whether both halves' windows lie in the plane: their three rows of 16 bytes.
STELMAR_AVX2 inline bool windowsInPlane(const RowSource& s, __m256i offset) {
  const int64_t last = std::max(_mm256_cvtsi256_si32(offset), _mm256_extract_epi32(offset, 4));
  return last + 2 * static_cast<int64_t>(s.stride) + 16 <= s.readable;
}

// Eight pixels of a two-channel row, from windows where they lie in the plane, else
// gathered; steps the walk on.
STELMAR_AVX2 inline __m256i block2x8(const RowSource& s, Walk8& w, __m256i stride) {
  const __m256i xi = _mm256_srli_epi32(w.x, 16);
  const __m256i yi = _mm256_srli_epi32(w.y, 16);
  const __m256i cx = _mm256_min_epi32(_mm256_shuffle_epi32(xi, 0x00), _mm256_shuffle_epi32(xi, 0xFF));
  const __m256i cy = _mm256_min_epi32(_mm256_shuffle_epi32(yi, 0x00), _mm256_shuffle_epi32(yi, 0xFF));
  const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(cy, stride), _mm256_slli_epi32(cx, 1));
  if (!windowsInPlane(s, offset)) return sample2x8(s, w, stride);
  const __m256i r = sampleWindow2x8(loadWindows(s, offset, cx, cy), w.x, w.y);
  w.x = _mm256_add_epi32(w.x, w.stepX);
  w.y = _mm256_add_epi32(w.y, w.stepY);
  return r;
}

// Whether the dword loads of a one-channel row stay in the plane: the lower row's dword
// reaches two bytes past the right neighbour, which only the plane's last row near its
// end cannot give. The offsets grow with the floors of the positions, so the largest
// floors of the row's two ends bound them all.
bool dwordsFitRow(const RowSource& s, int32_t count, IntPoint2D p, IntPoint2D step) {
  const IntPoint2D last = rowPosition(p, step, count - 1);
  const int64_t column = std::max(p.x, last.x) >> 16;
  const int64_t row = std::max(p.y, last.y) >> 16;
  return row * s.stride + column + s.nextRow + 4 <= s.readable;
}

}  // namespace

STELMAR_SSE41 void Row1_SSE41(const RowSource& s, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  if (!s.wide) {
    Row1_Chunked(s, out, count, p, step);
    return;
  }
  Walk4 w = walk4(p, step);
  const bool windows = windowsFitRow(step);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    __m128i r0, r1;
    const __m128i x1 = _mm_add_epi32(w.x, w.stepX);
    const __m128i y1 = _mm_add_epi32(w.y, w.stepY);
    Windows4 window;
    if (windows && loadWindows4<1>(s, leastFloor(w.x, x1), leastFloor(w.y, y1), &window)) {
      r0 = sampleWindow1x4(window, w.x, w.y);
      r1 = sampleWindow1x4(window, x1, y1);
      w.x = _mm_add_epi32(x1, w.stepX);
      w.y = _mm_add_epi32(y1, w.stepY);
    } else {
      r0 = sample1x4(s, w);
      r1 = sample1x4(s, w);
    }
    const __m128i words = _mm_packus_epi32(r0, r1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
  }
  if (k < count) Row1_Chunked(s, out + k, count - k, rowPosition(p, step, k), step);
}

// Four pixels of a two-channel row, from a window where it lies in the plane, else
// loaded one by one; steps the walk on.
STELMAR_SSE41 inline __m128i block2x4(const RowSource& s, Walk4& w, bool windows) {
  Windows4 window;
  if (!windows || !loadWindows4<2>(s, leastFloor(w.x, w.x), leastFloor(w.y, w.y), &window)) return sample2x4(s, w);
  const __m128i r = sampleWindow2x4(window, w.x, w.y);
  w.x = _mm_add_epi32(w.x, w.stepX);
  w.y = _mm_add_epi32(w.y, w.stepY);
  return r;
}

STELMAR_SSE41 void Row2_SSE41(const RowSource& s, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  if (!s.wide) {
    Row2_Chunked(s, out, count, p, step);
    return;
  }
  Walk4 w = walk4(p, step);
  const bool windows = windowsFitRow2(step);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m128i r0 = block2x4(s, w, windows);
    const __m128i r1 = block2x4(s, w, windows);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_packus_epi32(r0, r1));
  }
  if (k < count) Row2_Chunked(s, out + 2 * k, count - k, rowPosition(p, step, k), step);
}

STELMAR_AVX2 void Row1_AVX2(const RowSource& s, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  if (!s.wide || count < 8 || !dwordsFitRow(s, count, p, step)) {
    Row1_Chunked(s, out, count, p, step);
    return;
  }
  const __m256i stride = _mm256_set1_epi32(s.stride);
  int32_t k = 0;
  if (windowsFitRow(step)) {
    const __m256i sx = _mm256_set1_epi32(step.x);
    const __m256i sy = _mm256_set1_epi32(step.y);
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    const __m256i second = _mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15);
    __m256i x0 = _mm256_add_epi32(_mm256_set1_epi32(p.x), _mm256_mullo_epi32(first, sx));
    __m256i y0 = _mm256_add_epi32(_mm256_set1_epi32(p.y), _mm256_mullo_epi32(first, sy));
    __m256i x1 = _mm256_add_epi32(_mm256_set1_epi32(p.x), _mm256_mullo_epi32(second, sx));
    __m256i y1 = _mm256_add_epi32(_mm256_set1_epi32(p.y), _mm256_mullo_epi32(second, sy));
    const __m256i sx16 = _mm256_set1_epi32(times(16, step.x));
    const __m256i sy16 = _mm256_set1_epi32(times(16, step.y));
    for (; k + 16 <= count; k += 16) {
      // The least floors of each half: its first or its last pixel, the positions being
      // linear in k.
      const __m256i xi0 = _mm256_srli_epi32(x0, 16);
      const __m256i xi1 = _mm256_srli_epi32(x1, 16);
      const __m256i yi0 = _mm256_srli_epi32(y0, 16);
      const __m256i yi1 = _mm256_srli_epi32(y1, 16);
      const __m256i cx = _mm256_min_epi32(_mm256_shuffle_epi32(xi0, 0x00), _mm256_shuffle_epi32(xi1, 0xFF));
      const __m256i cy = _mm256_min_epi32(_mm256_shuffle_epi32(yi0, 0x00), _mm256_shuffle_epi32(yi1, 0xFF));
      const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(cy, stride), cx);
      __m256i r0, r1;
      if (windowsInPlane(s, offset)) {
        const Windows w = loadWindows(s, offset, cx, cy);
        r0 = sampleWindow1x8(w, x0, y0);
        r1 = sampleWindow1x8(w, x1, y1);
      } else {
        Walk8 g0{x0, y0, sx16, sy16};
        Walk8 g1{x1, y1, sx16, sy16};
        r0 = sample1x8(s, g0, stride);
        r1 = sample1x8(s, g1, stride);
      }
      const __m256i words = _mm256_packus_epi32(r0, r1);  // pixels 0-7 | 8-15
      const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(bytes));
      x0 = _mm256_add_epi32(x0, sx16);
      y0 = _mm256_add_epi32(y0, sy16);
      x1 = _mm256_add_epi32(x1, sx16);
      y1 = _mm256_add_epi32(y1, sy16);
    }
  }
  Walk8 w = walk8(rowPosition(p, step, k), step);
  for (; k + 16 <= count; k += 16) {
    const __m256i r0 = sample1x8(s, w, stride);
    const __m256i r1 = sample1x8(s, w, stride);
    // packus works within 128-bit halves: dwords 0, 4, 1, 5 hold pixels 0-3, 4-7, 8-11, 12-15.
    const __m256i words = _mm256_packus_epi32(r0, r1);
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(bytes));
  }
  if (k + 8 <= count) {
    const __m256i r0 = sample1x8(s, w, stride);
    const __m256i words = _mm256_packus_epi32(r0, r0);
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(bytes));
    k += 8;
  }
  if (k < count) Row1_Chunked(s, out + k, count - k, rowPosition(p, step, k), step);
}

STELMAR_AVX2 void Row2_AVX2(const RowSource& s, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  // A pixel's dword is exactly its (u, v) and its right neighbour's, so every gather
  // stays in the plane.
  if (!s.wide) {
    Row2_Chunked(s, out, count, p, step);
    return;
  }
  Walk8 w = walk8(p, step);
  const __m256i stride = _mm256_set1_epi32(s.stride);
  const bool windows = windowsFitRow2(step);
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m256i r0 = windows ? block2x8(s, w, stride) : sample2x8(s, w, stride);
    const __m256i r1 = windows ? block2x8(s, w, stride) : sample2x8(s, w, stride);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(r0, r1), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k), words);
  }
  if (k + 8 <= count) {
    const __m256i r0 = windows ? block2x8(s, w, stride) : sample2x8(s, w, stride);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(r0, r0), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm256_castsi256_si128(words));
    k += 8;
  }
  if (k < count) Row2_Chunked(s, out + 2 * k, count - k, rowPosition(p, step, k), step);
}

}  // namespace stelmar::patch_rows

#endif
