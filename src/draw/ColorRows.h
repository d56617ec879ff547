#pragma once

#include <cstdint>
#include <vector>

namespace stelmar {

// Whole-row conversions for the bulk paths between the raster kinds. They give exactly
// what the per-pixel table conversions give: the tables hold the coefficients times the
// channel, so the same integer sums are formed directly.
//
// Each row has a plain reference (`..._C`) and fast variants named for the instruction
// set they are compiled for; the entry points below run the fastest one this machine
// has, chosen once on first use. Every variant takes any width and gives the reference's
// bytes, which the variant table in the tests holds them to.

// One row of width pixels: luma bytes and the (u, v) pairs of its chroma row, each pair
// serving two pixels, into r, g, b triples (or r, g, b, 255 quadruples).
void yuvRowToRgb(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgb, int32_t width);
void yuvRowToRgba(const uint8_t* luma, const uint8_t* chroma, uint8_t* rgba, int32_t width);

// One row of r, g, b triples into luma bytes; when chroma is not null the even pixels'
// (u, v) go there too (each 2 x 2 block takes its top-left pixel's chroma).
void rgbRowToYuv(const uint8_t* rgb, uint8_t* luma, uint8_t* chroma, int32_t width);
// rgbRowToYuv without chroma.
void rgbRowToLuma(const uint8_t* rgb, uint8_t* luma, int32_t width);
// One row of r, g, b, a quadruples into luma bytes (alpha is ignored).
void rgbaRowToLuma(const uint8_t* rgba, uint8_t* luma, int32_t width);
// One row of r, g, b triples into r, g, b, 255 quadruples.
void rgbRowToRgba(const uint8_t* rgb, uint8_t* rgba, int32_t width);

// Whole planes through the rows above, libyuv style: a negative height writes the output
// rows bottom-up (the image flipped vertically). chromaStride may be 0 for a source
// whose rows share one chroma row; otherwise luma row y takes chroma row y / 2.
void yuvPlaneToRgb(const uint8_t* luma, int64_t lumaStride, const uint8_t* chroma, int64_t chromaStride,
                   uint8_t* rgb, int64_t rgbStride, int32_t width, int32_t height);
void rgbaPlaneToLuma(const uint8_t* rgba, int64_t rgbaStride, uint8_t* luma, int64_t lumaStride, int32_t width,
                     int32_t height);

// The compiled variants of every row, for the tests and benchmarks.
enum class ColorRowKind : int32_t { YuvToRgb, YuvToRgba, RgbToYuv, RgbaToLuma, RgbToRgba, RgbToLuma };
using YuvRowFunction = void (*)(const uint8_t* luma, const uint8_t* chroma, uint8_t* out, int32_t width);
using PackedRowFunction = void (*)(const uint8_t* packed, uint8_t* luma, uint8_t* chroma, int32_t width);
struct ColorRowVariant {
  ColorRowKind kind;
  const char* name;
  bool supported;  // whether this machine can run it
  YuvRowFunction fromYuv;      // YuvToRgb, YuvToRgba
  // RgbToYuv; RgbaToLuma, RgbToLuma and RgbToRgba (their output in the luma argument,
  // chroma unused)
  PackedRowFunction toYuv;
};
// Every variant, the references (`..._C`) included.
const std::vector<ColorRowVariant>& colorRowVariants();
// The name of the variant the entry points run for a kind.
const char* activeColorRow(ColorRowKind kind);

}  // namespace stelmar
