/*
 * Holds the three-byte colour raster: conversion from other images, pixel access, filling,
 * resizing and drawing. Conversion copies its own kind, runs direct row loops for three known
 * kinds, and otherwise lets the source report its pixels one by one into a PixelWriter. In the
 * other direction the raster reports its own pixels through forEachPixelRgb, and the YUV and grey
 * walks are that same walk behind an adapter. fillPixels also serves the other packed kinds.
 */
#include "draw/RasterRgb.h"

#include <cstring>

#include "base/Debug.h"
#include "draw/ColorRows.h"
#include "draw/DrawState.h"
#include "draw/ImageFile.h"
#include "draw/PixelWriter.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "draw/Resample.h"

namespace stelmar {

// Builds the first row pixel by pixel, then copies it to the rows below. pixelSize must match the
// raster's channel count. Only width * pixelSize bytes of a row are written, so padding keeps its
// content.
void fillPixels(RasterPacked& raster, const uint8_t* pixel, int32_t pixelSize) {
  const int32_t w = raster.width();
  const int32_t h = raster.height();
  // Without pixels there is no first row to build, so nothing may be written.
  if (w <= 0 || h <= 0) return;
  uint8_t* first = raster.row(0);
  for (int32_t x = 0; x < w; ++x) std::memcpy(first + static_cast<int64_t>(x) * pixelSize, pixel, pixelSize);
  const size_t rowBytes = static_cast<size_t>(w) * pixelSize;
  for (int32_t y = 1; y < h; ++y) std::memcpy(raster.row(y), first, rowBytes);
}

Ref<RasterRgb> RasterRgb::open(const std::string& path) {
  Ref<RasterRgba> rgba = RasterRgba::open(path);
  return convertFrom(rgba.get());
}

Ref<RasterRgb> RasterRgb::convertFrom(Image* image) {
  // This test comes first so that an image of the same kind is copied without any colour
  // conversion. The result is a separate raster in either case.
  if (auto* same = dynamic_cast<RasterRgb*>(image)) {
    return same->copyAs();
  }
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    Debug::error("Unsupported image type in RasterRgb convertFrom");
  }
  Ref<RasterRgb> result = create(raster->width(), raster->height());
  if (auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(raster)) {
    for (int32_t y = 0; y < result->height(); ++y) {
      // chromaRow is given the luma row number, not half of it.
      yuvRowToRgb(yuv->luma()->row(y), yuv->chromaRow(y), result->row(y), result->width());
    }
    return result;
  }
  // Alpha is dropped, not blended: a pixel (200, 10, 10, 0) becomes (200, 10, 10), so the colour
  // stored under transparent pixels shows up.
  if (auto* rgba = dynamic_cast<RasterRgba*>(raster)) {
    for (int32_t y = 0; y < result->height(); ++y) {
      const uint8_t* __restrict in = rgba->row(y);
      uint8_t* __restrict out = result->row(y);
      for (int32_t x = 0; x < result->width(); ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    return result;
  }
  if (auto* grey = dynamic_cast<RasterMonochrome*>(raster)) {
    for (int32_t y = 0; y < result->height(); ++y) {
      const uint8_t* __restrict in = grey->row(y);
      uint8_t* __restrict out = result->row(y);
      for (int32_t x = 0; x < result->width(); ++x, out += 3) out[0] = out[1] = out[2] = in[x];
    }
    return result;
  }
  // The callback receives a colour but no position, so the source has to report its pixels in the
  // order in which the writer steps through the result.
  PixelWriter writer(*result, 3);
  // The lambda captures nothing and reaches the writer through context. The writer is a local,
  // which suffices because the walk is over before this function returns.
  raster->forEachPixelRgb(PixelCallbackRgb{[](ColorRgb c, void* context) {
                                             uint8_t* p = static_cast<PixelWriter*>(context)->next();
                                             // Pixels for which the writer has no place are
                                             // dropped.
                                             if (p == nullptr) return;
                                             p[0] = c.r;
                                             p[1] = c.g;
                                             p[2] = c.b;
                                           },
                                           &writer, Owner::Stack});
  return result;
}

// Outside the raster the answer is black, which a caller cannot tell from a real black pixel.
ColorRgb RasterRgb::getPixel(int32_t x, int32_t y) const {
  if (!isInside(x, y)) return ColorRgb(0, 0, 0);
  const uint8_t* p = row(y) + static_cast<int64_t>(x) * 3;
  return ColorRgb(p[0], p[1], p[2]);
}

// Unlike getPixel this does not test the position; the caller must keep (x, y) inside or other
// memory is written.
void RasterRgb::setPixel(int32_t x, int32_t y, ColorRgb value) {
  uint8_t* p = row(y) + static_cast<int64_t>(x) * 3;
  p[0] = value.r;
  p[1] = value.g;
  p[2] = value.b;
}

// The swap is done on the copy, so this raster keeps its order. The result is still a RasterRgb,
// and its getPixel then returns blue in r.
Ref<RasterRgb> RasterRgb::toBgr() {
  Ref<RasterRgb> result = copyAs();
  result->swapRedBlue();
  return result;
}

void RasterRgb::fill(ColorRgba color) {
  const uint8_t pixel[3] = {color.r, color.g, color.b};
  fillPixels(*this, pixel, 3);
}

Ref<Image> RasterRgb::resize(IntVector2D size, bool interpolate) {
  Ref<RasterRgb> result = create(size.x, size.y);
  // Scaling is left to the draw path: this raster is the input and the new one the target.
  DrawState::create(result.get()).setInputImage(this).setInterpolate(interpolate).draw();
  return result;
}

void RasterRgb::forEachPixelRgb(PixelCallbackRgb callback) const {
  forEachPixelPointer(*this, 3, [&](const uint8_t* p) { callback(ColorRgb(p[0], p[1], p[2])); });
}

void RasterRgb::forEachPixelYuv(PixelCallbackYuv callback) const {
  // The adapter is a local that lives until the walk below has ended.
  RgbToYuvAdapter adapter(callback);
  forEachPixelRgb(adapter.closure());
}

void RasterRgb::forEachPixelMonochrome(PixelCallbackMonochrome callback) const {
  RgbToLumaAdapter adapter(callback);
  forEachPixelRgb(adapter.closure());
}

void RasterRgb::_draw(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform,
                        bool interpolate, bool flipX, bool flipY) {
  // Black is the background handed to the shared drawing code.
  const uint8_t background[3] = {0, 0, 0};
  drawConverted(input, srcBox, viewport, transform, interpolate, flipX, flipY, background);
}

void RasterRgb::blendPixel(int32_t x, int32_t y, const Pen& pen) {
  const ColorRgba c = pen.color();
  // The pen's alpha is not a channel here; it only sets how strongly the three colour bytes move
  // towards the pen.
  const uint8_t values[3] = {c.r, c.g, c.b};
  blendPixelChannels(x, y, values, c.a);
}

float RasterRgb::packedDistance(const RasterPacked& other, IntBox2D box) const {
  return kindDistance(other, box, false, 3.0f);
}

}  // namespace stelmar
