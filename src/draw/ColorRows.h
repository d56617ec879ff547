#pragma once

#include <cstdint>

namespace stelmar {

// Whole-row conversions for the bulk paths between YUV 4:2:0 and RGB rasters. They give
// exactly what the per-pixel table conversions give: the tables hold the coefficients
// times the channel, so the same integer sums are formed directly.

// One row of width pixels: luma bytes and the (u, v) pairs of its chroma row, each pair
// serving two pixels, into r, g, b triples.
void yuvRowToRgb(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width);

// One row of r, g, b triples into luma bytes; when chroma is not null the even pixels'
// (u, v) go there too (each 2 x 2 block takes its top-left pixel's chroma).
void rgbRowToYuv(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width);

}  // namespace stelmar
