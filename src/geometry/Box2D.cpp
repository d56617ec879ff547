/*
 * Builds, combines, measures and converts axis-aligned boxes in float and int32 form, each held as
 * a left-top corner plus a size. The create functions turn a negative size into a positive one by
 * moving the corner, while the set operations work on edges and turn the result back into corner
 * and size. Both bounding box families share one template scan and differ in how they subtract the
 * extremes. The integer side uses wrapping arithmetic, because signed overflow is undefined in
 * C++.
 */
#include "geometry/Box2D.h"

#include <limits>

#include "base/Format.h"
#include "geometry/TextParts.h"

namespace stelmar {

namespace {

// A size of INT32_MIN has no positive counterpart; it saturates so that the box keeps
// a non-negative size.
int32_t positiveSize(int32_t v) {
  if (v >= 0) return v;
  return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -v;
}

// Finds the extremes in one pass and leaves it to make to turn them into a box, so each caller
// picks its own subtraction.
template <typename Point, typename Box, typename Make>
Box boundingBoxOf(int32_t count, const Point* points, Make make) {
  if (count < 1 || points == nullptr) return Box{};
  // Starting from the first point, not from zero, keeps the origin out of the result. It also
  // keeps min <= max, so a value below the minimum can't be above the maximum and the else
  // branches miss nothing.
  auto minX = points[0].x;
  auto maxX = points[0].x;
  auto minY = points[0].y;
  auto maxY = points[0].y;
  for (int32_t i = 1; i < count; ++i) {
    const Point& p = points[i];
    if (p.x < minX) {
      minX = p.x;
    } else if (p.x > maxX) {
      maxX = p.x;
    }
    if (p.y < minY) {
      minY = p.y;
    } else if (p.y > maxY) {
      maxY = p.y;
    }
  }
  return make(minX, minY, maxX, maxY);
}

}  // namespace

// A negative size means the given corner is the far one: x 10 with width -4 becomes left 6, width
// 4. The corner has to move while the sign is still known.
FloatBox2D FloatBox2D::create(FloatPoint2D leftTop, FloatVector2D size) {
  if (size.x < 0.0f) leftTop.x = leftTop.x + size.x;
  if (size.y < 0.0f) leftTop.y = leftTop.y + size.y;
  return {leftTop, FloatVector2D::absolute(size)};
}

// The order of the corners doesn't matter: (5, 1) and (2, 7) give left-top (2, 1) and size (3, 6).
FloatBox2D FloatBox2D::createFromPoints(FloatPoint2D p1, FloatPoint2D p2) {
  return create(FloatPoint2D::minimum(p1, p2), FloatPoint2D::toFloatVector2D(FloatPoint2D::absolute(p1 - p2)));
}

// Corner and size are converted separately, so the right edge of the result is the sum of two
// converted values, not the converted right edge.
IntBox2D FloatBox2D::toIntBox2D(FloatBox2D box) {
  return IntBox2D::createFromValues(saturateToInt32(box.leftTop.x), saturateToInt32(box.leftTop.y),
                                    saturateToInt32(box.size.x), saturateToInt32(box.size.y));
}

// The size grows by both paddings because the corner has already moved by one: left 10, width 20
// with l 2 and r 3 gives left 8, width 25, so the right edge goes from 30 to 33.
FloatBox2D FloatBox2D::pad(FloatBox2D b, float l, float r, float t, float bottom) {
  return createFromValues(b.leftTop.x - l, b.leftTop.y - t, b.size.x + l + r, b.size.y + t + bottom);
}

FloatBox2D FloatBox2D::intersection(FloatBox2D a, FloatBox2D b) {
  const float l = scalar::maximum(a.leftTop.x, b.leftTop.x);
  const float t = scalar::maximum(a.leftTop.y, b.leftTop.y);
  // Disjoint boxes give a negative span, which is clamped to 0: 0..10 and 20..30 yield left 20,
  // width 0.
  const float w = scalar::maximum(0.0f, scalar::minimum(right(a), right(b)) - l);
  const float h = scalar::maximum(0.0f, scalar::minimum(bottom(a), bottom(b)) - t);
  return createFromValues(l, t, w, h);
}

VectorList<int32_t> FloatBox2D::indicesInside(FloatBox2D b, const VectorList<FloatPoint2D>& points) {
  VectorList<int32_t> indices;
  for (int32_t i = 0; i < points.count(); ++i) {
    if (contains(b, points.at(i))) indices.add(i);
  }
  return indices;
}

// An empty list gives the zero vector the loop starts from.
FloatVector2D FloatBox2D::maximumDistanceVectorTo(FloatBox2D b, const VectorList<FloatPoint2D>& points) {
  FloatVector2D result = FloatVector2D::zero();
  for (int32_t i = 0; i < points.count(); ++i) {
    result = FloatVector2D::maximum(result, distanceVectorTo(b, points.at(i)));
  }
  return result;
}

FloatBox2D FloatBox2D::boundingBox(int32_t count, const FloatPoint2D* points) {
  return boundingBoxOf<FloatPoint2D, FloatBox2D>(count, points, [](float minX, float minY, float maxX, float maxY) {
    return createFromValues(minX, minY, maxX - minX, maxY - minY);
  });
}

FloatBox2D FloatBox2D::boundingBox(const VectorList<FloatPoint2D>& points) {
  return boundingBox(points.count(), points.begin());
}

std::string FloatBox2D::toString(FloatBox2D b, int32_t decimals) {
  return FloatPoint2D::toString(b.leftTop, decimals) + ", " + FloatVector2D::toString(b.size, decimals);
}

FloatBox2D FloatBox2D::parse(std::string_view text) {
  const auto parts = text::splitAtComma(text);
  return createFromValues(text::floatPart(parts, 0), text::floatPart(parts, 1), text::floatPart(parts, 2),
                          text::floatPart(parts, 3));
}

// With left 0 and width INT32_MIN, the corner becomes INT32_MIN and the width saturates to
// INT32_MAX, which puts the right edge at -1.
IntBox2D IntBox2D::create(IntPoint2D leftTop, IntVector2D size) {
  if (size.x < 0) leftTop.x = wrappingAdd(leftTop.x, size.x);
  if (size.y < 0) leftTop.y = wrappingAdd(leftTop.y, size.y);
  return {leftTop, {positiveSize(size.x), positiveSize(size.y)}};
}

IntBox2D IntBox2D::pad(IntBox2D b, int32_t l, int32_t r, int32_t t, int32_t bottom) {
  return createFromValues(wrappingSubtract(b.leftTop.x, l), wrappingSubtract(b.leftTop.y, t),
                          wrappingAdd(wrappingAdd(b.size.x, l), r), wrappingAdd(wrappingAdd(b.size.y, t), bottom));
}

IntBox2D IntBox2D::intersection(IntBox2D a, IntBox2D b) {
  const int32_t l = scalar::maximum(a.leftTop.x, b.leftTop.x);
  const int32_t t = scalar::maximum(a.leftTop.y, b.leftTop.y);
  const int32_t w = scalar::maximum(0, wrappingSubtract(scalar::minimum(right(a), right(b)), l));
  const int32_t h = scalar::maximum(0, wrappingSubtract(scalar::minimum(bottom(a), bottom(b)), t));
  return createFromValues(l, t, w, h);
}

// A box of size zero still counts through its corner: an empty box at (0, 0) joined with a 5 by 5
// box at (10, 10) gives (0, 0) with size 15 by 15.
IntBox2D IntBox2D::unionOf(IntBox2D a, IntBox2D b) {
  const int32_t l = scalar::minimum(a.leftTop.x, b.leftTop.x);
  const int32_t t = scalar::minimum(a.leftTop.y, b.leftTop.y);
  const int32_t w = scalar::maximum(0, wrappingSubtract(scalar::maximum(right(a), right(b)), l));
  const int32_t h = scalar::maximum(0, wrappingSubtract(scalar::maximum(bottom(a), bottom(b)), t));
  return createFromValues(l, t, w, h);
}

// The size is the plain difference of the extremes, so x values 2 and 5 give width 3, not 4, and a
// single point gives size zero.
IntBox2D IntBox2D::boundingBox(int32_t count, const IntPoint2D* points) {
  return boundingBoxOf<IntPoint2D, IntBox2D>(count, points, [](int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    return createFromValues(minX, minY, wrappingSubtract(maxX, minX), wrappingSubtract(maxY, minY));
  });
}

IntBox2D IntBox2D::boundingBox(const VectorList<IntPoint2D>& points) {
  return boundingBox(points.count(), points.begin());
}

std::string IntBox2D::toString(IntBox2D b) {
  return format("%d, %d, %d, %d", b.leftTop.x, b.leftTop.y, b.size.x, b.size.y);
}

// Takes the parts as left, top, width, height, the order in which toString writes them.
IntBox2D IntBox2D::parse(std::string_view text) {
  const auto parts = text::splitAtComma(text);
  return createFromValues(text::intPart(parts, 0), text::intPart(parts, 1), text::intPart(parts, 2),
                          text::intPart(parts, 3));
}

}  // namespace stelmar
