#pragma once

#include <string>

#include "draw/PackedRasterKind.h"

namespace stelmar {

// Three bytes per pixel, r first. The form in which the kinds that cannot be written
// as PNG directly are saved.
class RasterRgb : public PackedRasterKind<RasterRgb, 3> {
 public:
  static constexpr const char* kName = "RasterRgb";

  // The file decoded as RGBA and converted.
  static Ref<RasterRgb> open(const std::string& path);
  // A copy for a RasterRgb, else every pixel converted through forEachPixelRgb.
  static Ref<RasterRgb> convertFrom(Image* image);

  ColorRgb getPixel(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, ColorRgb value);
  void swapRedBlue() { swapChannels(0, 2); }
  Ref<RasterRgb> toBgr();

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
  friend class PackedRasterKind<RasterRgb, 3>;
  using PackedRasterKind::PackedRasterKind;
};

}  // namespace stelmar
