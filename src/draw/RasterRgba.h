#pragma once

#include <string>

#include "draw/PackedRasterKind.h"

namespace stelmar {

// Four bytes per pixel, r first. Neither drawn on through a draw state nor resized:
// those raise the base messages.
class RasterRgba : public PackedRasterKind<RasterRgba, 4> {
 public:
  static constexpr const char* kName = "RasterRgba";

  static Ref<RasterRgba> open(const std::string& path);
  // A copy for a RasterRgba, else every pixel converted with alpha 255.
  static Ref<RasterRgba> convertFrom(Image* image);
  // The same pixels into a raster of the image's size that the caller made (its row
  // padding is left alone), for a caller that converts frame after frame.
  static void convertInto(Image* image, RasterRgba& target);

  ColorRgba getPixel(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, ColorRgba value);
  // The pixel at the truncated position; transparent black outside.
  ColorRgba sampleNearest(float x, float y) const;
  // The four pixels around the position weighted by their distance; outside pixels
  // count as transparent black.
  ColorRgba sampleBilinear(float x, float y) const;
  void swapRedBlue() { swapChannels(0, 2); }
  Ref<RasterRgba> toBgra();

  void fill(ColorRgba color) override;
  void forEachPixelRgb(PixelCallbackRgb callback) const override;
  void forEachPixelYuv(PixelCallbackYuv callback) const override;
  void forEachPixelMonochrome(PixelCallbackMonochrome callback) const override;
  void blendPixel(int32_t x, int32_t y, const Pen& pen) override;

 protected:
  float packedDistance(const RasterPacked& other, IntBox2D box) const override;

 private:
  friend class PackedRasterKind<RasterRgba, 4>;
  using PackedRasterKind::PackedRasterKind;

  // Another kind's pixels into result, of the same size.
  static void convertRows(RasterImage& raster, RasterRgba& result);
};

}  // namespace stelmar
