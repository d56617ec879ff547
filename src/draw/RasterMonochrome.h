#pragma once

#include <string>
#include <string_view>

#include "draw/PackedRasterKind.h"
#include "math/FloatVectorList.h"

namespace stelmar {

class FloatImage;

// One byte per pixel: the luma plane of the YUV rasters, the grey image motion is
// measured on, and the glyph sheet text is drawn from.
class RasterMonochrome : public PackedRasterKind<RasterMonochrome, 1> {
 public:
  static constexpr const char* kName = "RasterMonochrome";

  // The file decoded with the decoder's grey conversion.
  static Ref<RasterMonochrome> open(const std::string& path);
  // A copy for a RasterMonochrome, else one byte per pixel, as forEachPixelMonochrome
  // gives it (row kernels for the common kinds).
  static Ref<RasterMonochrome> convertFrom(Image* image);
  // The plane that stands for the image in grey without conversion (a YUV raster's
  // luma), or null; the image keeps it alive.
  static RasterMonochrome* sharedPlaneOf(Image* image);

  // Unchecked: the caller keeps (x, y) inside.
  uint8_t getPixel(int32_t x, int32_t y) const { return row(y)[x]; }
  void setPixel(int32_t x, int32_t y, uint8_t value) { row(y)[x] = value; }

  // A grey image from ASCII art: "<alphabet>" (2 to 128 printable characters, dark to
  // bright) followed by one "<row>" per pixel row; text outside the brackets is ignored.
  static Ref<RasterMonochrome> fromAsciiArt(std::string_view text);
  // The raster as ASCII art in the given alphabet (dark to bright).
  std::string toAsciiArt(std::string_view alphabet) const;

  // Five-point derivatives with taps two pixels apart. The pixel must lie at least 4
  // pixels inside every edge; either output may be null.
  void gradientAt(float* dxOut, float* dyOut, int32_t x, int32_t y) const;
  // The derivatives of every pixel of box, row by row, into box-sized images. Raises
  // when the box is not 4 pixels inside the raster or an output is too small.
  void computeGradients(IntBox2D box, FloatImage& dx, FloatImage& dy) const;
  FloatVectorList getRow(int32_t y) const;
  FloatVectorList getColumn(int32_t x) const;
  // The box's pixels as a new raster; raises when the box is not inside.
  Ref<RasterMonochrome> crop(IntBox2D box) const;
  // 2147483647 when the sizes differ.
  uint32_t sumOfAbsoluteDifferences(const RasterMonochrome& other) const;
  // Over the pixels at least margin from every edge; 0 when there are none.
  float meanAbsoluteDifference(const RasterMonochrome& other, int32_t margin) const;

  using Image::blit;
  // A plain pixel copy from another monochrome raster, clipped at the target's edges;
  // Add and White saturate. A source box reaching past the source draws nothing.
  void blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode) override;
  // Every byte of the buffer, padding included, set to the colour's first channel.
  void fill(ColorRgba color) override;
  Ref<Image> resizeTo(IntVector2D size) override { return resize(size, true); }
  Ref<Image> resize(IntVector2D size, bool interpolate) override;
  void forEachPixelRgb(PixelCallbackRgb callback) const override;
  void forEachPixelYuv(PixelCallbackYuv callback) const override;
  void forEachPixelMonochrome(PixelCallbackMonochrome callback) const override;
  void _draw(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform, bool interpolate,
             bool flipX, bool flipY) override;
  void blendPixel(int32_t x, int32_t y, const Pen& pen) override;
  int32_t distanceRadius() const override { return 2; }

 protected:
  float packedDistance(const RasterPacked& other, IntBox2D box) const override;

 private:
  friend class PackedRasterKind<RasterMonochrome, 1>;
  using PackedRasterKind::PackedRasterKind;
};

}  // namespace stelmar
