/*
 * Holds the four-byte raster with alpha: loading, conversion from other images, pixel sampling,
 * filling and blending. convertFrom makes a new raster while convertInto fills one the caller
 * keeps; both copy their own kind with its alpha and send other kinds through convertRows, which
 * sets alpha to 255. The two samplers rest on getPixel, whose transparent black for outside
 * positions spares them any edge handling. The YUV and grey walks are the RGB walk behind an
 * adapter.
 */
#include "draw/RasterRgba.h"

#include <cmath>
#include <cstring>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ColorRows.h"
#include "draw/ImageFile.h"
#include "draw/PixelWriter.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {

Ref<RasterRgba> RasterRgba::open(const std::string& path) {
  // The image is requested with four channels, the pixel size of this kind.
  LoadedImage loaded = loadImageFile(path, 4);
  // Only the buffer is moved from, so the size can still be read in the same call.
  return fromBufferPacked(std::move(loaded.buffer), loaded.size.x, loaded.size.y);
}

Ref<RasterRgba> RasterRgba::convertFrom(Image* image) {
  if (auto* same = dynamic_cast<RasterRgba*>(image)) {
    return same->copyAs();
  }
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    Debug::error("Unsupported image type in RasterRgba convertFrom");
  }
  Ref<RasterRgba> result = create(raster->width(), raster->height());
  convertRows(*raster, *result);
  return result;
}

// Allocates no raster of its own, so one target can be reused. The sizes must match exactly;
// nothing is scaled or clipped.
void RasterRgba::convertInto(Image* image, RasterRgba& target) {
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    Debug::error("Unsupported image type in RasterRgba convertInto");
  }
  if (raster->width() != target.width() || raster->height() != target.height()) {
    Debug::error(format("RasterRgba convertInto: a %d x %d image into a %d x %d raster", raster->width(),
                        raster->height(), target.width(), target.height()));
  }
  // Converting a raster into itself leaves it as it is.
  if (raster == &target) return;
  if (auto* same = dynamic_cast<RasterRgba*>(raster)) {
    const size_t rowBytes = static_cast<size_t>(target.width()) * 4;
    // Two rasters can hold the same buffer, so the rows may overlap, which memmove allows and
    // memcpy does not. A width of zero ends the loop at once.
    for (int32_t y = 0; y < target.height() && rowBytes > 0; ++y) std::memmove(target.row(y), same->row(y), rowBytes);
    return;
  }
  convertRows(*raster, target);
}

// Expects equal sizes, which both callers ensure: the loops run over the result's size and read
// the source rows without a check. A RasterRgba source must be handled before, since here it would
// reach the RGB walk and lose its alpha.
void RasterRgba::convertRows(RasterImage& raster, RasterRgba& result) {
  const int32_t w = result.width();
  if (auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(&raster)) {
    for (int32_t y = 0; y < result.height(); ++y) yuvRowToRgba(yuv->luma()->row(y), yuv->chromaRow(y), result.row(y), w);
    return;
  }
  if (auto* rgb = dynamic_cast<RasterRgb*>(&raster)) {
    for (int32_t y = 0; y < result.height(); ++y) rgbRowToRgba(rgb->row(y), result.row(y), w);
    return;
  }
  if (auto* grey = dynamic_cast<RasterMonochrome*>(&raster)) {
    for (int32_t y = 0; y < result.height(); ++y) {
      const uint8_t* __restrict in = grey->row(y);
      uint8_t* __restrict out = result.row(y);
      for (int32_t x = 0; x < w; ++x, out += 4) {
        out[0] = out[1] = out[2] = in[x];
        out[3] = 255;
      }
    }
    return;
  }
  // Any other kind reports its colours without positions, so they must arrive in the writer's
  // order. The writer outlives the walk, which ends before this function does.
  PixelWriter writer(result, 4);
  raster.forEachPixelRgb(PixelCallbackRgb{[](ColorRgb c, void* context) {
                                            uint8_t* p = static_cast<PixelWriter*>(context)->next();
                                            if (p == nullptr) return;
                                            p[0] = c.r;
                                            p[1] = c.g;
                                            p[2] = c.b;
                                            p[3] = 255;
                                          },
                                          &writer, Owner::Stack});
}

ColorRgba RasterRgba::getPixel(int32_t x, int32_t y) const {
  if (!isInside(x, y)) return ColorRgba(0, 0, 0, 0);
  const uint8_t* p = row(y) + static_cast<int64_t>(x) * 4;
  return ColorRgba(p[0], p[1], p[2], p[3]);
}

// The position is not tested; it must lie inside the raster.
void RasterRgba::setPixel(int32_t x, int32_t y, ColorRgba value) {
  uint8_t* p = row(y) + static_cast<int64_t>(x) * 4;
  p[0] = value.r;
  p[1] = value.g;
  p[2] = value.b;
  p[3] = value.a;
}

ColorRgba RasterRgba::sampleNearest(float x, float y) const {
  // Written as a negated comparison so that NaN is caught as well, since a comparison with NaN is
  // false. The limit also keeps the casts to int32_t in range, where a larger value would be
  // undefined.
  if (!(std::fabs(x) < 2.0e9f) || !(std::fabs(y) < 2.0e9f)) return ColorRgba(0, 0, 0, 0);
  // The cast truncates towards zero, so -0.9 reads column 0, while -1.0 is outside.
  return getPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

ColorRgba RasterRgba::sampleBilinear(float x, float y) const {
  // Besides NaN and huge values, this keeps x0 + 1 and y0 + 1 below from overflowing.
  if (!(std::fabs(x) < 2.0e9f) || !(std::fabs(y) < 2.0e9f)) return ColorRgba(0, 0, 0, 0);
  // floor, not truncation, keeps tx and ty from going negative left of or above the image. At x =
  // -0.5 the columns are -1 and 0 with tx 0.5, so the edge fades towards transparent black.
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const float tx = x - fx0;
  const float ty = y - fy0;
  const auto x0 = static_cast<int32_t>(fx0);
  const auto y0 = static_cast<int32_t>(fy0);
  const ColorRgba c00 = getPixel(x0, y0);
  const ColorRgba c10 = getPixel(x0 + 1, y0);
  const ColorRgba c01 = getPixel(x0, y0 + 1);
  const ColorRgba c11 = getPixel(x0 + 1, y0 + 1);
  // Blends along x in both rows, then between the rows along y. With 100 and 200 in both rows and
  // tx 0.25, top and bottom are 125; adding 0.5 makes the final truncation round to nearest. The
  // clamp keeps the cast within a byte.
  const auto channel = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    const float v = top + (bottom - top) * ty + 0.5f;
    return static_cast<uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
  };
  return ColorRgba(channel(c00.r, c10.r, c01.r, c11.r), channel(c00.g, c10.g, c01.g, c11.g),
                   channel(c00.b, c10.b, c01.b, c11.b), channel(c00.a, c10.a, c01.a, c11.a));
}

Ref<RasterRgba> RasterRgba::toBgra() {
  // Works on a copy, so this raster keeps its channel order.
  Ref<RasterRgba> result = copyAs();
  result->swapRedBlue();
  return result;
}

void RasterRgba::fill(ColorRgba color) {
  const uint8_t pixel[4] = {color.r, color.g, color.b, color.a};
  fillPixels(*this, pixel, 4);
}

void RasterRgba::forEachPixelRgb(PixelCallbackRgb callback) const {
  // Alpha is left out of the walk, so the YUV and grey walks built on it do not see it either.
  forEachPixelPointer(*this, 4, [&](const uint8_t* p) { callback(ColorRgb(p[0], p[1], p[2])); });
}

void RasterRgba::forEachPixelYuv(PixelCallbackYuv callback) const {
  RgbToYuvAdapter adapter(callback);
  forEachPixelRgb(adapter.closure());
}

void RasterRgba::forEachPixelMonochrome(PixelCallbackMonochrome callback) const {
  RgbToLumaAdapter adapter(callback);
  forEachPixelRgb(adapter.closure());
}

void RasterRgba::blendPixel(int32_t x, int32_t y, const Pen& pen) {
  const ColorRgba c = pen.color();
  // Alpha is blended like the colour channels: the stored alpha moves towards the pen's alpha,
  // with that same alpha as the weight.
  const uint8_t values[4] = {c.r, c.g, c.b, c.a};
  blendPixelChannels(x, y, values, c.a);
}

float RasterRgba::packedDistance(const RasterPacked& other, IntBox2D box) const {
  return kindDistance(other, box, false, 4.0f);
}

}  // namespace stelmar
