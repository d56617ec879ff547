#include "draw/RasterImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/DrawState.h"
#include "draw/ImageFile.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "math/Saturate.h"

namespace stelmar {

namespace {

// Plot coordinates beyond this are far outside any raster; keeping end points below it
// keeps every integer step of a line walk free of overflow.
constexpr float kPlotLimit = 1.0e7f;

bool finitePoint(FloatPoint2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Clips the segment a-b to the box [lo, hi] x [lo2, hi2] (Liang-Barsky); false when
// nothing of it lies inside.
bool clipSegment(FloatPoint2D& a, FloatPoint2D& b, float xMin, float xMax, float yMin, float yMax) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  double t0 = 0.0;
  double t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(a.x) - xMin, xMax - static_cast<double>(a.x),
                       static_cast<double>(a.y) - yMin, yMax - static_cast<double>(a.y)};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const FloatPoint2D start{static_cast<float>(a.x + t0 * dx), static_cast<float>(a.y + t0 * dy)};
  const FloatPoint2D end{static_cast<float>(a.x + t1 * dx), static_cast<float>(a.y + t1 * dy)};
  a = start;
  b = end;
  return true;
}

// A source coordinate in input pixels, truncated toward zero. Blits and crops hand over
// whole-pixel boxes normalised by the input size; multiplied back in float, some come
// out a few ulps below their integer (13 / 22 * 22 is 12.9999995), and truncating those
// would sample one pixel too far left or up. Values that close to an integer are taken
// as that integer; genuine fractions still truncate.
int32_t sourcePixels(float value) {
  const float nearest = std::round(value);
  if (std::fabs(value - nearest) <= 8.0f * FLT_EPSILON * std::fabs(nearest)) return saturateToInt32(nearest);
  return saturateToInt32(value);
}

}  // namespace

void RasterImage::_draw(Image*, IntBox2D, IntBox2D, const FloatTransform3D&, bool, bool, bool) {
  Debug::error(format("_draw unimplemented for class %s!", className().c_str()));
}

bool RasterImage::plotPosition(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
  const IntVector2D s = size();
  const int64_t cx = static_cast<int64_t>(x) + s.x / 2;
  const int64_t cy = static_cast<int64_t>(y) + s.y / 2;
  if (cx < 0 || cx >= s.x || cy < 0 || cy >= s.y) return false;
  *px = static_cast<int32_t>(cx);
  *py = static_cast<int32_t>(cy);
  return true;
}

void RasterImage::drawPoint(FloatPoint2D point, const Pen& pen) {
  // A non-finite or far-away point plots nothing; converting it would be undefined.
  if (!finitePoint(point) || std::fabs(point.x) > kPlotLimit || std::fabs(point.y) > kPlotLimit) return;
  blendPixel(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y), pen);
}

void RasterImage::drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  for (int32_t i = 0; i < points.count(); ++i) {
    drawPoint(points.at(i), pen);
  }
}

void RasterImage::drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  const IntVector2D s = size();
  // Centre-relative image bounds with a margin, so clipped end points still truncate to
  // the same pixels at the border.
  const float xMin = -static_cast<float>(s.x / 2) - 2.0f;
  const float xMax = static_cast<float>(s.x - s.x / 2) + 2.0f;
  const float yMin = -static_cast<float>(s.y / 2) - 2.0f;
  const float yMax = static_cast<float>(s.y - s.y / 2) + 2.0f;
  for (int32_t i = 0; i + 1 < points.count(); ++i) {
    FloatPoint2D a = points.at(i);
    FloatPoint2D b = points.at(i + 1);
    if (!finitePoint(a) || !finitePoint(b)) continue;
    const bool far = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)}) > kPlotLimit;
    if (far && !clipSegment(a, b, xMin, xMax, yMin, yMax)) continue;
    drawAntialiasedLine(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                        static_cast<int32_t>(b.y), pen);
  }
}

void RasterImage::drawAntialiasedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Pen& pen) {
  const IntVector2D s = size();
  // The centre-relative ranges of columns and rows that lie on the image.
  const int64_t colMin = -static_cast<int64_t>(s.x / 2);
  const int64_t colMax = s.x - 1 - s.x / 2;
  const int64_t rowMin = -static_cast<int64_t>(s.y / 2);
  const int64_t rowMax = s.y - 1 - s.y / 2;
  if (y0 == y1) {
    const int64_t from = std::max<int64_t>(std::min(x0, x1), colMin);
    const int64_t to = std::min<int64_t>(std::max(x0, x1), colMax);
    for (int64_t x = from; x <= to; ++x) blendPixel(static_cast<int32_t>(x), y0, pen);
    return;
  }
  if (x0 == x1) {
    const int64_t from = std::max<int64_t>(std::min(y0, y1), rowMin);
    const int64_t to = std::min<int64_t>(std::max(y0, y1), rowMax);
    for (int64_t y = from; y <= to; ++y) blendPixel(x0, static_cast<int32_t>(y), pen);
    return;
  }
  const float alpha = static_cast<float>(pen.color().a) / 255.0f;
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  Pen p = pen;
  const auto plot = [&](int64_t major, float minorF, bool xMajor) {
    const float fl = std::floor(minorF);
    const float f = std::fabs(minorF - fl);
    // Rows (or columns) off the image plot nothing; skipping them first also keeps the
    // conversion defined where an end point near the 32-bit limit rounds past it in float.
    const int64_t minorMin = xMajor ? rowMin : colMin;
    const int64_t minorMax = xMajor ? rowMax : colMax;
    if (!(fl >= static_cast<float>(minorMin - 1) && fl <= static_cast<float>(minorMax))) return;
    const auto minor = static_cast<int32_t>(fl);
    const auto m = static_cast<int32_t>(major);
    p.setAlpha(static_cast<uint8_t>(alpha * (1.0f - f) * 255.0f));
    if (xMajor) blendPixel(m, minor, p); else blendPixel(minor, m, p);
    p.setAlpha(static_cast<uint8_t>(alpha * f * 255.0f));
    if (xMajor) blendPixel(m, minor + 1, p); else blendPixel(minor + 1, m, p);
  };
  if (std::llabs(dx) >= std::llabs(dy)) {
    const float slope = static_cast<float>(dy) / static_cast<float>(dx);
    const int64_t from = std::max<int64_t>(std::min(x0, x1), colMin);
    const int64_t to = std::min<int64_t>(std::max(x0, x1), colMax);
    for (int64_t x = from; x <= to; ++x) {
      plot(x, slope * static_cast<float>(x - x0) + static_cast<float>(y0), true);
    }
  } else {
    const float slope = static_cast<float>(dx) / static_cast<float>(dy);
    const int64_t from = std::max<int64_t>(std::min(y0, y1), rowMin);
    const int64_t to = std::min<int64_t>(std::max(y0, y1), rowMax);
    for (int64_t y = from; y <= to; ++y) {
      plot(y, slope * static_cast<float>(y - y0) + static_cast<float>(x0), false);
    }
  }
}

void RasterImage::fill(ColorRgba) { Debug::error("RasterImage fill unimplemented!"); }

void RasterImage::draw(const DrawState& state) {
  Image* input = state.inputImage();
  // Without an input the kind's own null-image message is the one raised.
  IntBox2D srcBox{};
  if (input != nullptr) {
    const FloatBox2D local = state.getLocalSource();
    srcBox = IntBox2D::createFromValues(sourcePixels(local.leftTop.x), sourcePixels(local.leftTop.y),
                                        sourcePixels(local.size.x), sourcePixels(local.size.y));
  }
  _draw(input, srcBox, state.getLocalViewport(), state.transform(), state.interpolate(), state.flipX(),
        state.flipY());
}

Ref<Image> RasterImage::resizeTo(IntVector2D) {
  Debug::error(format("resizeTo unimplemented for %s", className().c_str()));
}

Ref<RasterImage> RasterImage::open(const std::string& path) {
  LoadedImage loaded = loadImageFile(path, 0);
  const int32_t width = loaded.size.x;
  const int32_t height = loaded.size.y;
  switch (loaded.channels) {
    case 1: return RasterMonochrome::fromBufferPacked(std::move(loaded.buffer), width, height);
    case 3: return RasterRgb::fromBufferPacked(std::move(loaded.buffer), width, height);
    case 4: return RasterRgba::fromBufferPacked(std::move(loaded.buffer), width, height);
    default:
      loaded.buffer.reset();
      Debug::error("Unsupported number of channels in image");
  }
}

}  // namespace stelmar
