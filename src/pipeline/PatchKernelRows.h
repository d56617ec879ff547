#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/Point2D.h"

// The rows of the patch kernels, one per instruction set, behind the walk that
// PatchKernels.cpp does once per patch. Every row gives the bytes of the plain
// definition: the 16.16 positions p + k step of its pixels, the two row blends and the
// rounded column blend, only with other instructions to reach them.

#if defined(__x86_64__) || defined(__i386__)
#define STELMAR_PATCH_ROWS_X86 1
#endif
#if defined(__arm__) || defined(__aarch64__)
#define STELMAR_PATCH_ROWS_ARM 1
#endif

namespace stelmar::patch_rows {

// The source plane as the rows read it. nextColumn and nextRow are the byte offsets of
// a sample's right and lower neighbours (0 on a plane one pixel wide or high). wide
// tells whether a vector row may take a sample's neighbours with one 4-byte load per
// source row: both neighbours real, rows at least a pixel row apart, and every offset
// in the plane within a signed 32-bit index. readable: the bytes from data that belong
// to the plane, the last row without its padding.
struct RowSource {
  const uint8_t* data = nullptr;
  int32_t stride = 0;
  ptrdiff_t nextColumn = 0;
  ptrdiff_t nextRow = 0;
  int64_t readable = 0;
  bool wide = false;
};

// Draws `count` pixels to out from the positions p + k step, k = 0 .. count - 1, every one
// of them inside the plane's clamped range.
using Row = void (*)(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);

// Scalar samples behind a vectorised position step; the tail and fallback of every
// vector row.
void Row1_Chunked(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
void Row2_Chunked(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);

#ifdef STELMAR_PATCH_ROWS_X86
void Row1_SSE41(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
void Row2_SSE41(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
void Row1_AVX2(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
void Row2_AVX2(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
#endif
#ifdef STELMAR_PATCH_ROWS_ARM
void Row1_NEON(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
void Row2_NEON(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step);
bool cpuHasNeon();
#endif

// The position of pixel k of a row, as the definition reaches it by k additions of step.
inline IntPoint2D rowPosition(IntPoint2D p, IntPoint2D step, int32_t k) {
  return IntPoint2D{static_cast<int32_t>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(k) * static_cast<uint32_t>(step.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(k) * static_cast<uint32_t>(step.y))};
}

// A sample pair as the vector rows load it one by one: two bytes (one channel) or four
// (two), little end first.
inline uint32_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace stelmar::patch_rows
