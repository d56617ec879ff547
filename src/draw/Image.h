#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/RefCounted.h"
#include "base/VectorList.h"
#include "draw/Color.h"
#include "draw/Pen.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

class DrawState;
class RasterImage;

// The abstract base of every image, CPU raster or GPU texture. Shared between holders
// through its reference count (hold it with Ref<Image>). The base builds what it can
// from other operations (points and boxes as polylines, blit as a draw-state draw, text
// as blits from a font atlas) and refuses the rest with a message naming the class.
class Image : public RefCounted {
 public:
  // Writes the image to a file; true when written. The base raises.
  virtual bool save(const std::string& path);
  virtual void drawPoint(FloatPoint2D point, const Pen& pen);
  virtual void drawLine(FloatPoint2D from, FloatPoint2D to, const Pen& pen);
  virtual void drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen);
  // An open polyline through the points in list order.
  virtual void drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen);
  // The closed outline left-top, right-top, right-bottom, left-bottom, left-top.
  virtual void drawBox(FloatBox2D box, const Pen& pen);
  // The source box of source, unscaled, with its left-top corner at position. The part
  // that falls outside this image is left out.
  virtual void blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode);
  virtual void fill(ColorRgba color);
  virtual void draw(const DrawState& state);
  virtual Ref<Image> resizeTo(IntVector2D size) = 0;
  // The base ignores interpolate and calls resizeTo.
  virtual Ref<Image> resize(IntVector2D size, bool interpolate);
  // A new image of this kind with undefined or zero content. The base raises.
  virtual Ref<Image> create(IntVector2D size);
  virtual Ref<Image> copy() = 0;
  // A non-negative measure of the difference over box (the whole image when box has
  // zero area); 0 for equal content.
  virtual float distance(Image* other, IntBox2D box) = 0;
  virtual IntVector2D size() const { return IntVector2D{width_, height_}; }
  // The pixels as a raster, for stages that read any content on the CPU: a raster is
  // its own (not a copy), an image whose pixels live elsewhere reads them back into a
  // new raster. None for an image that cannot; the base has none.
  virtual Ref<RasterImage> toRaster();

  const RefCounted& referenceCounter() const { return *this; }
  int32_t width() const { return size().x; }
  int32_t height() const { return size().y; }

  // Same size and a distance below 10 float epsilons over the whole image.
  bool equals(Image* other);
  bool isInside(int32_t x, int32_t y) const;
  void blit(Image* source, IntPoint2D position, BlendMode blendMode);
  // Scaled uniformly to fit inside the bounds, keeping the aspect ratio.
  Ref<Image> resizeWithin(int32_t maxWidth, int32_t maxHeight);
  Ref<Image> createSameSize();
  // Text from a font atlas of 16 x 6 cells holding the glyphs of codes 32 to 127. With
  // blend mode None every character paints its cell, blanks too.
  void write(std::string_view text, Image* atlas, IntPoint2D position, BlendMode blendMode);

  // The unqualified run-time class name, as the messages print it.
  std::string className() const;

 protected:
  Image(int32_t width, int32_t height) : width_(width), height_(height) {}
  ~Image() override = default;

 private:
  int32_t width_;
  int32_t height_;
};

// The atlas size divided by (16, 6).
IntVector2D fontCellSize(const Image& atlas);
// Columns and rows the text's graphic characters occupy; trailing blanks and empty
// lines do not count.
IntVector2D textGrid(std::string_view text);
IntVector2D textSize(std::string_view text, const Image& atlas);

}  // namespace stelmar
