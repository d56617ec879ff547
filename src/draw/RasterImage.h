#pragma once

#include <cstdint>
#include <string>

#include "draw/Color.h"
#include "draw/Image.h"
#include "geometry/FloatTransform3D.h"

namespace stelmar {

// The base of every image whose pixels live in CPU memory. Plotting (points, lines,
// boxes) is measured from the image centre: a plot at (x, y) touches pixel
// (x + width / 2, y + height / 2). Drawing through a draw state, blitting and filling
// use plain pixel coordinates.
class RasterImage : public Image {
 public:
  // Every pixel, rows top to bottom, left to right, in the wanted colour type. Each kind
  // iterates one type natively and adapts the others.
  virtual void forEachPixelRgb(PixelCallbackRgb callback) const = 0;
  virtual void forEachPixelYuv(PixelCallbackYuv callback) const = 0;
  virtual void forEachPixelMonochrome(PixelCallbackMonochrome callback) const = 0;

  // Draws srcBox of input (in input pixels) into viewport (in target pixels) with the
  // transform applied in the source's pixel units. The base raises.
  virtual void _draw(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform,
                     bool interpolate, bool flipX, bool flipY);
  // One centre-relative pixel in the pen's colour; nothing outside the image.
  virtual void blendPixel(int32_t x, int32_t y, const Pen& pen) = 0;
  // The neighbourhood radius of the tolerant distance.
  virtual int32_t distanceRadius() const { return 1; }
  virtual int32_t stride() const { return stride_; }

  void drawPoint(FloatPoint2D point, const Pen& pen) override;
  void drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  void drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  void fill(ColorRgba color) override;
  void draw(const DrawState& state) override;
  Ref<Image> resizeTo(IntVector2D size) override;
  Ref<RasterImage> toRaster() override { return Ref<RasterImage>::share(this); }

  // A one-pixel line between centre-relative integer end points, anti-aliased across
  // the minor axis with the pen's alpha. Only the part over the image is walked.
  void drawAntialiasedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Pen& pen);

  // A file with 3 channels gives a RasterRgb, 1 a RasterMonochrome, 4 a RasterRgba.
  static Ref<RasterImage> open(const std::string& path);

  // The centre-relative position of a plot as a pixel, false when outside the image.
  bool plotPosition(int32_t x, int32_t y, int32_t* px, int32_t* py) const;

 protected:
  RasterImage(int32_t width, int32_t height) : Image(width, height) {}

  int32_t stride_ = 0;
};

}  // namespace stelmar
