/*
 * Holds float and integer rectangles as a corner and a size, passed by value to static functions
 * that return a new box and share no state. Boxes made from a center, from edges or by moving,
 * scaling and interpolating go through create, which normalises the size, so these functions need
 * no sign checks of their own. The right and bottom edges are derived on each call, not stored.
 * The two types differ at those edges: contains on a float box accepts them, while on an integer
 * box they are the first column and row outside.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/VectorList.h"
#include "geometry/Point2D.h"

namespace stelmar {

// Declared early because FloatBox2D names it in two conversion signatures. A declaration may use
// an incomplete type by value, but a body may not, so fromIntBox2D is defined at the end of the
// header.
struct IntBox2D;

// Axis-aligned rectangles. Every operation that builds a box from a corner and a size
// normalises it: a negative width moves the left edge by the width and a negative
// height the top edge, then both become positive, so a stored box never has a negative
// size (for floats: except NaN). The right edge is left + width, the bottom top + height.
struct FloatBox2D {
  // Both fields are public, so code that writes them directly skips the normalising and must keep
  // the size non-negative itself. With a negative width the right edge would lie before the left
  // one and contains would reject every point.
  FloatPoint2D leftTop;
  FloatVector2D size;

  // For example left 10 with width -4 becomes left 6 with width 4, the same extent 6 to 10.
  static FloatBox2D create(FloatPoint2D leftTop, FloatVector2D size);
  static FloatBox2D createFromValues(float left, float top, float width, float height) {
    return create({left, top}, {width, height});
  }
  static FloatBox2D createFromPoints(FloatPoint2D p1, FloatPoint2D p2);
  static FloatBox2D createWithSize(FloatVector2D size) { return create({0.0f, 0.0f}, size); }
  static FloatBox2D createAround(FloatPoint2D center, FloatVector2D size) {
    // The sign of the size does not matter: for center x 5 and width -4 the corner starts at 5 + 2
    // = 7, then create moves it to 3 and makes the width 4, just as for width 4.
    return create(FloatPoint2D::subtractVector(center, size / 2.0f), size);
  }
  // Takes both horizontal edges first, then both vertical ones, unlike createFromValues. Swapped
  // edges are accepted: left 10 and right 4 give width -6, which create turns into left 4 and
  // width 6.
  static FloatBox2D fromEdges(float left, float right, float top, float bottom) {
    return createFromValues(left, top, right - left, bottom - top);
  }
  static FloatBox2D empty() { return {}; }
  static FloatBox2D fromIntBox2D(IntBox2D box);
  // Each value truncated toward zero (saturating), then normalised.
  static IntBox2D toIntBox2D(FloatBox2D box);

  static float left(FloatBox2D b) { return b.leftTop.x; }
  static float top(FloatBox2D b) { return b.leftTop.y; }
  static float width(FloatBox2D b) { return b.size.x; }
  static float height(FloatBox2D b) { return b.size.y; }
  // Recomputed from the stored size, so after fromEdges it can differ from the given right edge by
  // float rounding.
  static float right(FloatBox2D b) { return b.leftTop.x + b.size.x; }
  static float bottom(FloatBox2D b) { return b.leftTop.y + b.size.y; }
  static FloatPoint2D center(FloatBox2D b) { return FloatPoint2D::addVector(b.leftTop, b.size / 2.0f); }
  static FloatPoint2D rightBottom(FloatBox2D b) { return {right(b), bottom(b)}; }
  static FloatPoint2D rightTop(FloatBox2D b) { return {right(b), top(b)}; }
  static FloatPoint2D leftBottom(FloatBox2D b) { return {left(b), bottom(b)}; }
  static FloatPoint2D leftCenter(FloatBox2D b) { return {left(b), center(b).y}; }
  static FloatPoint2D rightCenter(FloatBox2D b) { return {right(b), center(b).y}; }
  static FloatPoint2D topCenter(FloatBox2D b) { return {center(b).x, top(b)}; }
  static FloatPoint2D bottomCenter(FloatBox2D b) { return {center(b).x, bottom(b)}; }
  static bool hasZeroArea(FloatBox2D b) { return FloatVector2D::hasZeroArea(b.size); }
  static FloatBox2D transposed(FloatBox2D b) {
    return create(FloatPoint2D::swapped(b.leftTop), FloatVector2D::swapped(b.size));
  }

  static FloatBox2D pad(FloatBox2D b, float l, float r, float t, float bottom);
  static FloatBox2D padAll(FloatBox2D b, float p) { return pad(b, p, p, p, p); }
  static FloatBox2D padSymmetric(FloatBox2D b, float horizontal, float vertical) {
    return pad(b, horizontal, horizontal, vertical, vertical);
  }
  // Pads all four sides by the same amount, the mean of width and height times the factor. A 30 by
  // 10 box with factor 0.1 gets 40 * 0.1 * 0.5 = 2 on each side and becomes 34 by 14, so its
  // aspect ratio changes.
  static FloatBox2D padRelative(FloatBox2D b, float factor) {
    const float p = (b.size.x + b.size.y) * factor * 0.5f;
    return pad(b, p, p, p, p);
  }
  static FloatBox2D scaleAroundCenter(FloatBox2D b, float factor) { return createAround(center(b), b.size * factor); }
  // The fraction is of the whole size, not per side: width 10 and fraction 0.2 give width 8, one
  // unit less on each side. Above 1 the factor turns negative and normalising makes the box grow
  // again, so 1.5 gives the same box as 0.5.
  static FloatBox2D shrinkAroundCenter(FloatBox2D b, float fraction) { return scaleAroundCenter(b, 1.0f - fraction); }
  static FloatBox2D growAroundCenter(FloatBox2D b, float fraction) { return scaleAroundCenter(b, 1.0f + fraction); }
  static FloatBox2D resizeAroundCenter(FloatBox2D b, FloatVector2D size) { return createAround(center(b), size); }
  // Works per axis: a 10 by 2 box with a minimum of 4 by 4 becomes 10 by 4, still around the same
  // center.
  static FloatBox2D atLeastAroundCenter(FloatBox2D b, FloatVector2D size) {
    return createAround(center(b), FloatVector2D::maximum(b.size, size));
  }
  static FloatBox2D atMostAroundCenter(FloatBox2D b, FloatVector2D size) {
    return createAround(center(b), FloatVector2D::minimum(b.size, size));
  }
  static FloatBox2D translate(FloatBox2D b, FloatPoint2D offset) { return create(b.leftTop + offset, b.size); }
  static FloatBox2D translateBack(FloatBox2D b, FloatPoint2D offset) { return create(b.leftTop - offset, b.size); }
  static FloatBox2D growSize(FloatBox2D b, FloatVector2D v) { return create(b.leftTop, b.size + v); }
  // Taking off more than the size flips the box over its left or top edge: left 10, width 3 less 5
  // gives width -2, stored as left 8 and width 2.
  static FloatBox2D shrinkSize(FloatBox2D b, FloatVector2D v) { return create(b.leftTop, b.size - v); }
  // The corner is scaled as well, so the box scales about the origin and not about itself. A
  // negative component mirrors it: left 1, width 2 times -1 gives left -1, width -2, stored as
  // left -3, width 2.
  static FloatBox2D multiplyByVector(FloatBox2D b, FloatVector2D v) {
    return create(FloatPoint2D::multiplyByVector(b.leftTop, v), FloatVector2D::multiplyComponents(b.size, v));
  }
  static FloatBox2D divideByVector(FloatBox2D b, FloatVector2D v) {
    return create(FloatPoint2D::divideByVector(b.leftTop, v), FloatVector2D::divideComponents(b.size, v));
  }
  // Corner and size are rounded separately, so the right edge is not the rounded old one: left 0.6
  // and width 1.6 end at 2.2, but round to left 1 and width 2, which end at 3. For the same reason
  // ceil and floor do not promise a box that covers the old one.
  static FloatBox2D round(FloatBox2D b) { return create(FloatPoint2D::round(b.leftTop), FloatVector2D::round(b.size)); }
  static FloatBox2D ceil(FloatBox2D b) { return create(FloatPoint2D::ceil(b.leftTop), FloatVector2D::ceil(b.size)); }
  static FloatBox2D floor(FloatBox2D b) { return create(FloatPoint2D::floor(b.leftTop), FloatVector2D::floor(b.size)); }

  // Never a negative size: boxes that do not overlap give a zero width or height placed
  // at the larger left and top.
  static FloatBox2D intersection(FloatBox2D a, FloatBox2D b);
  // Only the inputs are tested for zero area. Two non-empty boxes that do not overlap still give
  // the zero-sized result of intersection at its own position, not empty().
  static FloatBox2D intersectionOfNonEmpty(FloatBox2D a, FloatBox2D b) {
    return hasZeroArea(a) || hasZeroArea(b) ? empty() : intersection(a, b);
  }
  // The smallest box holding both (`union` is a C++ keyword).
  static FloatBox2D unionOf(FloatBox2D a, FloatBox2D b) {
    return createFromPoints(FloatPoint2D::minimum(a.leftTop, b.leftTop),
                            FloatPoint2D::maximum(rightBottom(a), rightBottom(b)));
  }
  // Skipping boxes without area lets a union be built up from an empty start value. Otherwise a
  // zero-sized box at (0, 0) would stretch the union with a box at (100, 100) back to the origin.
  // If neither has an area, b is returned.
  static FloatBox2D unionOfNonEmpty(FloatBox2D a, FloatBox2D b) {
    if (hasZeroArea(a)) return b;
    if (hasZeroArea(b)) return a;
    return unionOf(a, b);
  }
  // Unlike unionOfNonEmpty, this counts the corner of a box without area too, so an empty start
  // value keeps its position in the result.
  static FloatBox2D include(FloatBox2D b, FloatPoint2D p) {
    return createFromPoints(FloatPoint2D::minimum(b.leftTop, p), FloatPoint2D::maximum(rightBottom(b), p));
  }
  // All four edges belong to the box; a NaN coordinate is outside.
  static bool contains(FloatBox2D b, FloatPoint2D p) {
    return left(b) <= p.x && p.x <= right(b) && top(b) <= p.y && p.y <= bottom(b);
  }
  // b is inside when clipping it to a leaves it unchanged.
  static bool containsBox(FloatBox2D a, FloatBox2D b) { return equals(intersection(a, b), b); }
  static bool equals(FloatBox2D a, FloatBox2D b) {
    return FloatPoint2D::equals(a.leftTop, b.leftTop) && FloatVector2D::equals(a.size, b.size);
  }
  static bool notEquals(FloatBox2D a, FloatBox2D b) { return !equals(a, b); }

  // Indices of the points that `contains` accepts, in list order.
  static VectorList<int32_t> indicesInside(FloatBox2D b, const VectorList<FloatPoint2D>& points);
  // Per axis zero where p lies within the box's extent, else the distance to the nearer edge.
  static FloatVector2D distanceVectorTo(FloatBox2D b, FloatPoint2D p) {
    // Measuring from the center handles both sides of an axis at once. For a box from (0, 0) to
    // (10, 4) and p (13, 1), the offset from center (5, 2) is (8, 1) in absolute terms; less the
    // half size (5, 2) that is (3, -1), and the maximum with zero gives (3, 0).
    const FloatPoint2D d = FloatPoint2D::subtractVector(FloatPoint2D::absolute(p - center(b)), b.size / 2.0f);
    return FloatVector2D::maximum(FloatPoint2D::toFloatVector2D(d), FloatVector2D::zero());
  }
  static FloatVector2D maximumDistanceVectorTo(FloatBox2D b, const VectorList<FloatPoint2D>& points);
  static FloatBox2D boundingBox(int32_t count, const FloatPoint2D* points);
  static FloatBox2D boundingBox(const VectorList<FloatPoint2D>& points);

  static FloatBox2D linearInterpolation(FloatBox2D a, FloatBox2D b, float t) {
    return create(FloatPoint2D::linearInterpolation(a.leftTop, b.leftTop, t),
                  FloatVector2D::linearInterpolation(a.size, b.size, t));
  }
  // Apart from rounding this equals linearInterpolation, since the center is itself linear in
  // corner and size.
  static FloatBox2D interpolateCenters(FloatBox2D a, FloatBox2D b, float t) {
    return createAround(FloatPoint2D::linearInterpolation(center(a), center(b), t),
                        FloatVector2D::linearInterpolation(a.size, b.size, t));
  }

  // The shifts move a box by its own size, so that its old corner becomes another anchor: left 100
  // and width 30 give 70 to 100, with the right edge on the old left one.
  static FloatBox2D shiftedLeft(FloatBox2D b) { return createFromValues(left(b) - width(b), top(b), width(b), height(b)); }
  static FloatBox2D shiftedUpLeft(FloatBox2D b) {
    return createFromValues(left(b) - width(b), top(b) - height(b), width(b), height(b));
  }
  static FloatBox2D shiftedUp(FloatBox2D b) { return createFromValues(left(b), top(b) - height(b), width(b), height(b)); }
  static FloatBox2D shiftedHalfUp(FloatBox2D b) {
    return createFromValues(left(b), top(b) - height(b) / 2.0f, width(b), height(b));
  }
  static FloatBox2D shiftedLeftHalfUp(FloatBox2D b) {
    return createFromValues(left(b) - width(b), top(b) - height(b) / 2.0f, width(b), height(b));
  }
  static FloatBox2D shiftedHalfLeft(FloatBox2D b) {
    return createFromValues(left(b) - width(b) / 2.0f, top(b), width(b), height(b));
  }
  // Half applies only to the word right after it: here half the width but the full height, in
  // shiftedLeftHalfUp the full width but half the height.
  static FloatBox2D shiftedHalfLeftUp(FloatBox2D b) {
    return createFromValues(left(b) - width(b) / 2.0f, top(b) - height(b), width(b), height(b));
  }

  // left, top, width, height
  static std::string toString(FloatBox2D b, int32_t decimals);
  // Missing parts read as 0.
  static FloatBox2D parse(std::string_view text);
};

struct IntBox2D {
  IntPoint2D leftTop;
  IntVector2D size;

  static IntBox2D create(IntPoint2D leftTop, IntVector2D size);
  static IntBox2D createFromValues(int32_t left, int32_t top, int32_t width, int32_t height) {
    return create({left, top}, {width, height});
  }
  static IntBox2D createFromVectors(IntVector2D position, IntVector2D size) {
    return create(IntVector2D::toIntPoint2D(position), size);
  }
  static IntBox2D createFromPoints(IntPoint2D p1, IntPoint2D p2) {
    // Any two opposite corners give the same box: (5, 1) and (2, 7) yield corner (2, 1) and size
    // (3, 6).
    return create(IntPoint2D::minimum(p1, p2), IntPoint2D::toIntVector2D(IntPoint2D::absolute(p1 - p2)));
  }
  static IntBox2D createWithSize(IntVector2D size) { return create({0, 0}, size); }
  // Halves truncate toward zero: an odd size loses a pixel on the left-top side.
  static IntBox2D createAround(IntPoint2D center, IntVector2D size) {
    return create(IntPoint2D::subtractVector(center, size / 2), size);
  }
  static IntBox2D fromEdges(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    return createFromValues(left, top, wrappingSubtract(right, left), wrappingSubtract(bottom, top));
  }
  static IntBox2D empty() { return {}; }
  // Float holds whole numbers exactly only up to 2^24 in magnitude, so larger coordinates may be
  // rounded.
  static FloatBox2D toFloatBox2D(IntBox2D b) {
    return FloatBox2D::create(IntPoint2D::toFloatPoint2D(b.leftTop), IntVector2D::toFloatVector2D(b.size));
  }

  static int32_t left(IntBox2D b) { return b.leftTop.x; }
  static int32_t top(IntBox2D b) { return b.leftTop.y; }
  static int32_t width(IntBox2D b) { return b.size.x; }
  static int32_t height(IntBox2D b) { return b.size.y; }
  // Wraps when the sum leaves the 32-bit range: left 2147483640 and width 10 give -2147483646.
  static int32_t right(IntBox2D b) { return wrappingAdd(b.leftTop.x, b.size.x); }
  static int32_t bottom(IntBox2D b) { return wrappingAdd(b.leftTop.y, b.size.y); }
  // Truncates the half size just as createAround does, so createAround(center(b), b.size) returns
  // b exactly: left 4 and width 3 give center 5, and 5 - 1 is 4 again.
  static IntPoint2D center(IntBox2D b) { return IntPoint2D::addVector(b.leftTop, b.size / 2); }
  static IntPoint2D rightBottom(IntBox2D b) { return {right(b), bottom(b)}; }
  static IntPoint2D rightTop(IntBox2D b) { return {right(b), top(b)}; }
  static IntPoint2D leftBottom(IntBox2D b) { return {left(b), bottom(b)}; }
  static IntPoint2D leftCenter(IntBox2D b) { return {left(b), center(b).y}; }
  static IntPoint2D rightCenter(IntBox2D b) { return {right(b), center(b).y}; }
  static IntPoint2D topCenter(IntBox2D b) { return {center(b).x, top(b)}; }
  static IntPoint2D bottomCenter(IntBox2D b) { return {center(b).x, bottom(b)}; }
  static int32_t area(IntBox2D b) { return IntVector2D::area(b.size); }
  static bool hasZeroArea(IntBox2D b) { return IntVector2D::hasZeroArea(b.size); }
  static IntBox2D transposed(IntBox2D b) { return create(IntPoint2D::swapped(b.leftTop), IntVector2D::swapped(b.size)); }

  static IntBox2D pad(IntBox2D b, int32_t l, int32_t r, int32_t t, int32_t bottom);
  static IntBox2D padAll(IntBox2D b, int32_t p) { return pad(b, p, p, p, p); }
  static IntBox2D padSymmetric(IntBox2D b, int32_t horizontal, int32_t vertical) {
    return pad(b, horizontal, horizontal, vertical, vertical);
  }
  // The new size is the old one times the factor, truncated toward zero (saturating).
  static IntBox2D scaleAroundCenter(IntBox2D b, float factor) { return createAround(center(b), b.size * factor); }
  static IntBox2D resizeAroundCenter(IntBox2D b, IntVector2D size) { return createAround(center(b), size); }
  static IntBox2D atLeastAroundCenter(IntBox2D b, IntVector2D size) {
    return createAround(center(b), IntVector2D::maximum(b.size, size));
  }
  static IntBox2D atMostAroundCenter(IntBox2D b, IntVector2D size) {
    return createAround(center(b), IntVector2D::minimum(b.size, size));
  }
  static IntBox2D translate(IntBox2D b, IntPoint2D offset) { return create(b.leftTop + offset, b.size); }
  static IntBox2D translateBack(IntBox2D b, IntPoint2D offset) { return create(b.leftTop - offset, b.size); }
  static IntBox2D growSize(IntBox2D b, IntVector2D v) { return create(b.leftTop, b.size + v); }
  static IntBox2D shrinkSize(IntBox2D b, IntVector2D v) { return create(b.leftTop, b.size - v); }

  static IntBox2D intersection(IntBox2D a, IntBox2D b);
  static IntBox2D intersectionOfNonEmpty(IntBox2D a, IntBox2D b) {
    return hasZeroArea(a) || hasZeroArea(b) ? empty() : intersection(a, b);
  }
  // The smallest box holding both (`union` is a C++ keyword).
  static IntBox2D unionOf(IntBox2D a, IntBox2D b);
  static IntBox2D unionOfNonEmpty(IntBox2D a, IntBox2D b) {
    if (hasZeroArea(a)) return b;
    if (hasZeroArea(b)) return a;
    return unionOf(a, b);
  }
  // The point is taken as an edge position: left 0, width 2 and p.x = 5 give a right edge of 5,
  // which means columns 0 to 4.
  static IntBox2D include(IntBox2D b, IntPoint2D p) {
    return createFromPoints(IntPoint2D::minimum(b.leftTop, p), IntPoint2D::maximum(rightBottom(b), p));
  }
  // Pixel semantics: the right and bottom edges are outside, so a box of width w holds
  // the columns left .. left + w - 1.
  static bool contains(IntBox2D b, IntPoint2D p) {
    // Summed in 64 bits because right() and bottom() may wrap. With left 2147483640 and width 10
    // the limit stays 2147483650, so x = 2147483645 is inside.
    return int64_t{b.leftTop.x} <= p.x && int64_t{p.x} < int64_t{b.leftTop.x} + b.size.x &&
           int64_t{b.leftTop.y} <= p.y && int64_t{p.y} < int64_t{b.leftTop.y} + b.size.y;
  }
  // left <= trunc(x) and x < right (in f32): x = -0.5 counts as inside a box whose left
  // edge is 0.
  static bool containsFloatPoint(IntBox2D b, FloatPoint2D p) {
    // Truncation moves negative values up, so the extra strip before an edge exists only for edges
    // at 0 or below: -3.5 passes a left edge of -3, but 2.9 fails one of 3. NaN fails the
    // comparison with the right or bottom edge.
    return left(b) <= saturateToInt32(p.x) && p.x < static_cast<float>(right(b)) && top(b) <= saturateToInt32(p.y) &&
           p.y < static_cast<float>(bottom(b));
  }
  static bool containsBox(IntBox2D a, IntBox2D b) { return equals(intersection(a, b), b); }
  static bool equals(IntBox2D a, IntBox2D b) {
    return IntPoint2D::equals(a.leftTop, b.leftTop) && IntVector2D::equals(a.size, b.size);
  }
  static bool notEquals(IntBox2D a, IntBox2D b) { return !equals(a, b); }
  // Compares all four values and also provides !=. FloatBox2D declares no such operator, so float
  // boxes are compared through equals.
  bool operator==(const IntBox2D&) const = default;

  static IntBox2D boundingBox(int32_t count, const IntPoint2D* points);
  static IntBox2D boundingBox(const VectorList<IntPoint2D>& points);

  static std::string toString(IntBox2D b);
  static IntBox2D parse(std::string_view text);
};

// Corner and size both scaled; division truncates toward zero and never traps.
inline IntBox2D operator*(IntBox2D b, int32_t s) { return IntBox2D::create(b.leftTop * s, b.size * s); }
// Corner and size are truncated separately, so the right edge may fall short of the divided old
// one: left 3 and width 3 over 2 give 1 and 1, ending at 2, while 6 / 2 is 3.
inline IntBox2D operator/(IntBox2D b, int32_t s) { return IntBox2D::create(b.leftTop / s, b.size / s); }

// Placed here because IntBox2D is complete only now; inline lets several source files include the
// definition.
inline FloatBox2D FloatBox2D::fromIntBox2D(IntBox2D box) { return IntBox2D::toFloatBox2D(box); }

}  // namespace stelmar
