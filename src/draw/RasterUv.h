#pragma once

#include <string>

#include "draw/PackedRasterKind.h"

namespace stelmar {

// Two bytes per pixel, u first: a plane of chroma pairs, the chroma half of a YUV
// 4:2:0 raster. Its pixels report as YUV with luma 128.
class RasterUv : public PackedRasterKind<RasterUv, 2> {
 public:
  static constexpr const char* kName = "RasterUv";

  static Ref<RasterUv> open(const std::string& path);
  // A copy for a RasterUv, else the (u, v) of every pixel through forEachPixelYuv.
  static Ref<RasterUv> convertFrom(Image* image);

  ColorUv getPixel(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, ColorUv value);

  // Saved as its conversion to RGB.
  bool save(const std::string& path) override;
  void fill(ColorRgba color) override;
  Ref<Image> resizeTo(IntVector2D size) override { return resize(size, true); }
  Ref<Image> resize(IntVector2D size, bool interpolate) override;
  void forEachPixelRgb(PixelCallbackRgb callback) const override;
  void forEachPixelYuv(PixelCallbackYuv callback) const override;
  void forEachPixelMonochrome(PixelCallbackMonochrome callback) const override;
  void _draw(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform, bool interpolate,
             bool flipX, bool flipY) override;
  void blendPixel(int32_t x, int32_t y, const Pen& pen) override;

 protected:
  float packedDistance(const RasterPacked& other, IntBox2D box) const override;

 private:
  friend class PackedRasterKind<RasterUv, 2>;
  using PackedRasterKind::PackedRasterKind;
};

}  // namespace stelmar
