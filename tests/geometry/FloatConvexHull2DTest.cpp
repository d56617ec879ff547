/*
 * Builds convex hulls from small point arrays, from a box and from a long curve, then checks
 * vertex order, containment, transformation and text. Most cases create a hull through a factory
 * and hand it to expectPoints, which copies the vertices out through pointsOf and compares them
 * position by position. Vertex order is therefore part of the checked result: computed hulls start
 * at the leftmost point, and a different starting vertex or direction fails even if the outline is
 * the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/FloatConvexHull2D.h"

namespace stelmar {
namespace {

std::vector<FloatPoint2D> pointsOf(const FloatConvexHull2D& hull) {
  return std::vector<FloatPoint2D>(hull.points().begin(), hull.points().end());
}

void expectPoints(const FloatConvexHull2D& hull, const std::vector<FloatPoint2D>& expected) {
  const std::vector<FloatPoint2D> actual = pointsOf(hull);
  // The size check has to come before the loop, which indexes actual by the length of expected. A
  // failed ASSERT leaves only this helper, so the calling test still goes on.
  ASSERT_EQ(actual.size(), expected.size()) << hull.toString(2);
  for (size_t n = 0; n < expected.size(); ++n) {
    EXPECT_TRUE(FloatPoint2D::equals(actual[n], expected[n])) << n << ": " << hull.toString(2);
  }
}

TEST(FloatConvexHull2D, DropsInnerPointsAndOrdersTheVertices) {
  const FloatPoint2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
  const FloatConvexHull2D hull = FloatConvexHull2D::createFromArray(5, square, true);
  // L = (0, 0), R = (1, 0) (the first of the largest x); (1, 1) and (0, 1) are equally
  // far above L-R, so the first, (1, 1), splits the rest; (0.5, 0.5) falls inside.
  expectPoints(hull, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_EQ(hull.toString(1), "(0.0, 0.0) (0.0, 1.0) (1.0, 1.0) (1.0, 0.0) ");
}

TEST(FloatConvexHull2D, FewerThanThreePointsStayUnchanged) {
  const FloatPoint2D two[] = {{5, 5}, {1, 1}};
  // The points keep their input order here, (5, 5) before (1, 1), although the second has the
  // smaller x.
  expectPoints(FloatConvexHull2D::createFromArray(2, two, true), {{5, 5}, {1, 1}});
  EXPECT_EQ(FloatConvexHull2D::createFromArray(0, nullptr, true).count(), 0);
  // A negative count behaves like zero, even with a valid array behind it.
  EXPECT_EQ(FloatConvexHull2D::createFromArray(-3, two, true).count(), 0);
}

TEST(FloatConvexHull2D, FirstOfEqualSmallestXIsTheLeftmost) {
  const FloatPoint2D points[] = {{0, 5}, {0, -5}, {4, 0}, {2, 1}};
  const FloatConvexHull2D hull = FloatConvexHull2D::createFromArray(4, points, true);
  // Reading point 0 needs at least one vertex, so an empty hull ends the test here.
  ASSERT_GE(hull.count(), 1);
  EXPECT_TRUE(FloatPoint2D::equals(hull.points().get(0), {0, 5}));
  // (0, -5) lies below the line from L to R; (2, 1) lies inside.
  expectPoints(hull, {{0, 5}, {4, 0}, {0, -5}});
}

TEST(FloatConvexHull2D, ContainmentIncludesEdgesAndVertices) {
  const FloatConvexHull2D hull = FloatConvexHull2D::createFromBox(FloatBox2D::createFromValues(0, 0, 10, 10));
  struct Case {
    FloatPoint2D p;
    bool inside;
  };
  const Case cases[] = {{{5, 5}, true},  {{0, 5}, true},   {{10, 10}, true}, {{0, 0}, true},
                        {{10, 0}, true}, {{-0.1f, 5}, false}, {{5, 10.1f}, false}};
  for (const Case& c : cases) EXPECT_EQ(hull.contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
  EXPECT_TRUE(hull.containsBox(FloatBox2D::createFromValues(1, 1, 8, 8)));
  // This box spans x from 5 to 13, so its right corners lie beyond the hull's edge at x = 10. The
  // box before it ends at 9 in both directions and fits.
  EXPECT_FALSE(hull.containsBox(FloatBox2D::createFromValues(5, 5, 8, 1)));
  // The computed hull of the same corners has every vertex inside the box hull.
  const FloatPoint2D corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}};
  const FloatConvexHull2D computed = FloatConvexHull2D::createFromArray(5, corners, true);
  EXPECT_TRUE(hull.containsHull(computed));
  EXPECT_TRUE(computed.contains({10, 5}));
  EXPECT_TRUE(hull.containsHull(FloatConvexHull2D::createFromArray(0, nullptr, false)));
  // A hull without points, or with a single point as below, reports even far away points as
  // contained. Callers that need a strict answer must look at the count first.
  EXPECT_TRUE(FloatConvexHull2D::createFromArray(0, nullptr, false).contains({1e9f, -1e9f}));
  const FloatPoint2D one[] = {{1, 1}};
  EXPECT_TRUE(FloatConvexHull2D::createFromArray(1, one, false).contains({7, 7}));
}

TEST(FloatConvexHull2D, TransformBuildsAComputedHull) {
  const FloatPoint2D points[] = {{0, 0}, {2, 0}, {1, 1}, {1, 0.2f}};
  const FloatConvexHull2D hull = FloatConvexHull2D::createFromArray(4, points, false);
  // Although the source was created with false, the result is reduced and ordered: (1, 0.2) lies
  // inside the triangle of the other three and has no counterpart in the output.
  const FloatConvexHull2D moved = hull.transform(FloatTransform2D::createTranslation(10, 0));
  expectPoints(moved, {{10, 0}, {11, 1}, {12, 0}});
}

TEST(FloatConvexHull2D, ManyPointsOnACurveDoNotExhaustTheStack) {
  // Points on a parabola are all hull vertices.
  VectorList<FloatPoint2D> points;
  // With this many vertices, a recursion that went one level deeper per vertex would be 20000
  // calls deep.
  const int32_t n = 20000;
  for (int32_t k = 0; k < n; ++k) {
    const float x = static_cast<float>(k) / n;
    points.add({x, x * x});
  }
  const FloatConvexHull2D hull(std::move(points), true);
  // Rounding x * x to float can move neighbouring points onto or inside a chord, so geometry alone
  // does not fix the exact count.
  EXPECT_GT(hull.count(), 2);
  // At x = 0.5 the curve is at 0.25 and the chord between its ends at about 0.5. So y = 0.4 is
  // between them and inside, while 0.1 is below the curve and outside.
  EXPECT_TRUE(hull.contains({0.5f, 0.4f}));
  EXPECT_FALSE(hull.contains({0.5f, 0.1f}));
}

}  // namespace
}  // namespace stelmar
