/*
 * Pins down the arithmetic of float and integer boxes, each held as a left-top point and a size,
 * through worked examples. Boxes given with negative sizes are normalised so that the size ends up
 * non-negative, and parsing, padding and scaling follow the same rule. The two kinds differ at
 * their edges: a float box includes its right and bottom edge, an integer box does not. Integer
 * halving truncates, which decides where centred boxes land.
 */
#include <gtest/gtest.h>

#include "base/VectorList.h"
#include "geometry/Box2D.h"

namespace stelmar {
namespace {

FloatBox2D fb(float l, float t, float w, float h) { return FloatBox2D::createFromValues(l, t, w, h); }
IntBox2D ib(int32_t l, int32_t t, int32_t w, int32_t h) { return IntBox2D::createFromValues(l, t, w, h); }

void expectBox(FloatBox2D b, float l, float t, float w, float h) {
  EXPECT_FLOAT_EQ(b.leftTop.x, l);
  EXPECT_FLOAT_EQ(b.leftTop.y, t);
  EXPECT_FLOAT_EQ(b.size.x, w);
  EXPECT_FLOAT_EQ(b.size.y, h);
}

TEST(FloatBox2D, NegativeSizesMoveTheLeftOrTopEdge) {
  expectBox(FloatBox2D::create({10, 10}, {-4, 6}), 6, 10, 4, 6);
  expectBox(FloatBox2D::createWithSize({-3, -2}), -3, -2, 3, 2);
  expectBox(FloatBox2D::createFromPoints({4, 1}, {1, 5}), 1, 1, 3, 4);
  // The edges come as left, right, top, bottom: 5 and 2 give left 2 and width 3, 8 and 1 give top
  // 1 and height 7.
  expectBox(FloatBox2D::fromEdges(5, 2, 8, 1), 2, 1, 3, 7);
  EXPECT_EQ(ib(10, 10, -4, -6), ib(6, 4, 4, 6));
  // The smallest int32_t has no positive counterpart, so its negation is clamped to the largest
  // value instead of overflowing.
  EXPECT_EQ(IntBox2D::create({0, 0}, {std::numeric_limits<int32_t>::min(), 0}).size.x,
            std::numeric_limits<int32_t>::max());
}

TEST(FloatBox2D, IntersectionNeverHasANegativeSize) {
  struct Case {
    FloatBox2D a, b, expected;
  };
  // The left-top is the larger of the two on each axis, and a negative extent becomes 0: for the
  // disjoint pair, 2 - 5 = -3 gives size 0 at (5, 5).
  const Case cases[] = {
      {fb(0, 0, 10, 10), fb(5, 5, 10, 10), fb(5, 5, 5, 5)},
      {fb(0, 0, 2, 2), fb(2, 0, 2, 2), fb(2, 0, 0, 2)},
      {fb(0, 0, 2, 2), fb(5, 5, 1, 1), fb(5, 5, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(FloatBox2D::equals(FloatBox2D::intersection(c.a, c.b), c.expected));
    const IntBox2D ia = FloatBox2D::toIntBox2D(c.a);
    const IntBox2D ibx = FloatBox2D::toIntBox2D(c.b);
    EXPECT_EQ(IntBox2D::intersection(ia, ibx), FloatBox2D::toIntBox2D(c.expected));
  }
}

TEST(FloatBox2D, NonEmptyVariantsSkipZeroAreaBoxes) {
  // The plain intersection would keep the height, (0, 0, 0, 5); this variant answers with a zero
  // box when an input has no area.
  EXPECT_TRUE(FloatBox2D::equals(FloatBox2D::intersectionOfNonEmpty(fb(0, 0, 0, 5), fb(0, 0, 5, 5)), fb(0, 0, 0, 0)));
  EXPECT_TRUE(FloatBox2D::equals(FloatBox2D::unionOfNonEmpty(fb(0, 0, 0, 5), fb(0, 0, 5, 5)), fb(0, 0, 5, 5)));
  EXPECT_EQ(IntBox2D::intersectionOfNonEmpty(ib(0, 0, 0, 5), ib(0, 0, 5, 5)), ib(0, 0, 0, 0));
  EXPECT_EQ(IntBox2D::unionOfNonEmpty(ib(0, 0, 0, 5), ib(0, 0, 5, 5)), ib(0, 0, 5, 5));
  EXPECT_TRUE(FloatBox2D::equals(FloatBox2D::unionOf(fb(0, 0, 1, 1), fb(4, 5, 1, 1)), fb(0, 0, 5, 6)));
  EXPECT_EQ(IntBox2D::unionOf(ib(0, 0, 1, 1), ib(4, 5, 1, 1)), ib(0, 0, 5, 6));
  EXPECT_TRUE(FloatBox2D::equals(FloatBox2D::include(fb(0, 0, 1, 1), {-2, 3}), fb(-2, 0, 3, 3)));
}

TEST(Box2D, ContainmentEdgeRules) {
  EXPECT_TRUE(FloatBox2D::contains(fb(0, 0, 10, 10), {10, 10}));
  EXPECT_TRUE(FloatBox2D::contains(fb(0, 0, 10, 10), {0, 0}));
  EXPECT_FALSE(FloatBox2D::contains(fb(0, 0, 10, 10), {std::numeric_limits<float>::quiet_NaN(), 1}));
  EXPECT_FALSE(IntBox2D::contains(ib(0, 0, 10, 10), {10, 5}));
  EXPECT_TRUE(IntBox2D::contains(ib(0, 0, 10, 10), {9, 9}));
  EXPECT_FALSE(IntBox2D::contains(ib(3, 3, 0, 10), {3, 4}));
  struct Case {
    FloatPoint2D p;
    bool inside;
  };
  // The outcomes match truncation towards zero before the integer test: -0.5 becomes 0 and is
  // inside, -1.0 stays -1 and is not.
  const Case cases[] = {{{-0.5f, 3}, true}, {{9.99f, 3}, true}, {{10.0f, 3}, false}, {{-1.0f, 3}, false}};
  for (const Case& c : cases) EXPECT_EQ(IntBox2D::containsFloatPoint(ib(0, 0, 10, 10), c.p), c.inside) << c.p.x;
  EXPECT_TRUE(FloatBox2D::containsBox(fb(0, 0, 10, 10), fb(2, 2, 3, 3)));
  EXPECT_FALSE(FloatBox2D::containsBox(fb(0, 0, 10, 10), fb(8, 8, 3, 3)));
  EXPECT_TRUE(IntBox2D::containsBox(ib(0, 0, 10, 10), ib(0, 0, 10, 10)));
}

TEST(FloatBox2D, BoundingBoxOfPoints) {
  expectBox(FloatBox2D::boundingBox(0, nullptr), 0, 0, 0, 0);
  const FloatPoint2D one[] = {{3, 4}};
  expectBox(FloatBox2D::boundingBox(1, one), 3, 4, 0, 0);
  const FloatPoint2D three[] = {{1, 5}, {4, 2}, {2, 3}};
  expectBox(FloatBox2D::boundingBox(3, three), 1, 2, 3, 3);
  VectorList<FloatPoint2D> list = VectorList<FloatPoint2D>::of({{1, 5}, {4, 2}, {2, 3}});
  expectBox(FloatBox2D::boundingBox(list), 1, 2, 3, 3);
  VectorList<IntPoint2D> ints = VectorList<IntPoint2D>::of({{1, 5}, {4, 2}, {2, 3}});
  // The size is the largest minus the smallest coordinate, so by the integer edge rule the point
  // (4, 2) lies on the excluded right edge.
  EXPECT_EQ(IntBox2D::boundingBox(ints), ib(1, 2, 3, 3));
}

TEST(FloatBox2D, DistancesAndIndicesInside) {
  const FloatVector2D far = FloatBox2D::distanceVectorTo(fb(0, 0, 10, 10), {15, 5});
  EXPECT_FLOAT_EQ(far.x, 5);
  EXPECT_FLOAT_EQ(far.y, 0);
  EXPECT_TRUE(FloatVector2D::equals(FloatBox2D::distanceVectorTo(fb(0, 0, 10, 10), {5, 5}), {0, 0}));
  VectorList<FloatPoint2D> points = VectorList<FloatPoint2D>::of({{15, 5}, {5, 5}, {10, 10}, {-3, 12}});
  // Each component is the maximum on its own: x = 5 comes from (15, 5) and y = 2 from (-3, 12).
  const FloatVector2D maxDistance = FloatBox2D::maximumDistanceVectorTo(fb(0, 0, 10, 10), points);
  EXPECT_FLOAT_EQ(maxDistance.x, 5);
  EXPECT_FLOAT_EQ(maxDistance.y, 2);
  const VectorList<int32_t> inside = FloatBox2D::indicesInside(fb(0, 0, 10, 10), points);
  ASSERT_EQ(inside.count(), 2);
  EXPECT_EQ(inside.get(0), 1);
  EXPECT_EQ(inside.get(1), 2);
}

TEST(Box2D, CentreOperations) {
  EXPECT_EQ(IntBox2D::center(ib(0, 0, 5, 5)), (IntPoint2D{2, 2}));
  EXPECT_EQ(IntBox2D::createAround({2, 2}, {5, 5}), ib(0, 0, 5, 5));
  // 10 * 0.55 = 5.5 truncates to 5, and the left edge is the centre 5 minus 5 / 2 = 2, so 3.
  EXPECT_EQ(IntBox2D::scaleAroundCenter(ib(0, 0, 10, 10), 0.55f), ib(3, 3, 5, 5));
  EXPECT_EQ(IntBox2D::resizeAroundCenter(ib(0, 0, 10, 10), {4, 2}), ib(3, 4, 4, 2));
  EXPECT_EQ(IntBox2D::atLeastAroundCenter(ib(0, 0, 10, 10), {20, 4}), ib(-5, 0, 20, 10));
  expectBox(FloatBox2D::scaleAroundCenter(fb(0, 0, 10, 10), 0.5f), 2.5f, 2.5f, 5, 5);
  expectBox(FloatBox2D::growAroundCenter(fb(0, 0, 10, 10), 0.2f), -1, -1, 12, 12);
  expectBox(FloatBox2D::atMostAroundCenter(fb(0, 0, 10, 10), {4, 20}), 3, 0, 4, 10);
  expectBox(FloatBox2D::interpolateCenters(fb(0, 0, 2, 2), fb(10, 10, 6, 6), 0.5f), 5, 5, 4, 4);
  expectBox(FloatBox2D::linearInterpolation(fb(0, 0, 2, 2), fb(10, 10, 6, 6), 0.5f), 5, 5, 4, 4);
  const FloatPoint2D c = FloatBox2D::rightCenter(fb(0, 0, 10, 4));
  EXPECT_FLOAT_EQ(c.x, 10);
  EXPECT_FLOAT_EQ(c.y, 2);
  EXPECT_EQ(IntBox2D::bottomCenter(ib(0, 0, 5, 4)), (IntPoint2D{2, 4}));
}

TEST(Box2D, PaddingScalingAndShifts) {
  // The padding is the same on every side, 0.1 times the mean of width and height: 0.1 * 75 = 7.5.
  expectBox(FloatBox2D::padRelative(fb(0, 0, 100, 50), 0.1f), -7.5f, -7.5f, 115, 65);
  // The amounts are left, right, top, bottom: the width is 10 + 1 + 2 and the height 10 + 3 + 4.
  expectBox(FloatBox2D::pad(fb(10, 10, 10, 10), 1, 2, 3, 4), 9, 7, 13, 17);
  expectBox(FloatBox2D::padAll(fb(10, 10, 10, 10), -6), 14, 14, 2, 2);  // over-shrunk, then normalised
  EXPECT_EQ(IntBox2D::padSymmetric(ib(10, 10, 10, 10), 1, 2), ib(9, 8, 12, 14));
  expectBox(FloatBox2D::multiplyByVector(fb(1, 2, 3, 4), {2, -1}), 2, -6, 6, 4);
  EXPECT_EQ((ib(1, 2, 3, 4) * 2), ib(2, 4, 6, 8));
  EXPECT_EQ((ib(-3, 3, 5, 5) / 2), ib(-1, 1, 2, 2));
  expectBox(FloatBox2D::shiftedLeftHalfUp(fb(10, 10, 4, 6)), 6, 7, 4, 6);
  expectBox(FloatBox2D::shiftedHalfLeftUp(fb(10, 10, 4, 6)), 8, 4, 4, 6);
  expectBox(FloatBox2D::transposed(fb(1, 2, 3, 4)), 2, 1, 4, 3);
  // Taking 5 from the width 3 leaves -2, which normalising turns into width 2 with the left edge
  // moved from 1 to -1.
  expectBox(FloatBox2D::shrinkSize(fb(1, 2, 3, 4), {5, 1}), -1, 2, 2, 3);
}

TEST(Box2D, TextAndParse) {
  EXPECT_EQ(FloatBox2D::toString(fb(1, 2, 3, 4), 1), "1.0, 2.0, 3.0, 4.0");
  EXPECT_EQ(IntBox2D::toString(ib(1, 2, 3, 4)), "1, 2, 3, 4");
  expectBox(FloatBox2D::parse("10, 10, -4, 6"), 6, 10, 4, 6);
  // A number missing from the text counts as 0, here the height.
  EXPECT_EQ(IntBox2D::parse("1,2,3"), ib(1, 2, 3, 0));
}

}  // namespace
}  // namespace stelmar
