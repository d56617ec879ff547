/*
 * Finds the convex hull of 2D points with quickhull and tests points, boxes and other hulls
 * against it. computeHull splits the points by the line between the leftmost and the rightmost
 * one, and findHull appends the chain of each side to one output list. contains relies on the
 * resulting clockwise order (y-up), so its answer is meaningful only for a computed hull or a list
 * already in that order, as from createFromBox.
 */
#include "geometry/FloatConvexHull2D.h"

#include <limits>
#include <vector>

namespace stelmar {

namespace {

// Twice the signed area of the triangle a, b, p. With a and b fixed it is proportional to the
// distance of p from their line, so comparing distances needs no division: a (0, 0), b (4, 0), p
// (1, 3) gives 4 * 3 - 0 * 1 = 12.
float cross(FloatPoint2D a, FloatPoint2D b, FloatPoint2D p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// findHull as a loop over an explicit stack, so that a long chain of hull points cannot
// exhaust the thread's stack. Work items run in the order of the recursive form: the
// hull of S1, then c, then the hull of S2.
void findHull(std::vector<FloatPoint2D> points, FloatPoint2D a, FloatPoint2D b, VectorList<FloatPoint2D>& hull) {
  struct Work {
    std::vector<FloatPoint2D> set;
    FloatPoint2D a, b;
    bool appendOnly;  // append a and stop
  };
  std::vector<Work> stack;
  stack.push_back({std::move(points), a, b, false});
  while (!stack.empty()) {
    // Moved out before the pop because the pushes below may reallocate the stack, which would
    // invalidate a reference to its top.
    Work work = std::move(stack.back());
    stack.pop_back();
    if (work.appendOnly) {
      hull.add(work.a);
      continue;
    }
    const std::vector<FloatPoint2D>& s = work.set;
    if (s.empty()) continue;
    if (s.size() == 1) {
      hull.add(s[0]);
      continue;
    }
    // The farthest point from the line; the first of equal values wins (and the first
    // point when every distance is NaN).
    size_t farthest = 0;
    // Starts below every finite value because the lower set may hold points on the line, whose d
    // is 0.
    float best = -std::numeric_limits<float>::infinity();
    for (size_t n = 0; n < s.size(); ++n) {
      const float d = cross(work.a, work.b, s[n]);
      if (d > best) {
        best = d;
        farthest = n;
      }
    }
    const FloatPoint2D c = s[farthest];
    std::vector<FloatPoint2D> s1;
    std::vector<FloatPoint2D> s2;
    for (size_t n = 0; n < s.size(); ++n) {
      // Leaving c out makes both subsets smaller than s, so the loop ends. Points beyond neither
      // a-c nor c-b are inside the triangle and are dropped.
      if (n == farthest) continue;
      if (FloatPoint2D::isCounterClockwise(work.a, c, s[n])) {
        s1.push_back(s[n]);
      } else if (FloatPoint2D::isCounterClockwise(c, work.b, s[n])) {
        s2.push_back(s[n]);
      }
    }
    // Pushed in reverse, since the last item is popped first: s1, then c, then s2.
    stack.push_back({std::move(s2), c, work.b, false});
    stack.push_back({{}, c, c, true});
    stack.push_back({std::move(s1), work.a, c, false});
  }
}

}  // namespace

FloatConvexHull2D::FloatConvexHull2D(VectorList<FloatPoint2D> points, bool computeHull) : points_(std::move(points)) {
  if (computeHull) this->computeHull();
}

FloatConvexHull2D FloatConvexHull2D::createFromArray(int32_t count, const FloatPoint2D* points, bool computeHull) {
  const int32_t n = count > 0 && points != nullptr ? count : 0;
  VectorList<FloatPoint2D> list = VectorList<FloatPoint2D>::createWithCapacity(n > 0 ? n : 1, true);
  for (int32_t k = 0; k < n; ++k) list.add(points[k]);
  return FloatConvexHull2D(std::move(list), computeHull);
}

FloatConvexHull2D FloatConvexHull2D::createFromBox(FloatBox2D box) {
  VectorList<FloatPoint2D> list = VectorList<FloatPoint2D>::createWithCapacity(4, true);
  // This corner order has the same winding as a computed hull, which contains depends on.
  list.add(box.leftTop);
  list.add(FloatBox2D::leftBottom(box));
  list.add(FloatBox2D::rightBottom(box));
  list.add(FloatBox2D::rightTop(box));
  return FloatConvexHull2D(std::move(list), false);
}

void FloatConvexHull2D::computeHull() {
  const int32_t n = points_.count();
  if (n < 3) return;
  std::vector<FloatPoint2D> input(points_.begin(), points_.end());

  size_t leftmost = 0;
  for (size_t k = 1; k < input.size(); ++k) {
    if (input[k].x < input[leftmost].x) leftmost = k;
  }
  const FloatPoint2D l = input[leftmost];
  // Removed before the search for the rightmost point, so l and r are separate entries even when
  // all x are equal. With n at least 3, two or more points remain to search.
  input.erase(input.begin() + static_cast<std::ptrdiff_t>(leftmost));
  size_t rightmost = 0;
  for (size_t k = 1; k < input.size(); ++k) {
    if (input[k].x > input[rightmost].x) rightmost = k;
  }
  const FloatPoint2D r = input[rightmost];
  input.erase(input.begin() + static_cast<std::ptrdiff_t>(rightmost));

  // Points on the line from L to R go to the lower set.
  std::vector<FloatPoint2D> upper;
  std::vector<FloatPoint2D> lower;
  for (const FloatPoint2D& p : input) {
    (FloatPoint2D::isCounterClockwise(l, r, p) ? upper : lower).push_back(p);
  }

  VectorList<FloatPoint2D> hull =
      VectorList<FloatPoint2D>::createWithCapacity(input.empty() ? 1 : static_cast<int32_t>(input.size()), true);
  hull.add(l);
  findHull(std::move(upper), l, r, hull);
  hull.add(r);
  // The ends are swapped so that the lower points lie on the counter-clockwise side, where
  // findHull expects them.
  findHull(std::move(lower), r, l, hull);
  points_ = std::move(hull);
}

bool FloatConvexHull2D::contains(FloatPoint2D q) const {
  const int32_t n = points_.count();
  for (int32_t k = 0; k < n; ++k) {
    // The modulo adds the closing edge from the last point to the first.
    if (FloatPoint2D::isCounterClockwise(points_.at(k), points_.at((k + 1) % n), q)) return false;
  }
  return true;
}

bool FloatConvexHull2D::containsBox(FloatBox2D box) const {
  // The hull is convex, so holding the four corners means holding the whole box.
  return contains(FloatBox2D::leftBottom(box)) && contains(FloatBox2D::rightBottom(box)) && contains(box.leftTop) &&
         contains(FloatBox2D::rightTop(box));
}

bool FloatConvexHull2D::containsHull(const FloatConvexHull2D& other) const {
  for (const FloatPoint2D& p : other.points_) {
    if (!contains(p)) return false;
  }
  return true;
}

FloatConvexHull2D FloatConvexHull2D::transform(FloatTransform2D m) const {
  VectorList<FloatPoint2D> mapped = VectorList<FloatPoint2D>::createWithCapacity(count() > 0 ? count() : 1, true);
  for (const FloatPoint2D& p : points_) mapped.add(FloatTransform2D::transform(m, p));
  // The hull is computed again because a mirroring transform reverses the winding.
  return FloatConvexHull2D(std::move(mapped), true);
}

std::string FloatConvexHull2D::toString(int32_t decimals) const {
  std::string text;
  for (const FloatPoint2D& p : points_) {
    text += '(';
    text += FloatPoint2D::toString(p, decimals);
    text += ") ";
  }
  return text;
}

}  // namespace stelmar
