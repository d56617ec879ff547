#pragma once

#include <cstdint>

// The variants of the colour rows, each with the same contract as its entry point in
// ColorRows.h. The `_C` rows are the references; the others must give their bytes.

#if defined(__x86_64__) || defined(__i386__)
#define STELMAR_COLOR_ROWS_X86 1
#endif
#if defined(__ARM_NEON) || defined(__ARM_NEON__)
#define STELMAR_COLOR_ROWS_NEON 1
#endif

namespace stelmar::color_rows {

void YuvRowToRgb_C(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width);
void YuvRowToRgba_C(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width);
void RgbRowToYuv_C(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width);
void RgbaRowToLuma_C(const uint8_t* rgba, uint8_t* luma, uint8_t* unused, int32_t width);
void RgbRowToLuma_C(const uint8_t* rgb, uint8_t* luma, uint8_t* unused, int32_t width);
void RgbRowToRgba_C(const uint8_t* rgb, uint8_t* rgba, uint8_t* unused, int32_t width);

// Portable 128-bit lanes (GCC vector extensions), compiled for the baseline of the
// machine: SSE2 on x86-64, NEON on ARM.
void YuvRowToRgb_Lanes(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width);
void RgbRowToYuv_Lanes(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width);

#ifdef STELMAR_COLOR_ROWS_X86
void RgbaRowToLuma_SSE2(const uint8_t* rgba, uint8_t* luma, uint8_t* unused, int32_t width);
void YuvRowToRgb_SSSE3(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width);
void YuvRowToRgba_SSSE3(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width);
void RgbRowToYuv_SSSE3(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width);
void YuvRowToRgb_AVX2(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width);
void YuvRowToRgba_AVX2(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width);
void RgbRowToYuv_AVX2(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width);
void RgbaRowToLuma_AVX2(const uint8_t* rgba, uint8_t* luma, uint8_t* unused, int32_t width);
void RgbRowToLuma_SSSE3(const uint8_t* rgb, uint8_t* luma, uint8_t* unused, int32_t width);
void RgbRowToLuma_AVX2(const uint8_t* rgb, uint8_t* luma, uint8_t* unused, int32_t width);
void RgbRowToRgba_SSSE3(const uint8_t* rgb, uint8_t* rgba, uint8_t* unused, int32_t width);
#endif

}  // namespace stelmar::color_rows
