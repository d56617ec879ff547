/*
 * Supplies the default behaviour of images by reducing convenient calls to a few overridable ones.
 * Single points, lines and boxes become point lists for drawPoints and drawLines, and text becomes
 * one blit per glyph. Each blit is clipped and then issued as a draw state aimed at this image,
 * which ends in the subclass's own drawing. Operations with no general form raise an error, so a
 * subclass must override those it supports. The free functions at the end measure text on the same
 * cell grid that writing uses.
 */
#include "draw/Image.h"

#include <algorithm>
#include <cfloat>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ClassName.h"
#include "draw/DrawState.h"
#include "draw/RasterImage.h"

namespace stelmar {

std::string Image::className() const { return classNameOf(*this); }

bool Image::save(const std::string&) { Debug::error("Image save unimplemented for format!"); }

// Goes through the virtual list version, so a subclass that overrides only drawPoints gets single
// points as well.
void Image::drawPoint(FloatPoint2D point, const Pen& pen) {
  VectorList<FloatPoint2D> points = VectorList<FloatPoint2D>::createWithCapacity(1, true);
  points.add(point);
  drawPoints(points, pen);
}

void Image::drawLine(FloatPoint2D from, FloatPoint2D to, const Pen& pen) {
  VectorList<FloatPoint2D> points = VectorList<FloatPoint2D>::createWithCapacity(2, true);
  points.add(from);
  points.add(to);
  drawLines(points, pen);
}

void Image::drawPoints(const VectorList<FloatPoint2D>&, const Pen&) {
  Debug::error(format("drawPoints unimplemented for class %s!", className().c_str()));
}

void Image::drawLines(const VectorList<FloatPoint2D>&, const Pen&) {
  Debug::error(format("drawLines unimplemented for class %s!", className().c_str()));
}

void Image::drawBox(FloatBox2D box, const Pen& pen) {
  const float left = box.leftTop.x;
  const float top = box.leftTop.y;
  const float right = left + box.size.x;
  const float bottom = top + box.size.y;
  // The first corner is added again as the fifth point because drawLines does not close its
  // polyline. A box at (2, 3) of size (4, 5) runs through (2, 3), (6, 3), (6, 8), (2, 8) and back
  // to (2, 3).
  VectorList<FloatPoint2D> points = VectorList<FloatPoint2D>::createWithCapacity(5, true);
  points.add(FloatPoint2D{left, top});
  points.add(FloatPoint2D{right, top});
  points.add(FloatPoint2D{right, bottom});
  points.add(FloatPoint2D{left, bottom});
  points.add(FloatPoint2D{left, top});
  drawLines(points, pen);
}

void Image::blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode) {
  if (source == nullptr) {
    Debug::error(format("Null source image in %s blit", className().c_str()));
  }
  // The viewport is clipped to this image and the source box shrunk by the same amounts
  // (the copy is one to one), so text near an edge never writes outside the target.
  const IntVector2D target = size();
  // The sums are made in 64 bits so that a position near the integer limit does not wrap. At x =
  // -3 with a source box 10 wide and a target 100 wide, left is 0 and right is 7; the source box
  // then starts 3 pixels further in and is 7 wide.
  const int64_t left = std::max<int64_t>(position.x, 0);
  const int64_t top = std::max<int64_t>(position.y, 0);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(position.x) + sourceBox.size.x, target.x);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(position.y) + sourceBox.size.y, target.y);
  // Covers a box wholly outside the target as well as an empty one; neither issues a draw.
  if (right <= left || bottom <= top) {
    return;
  }
  const IntBox2D clippedSource = IntBox2D::createFromValues(
      static_cast<int32_t>(sourceBox.leftTop.x + (left - position.x)),
      static_cast<int32_t>(sourceBox.leftTop.y + (top - position.y)), static_cast<int32_t>(right - left),
      static_cast<int32_t>(bottom - top));
  const IntBox2D viewport = IntBox2D::createFromValues(static_cast<int32_t>(left), static_cast<int32_t>(top),
                                                       static_cast<int32_t>(right - left),
                                                       static_cast<int32_t>(bottom - top));
  const IntVector2D sourceSize = source->size();
  // The draw state takes its source as fractions of the input's size. A 16 x 32 glyph at (16, 64)
  // in a 256 x 192 atlas becomes x 0.0625, y 0.333, width 0.0625 and height 0.167.
  const FloatBox2D normalised = FloatBox2D::createFromValues(
      static_cast<float>(clippedSource.leftTop.x) / static_cast<float>(sourceSize.x),
      static_cast<float>(clippedSource.leftTop.y) / static_cast<float>(sourceSize.y),
      static_cast<float>(clippedSource.size.x) / static_cast<float>(sourceSize.x),
      static_cast<float>(clippedSource.size.y) / static_cast<float>(sourceSize.y));
  DrawState::create(this)
      .setBlendMode(blendMode)
      .setInputImage(source)
      .setSource(normalised)
      .setViewport(viewport)
      .draw();
}

void Image::blit(Image* source, IntPoint2D position, BlendMode blendMode) {
  // Tested here too, because the source's size is read before the other overload can make its own
  // test.
  if (source == nullptr) {
    Debug::error(format("Null source image in %s blit", className().c_str()));
  }
  blit(source, position, IntBox2D::createWithSize(source->size()), blendMode);
}

void Image::fill(ColorRgba) { Debug::error(format("fill unimplemented for class %s!", className().c_str())); }

void Image::draw(const DrawState&) {
  Debug::error(format("draw~DrawState unimplemented for class %s!", className().c_str()));
}

Ref<Image> Image::resize(IntVector2D size, bool) { return resizeTo(size); }

// An empty reference means that no raster is available, so callers must test the result before
// using it.
Ref<RasterImage> Image::toRaster() { return Ref<RasterImage>(); }

Ref<Image> Image::create(IntVector2D) {
  Debug::error(format("create unimplemented for class %s!", className().c_str()));
}

// Null and differing sizes answer false without comparing pixels. The zero-area box asks distance
// for the whole image.
bool Image::equals(Image* other) {
  if (other == nullptr) return false;
  const IntVector2D a = size();
  const IntVector2D b = other->size();
  if (a.x != b.x || a.y != b.y) return false;
  return distance(other, IntBox2D{}) < 10.0f * FLT_EPSILON;
}

bool Image::isInside(int32_t x, int32_t y) const {
  const IntVector2D s = size();
  return x >= 0 && x < s.x && y >= 0 && y < s.y;
}

Ref<Image> Image::resizeWithin(int32_t maxWidth, int32_t maxHeight) {
  const IntVector2D s = size();
  const float fx = static_cast<float>(maxWidth) / static_cast<float>(s.x);
  const float fy = static_cast<float>(maxHeight) / static_cast<float>(s.y);
  // The smaller factor satisfies both bounds: 200 x 100 within 50 x 50 gives factors 0.25 and 0.5,
  // so the result is 50 x 25. A factor above 1 enlarges the image.
  const float factor = fx < fy ? fx : fy;
  const FloatVector2D scaled{static_cast<float>(s.x) * factor, static_cast<float>(s.y) * factor};
  return resizeTo(FloatVector2D::toIntVector2D(scaled));
}

Ref<Image> Image::createSameSize() { return create(size()); }

namespace {

// Leaves out the space, the control codes, 127 and the bytes from 128 up.
bool isGraphic(uint8_t c) { return c >= 33 && c <= 126; }

}  // namespace

void Image::write(std::string_view text, Image* atlas, IntPoint2D position, BlendMode blendMode) {
  if (atlas == nullptr) {
    Debug::error("Can't write without a font atlas.");
  }
  const IntVector2D cell = fontCellSize(*atlas);
  int32_t column = 0;
  int32_t row = 0;
  for (char ch : text) {
    // Going through an unsigned byte keeps characters above 127 from turning negative where char
    // is signed.
    const auto c = static_cast<uint8_t>(ch);
    if (blendMode == BlendMode::None || isGraphic(c)) {
      // The low four bits choose the column and the high bits the row, less the two rows of codes
      // below 32. The letter A, code 65, is in column 1, row 2, which is pixel (16, 64) with 16 x
      // 32 cells.
      const IntBox2D glyph = IntBox2D::createFromValues(cell.x * (c & 15), cell.y * ((c >> 4) - 2), cell.x, cell.y);
      const IntPoint2D at{static_cast<int32_t>(position.x + static_cast<int64_t>(column) * cell.x),
                          static_cast<int32_t>(position.y + static_cast<int64_t>(row) * cell.y)};
      blit(atlas, at, glyph, blendMode);
    }
    // Advances for skipped characters too, so blanks keep their width. A newline then sets the
    // column back to 0.
    ++column;
    if (c == '\n') {
      column = 0;
      ++row;
    }
  }
}

IntVector2D fontCellSize(const Image& atlas) {
  const IntVector2D s = atlas.size();
  return IntVector2D{s.x / 16, s.y / 6};
}

IntVector2D textGrid(std::string_view text) {
  int32_t column = 0;
  int32_t row = 0;
  IntVector2D result{0, 0};
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\n') {
      column = 0;
      ++row;
      continue;
    }
    ++column;
    if (isGraphic(c)) {
      // Only a graphic character extends the result, but blanks before it have already moved the
      // column. For "a  b " followed by two newlines the result is 4 columns and 1 row.
      result.x = std::max(result.x, column);
      result.y = std::max(result.y, row + 1);
    }
  }
  return result;
}

// Two letters on one line with 10 x 18 cells measure 20 x 18 pixels; text without graphic
// characters measures 0 x 0.
IntVector2D textSize(std::string_view text, const Image& atlas) {
  const IntVector2D grid = textGrid(text);
  const IntVector2D cell = fontCellSize(atlas);
  return IntVector2D{grid.x * cell.x, grid.y * cell.y};
}

}  // namespace stelmar
