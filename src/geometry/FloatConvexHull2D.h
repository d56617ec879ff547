#pragma once

#include <cstdint>
#include <string>

#include "base/VectorList.h"
#include "geometry/Box2D.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// The convex polygon around a set of points, built with quickhull. Before computeHull
// the list holds the input points; afterwards the hull's vertices in hull order: the
// leftmost point, the upper chain, the rightmost point, the lower chain (clockwise in a
// y-up frame).
class FloatConvexHull2D {
 public:
  FloatConvexHull2D(VectorList<FloatPoint2D> points, bool computeHull);

  static FloatConvexHull2D create(VectorList<FloatPoint2D> points, bool computeHull) {
    return FloatConvexHull2D(std::move(points), computeHull);
  }
  // Copies count points (none for a count below 1).
  static FloatConvexHull2D createFromArray(int32_t count, const FloatPoint2D* points, bool computeHull);
  // The corners left-top, left-bottom, right-bottom, right-top; nothing is computed.
  static FloatConvexHull2D createFromBox(FloatBox2D box);

  // Replaces the point list by the hull; lists of fewer than 3 points stay as they are.
  void computeHull();

  // Inside or on the hull. A hull of no point or of one point contains every point.
  bool contains(FloatPoint2D q) const;
  bool containsBox(FloatBox2D box) const;
  bool containsHull(const FloatConvexHull2D& other) const;
  // A new, computed hull over every point mapped by the transform.
  FloatConvexHull2D transform(FloatTransform2D m) const;
  // "(" + point text + ") " per point.
  std::string toString(int32_t decimals) const;

  VectorList<FloatPoint2D>& points() { return points_; }
  const VectorList<FloatPoint2D>& points() const { return points_; }
  int32_t count() const { return points_.count(); }

 private:
  VectorList<FloatPoint2D> points_;
};

}  // namespace stelmar
