#include "geometry/FloatPoint2DVectorList.h"

#include <cmath>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

void sortRangeByX(FloatPoint2D* v, int32_t lo, int32_t hi) {
  while (lo < hi) {
    if (lo + 1 == hi && v[lo].x > v[hi].x) {
      std::swap(v[lo], v[hi]);
      return;
    }
    const int32_t m = lo + (hi - lo) / 2;
    if (v[lo].x > v[m].x) std::swap(v[lo], v[m]);
    if (v[m].x > v[hi].x) std::swap(v[m], v[hi]);
    if (v[lo].x > v[hi].x) std::swap(v[lo], v[hi]);
    std::swap(v[m], v[hi]);
    const float pivot = v[hi].x;
    int32_t store = lo;
    for (int32_t j = lo; j < hi; ++j) {
      if (v[j].x < pivot) {
        std::swap(v[j], v[store]);
        ++store;
      }
    }
    std::swap(v[store], v[hi]);
    const int32_t p = store;
    // The two parts are disjoint, so the order in which they are sorted does not change
    // the result; recursing into the smaller one bounds the depth.
    if (p - lo < hi - p) {
      if (p > lo) sortRangeByX(v, lo, p - 1);
      lo = p + 1;
    } else {
      if (p < hi) sortRangeByX(v, p + 1, hi);
      hi = p - 1;
    }
  }
}

}  // namespace

FloatPoint2DVectorList FloatPoint2DVectorList::of(std::initializer_list<FloatPoint2D> points) {
  FloatPoint2DVectorList list(static_cast<int32_t>(points.size()));
  for (const FloatPoint2D& p : points) list.add(p);
  return list;
}

FloatPoint2D FloatPoint2DVectorList::sum() const {
  FloatPoint2D s = FloatPoint2D::zero();
  for (const FloatPoint2D& p : *this) s = s + p;
  return s;
}

FloatPoint2D FloatPoint2DVectorList::mean() const { return sum() / static_cast<float>(count()); }

FloatPoint2D FloatPoint2DVectorList::meanOfIndices(const VectorList<int32_t>& indices) const {
  if (indices.count() == 0) return FloatPoint2D::zero();
  FloatPoint2D s = FloatPoint2D::zero();
  for (const int32_t index : indices) s = s + at(index);
  return s / static_cast<float>(indices.count());
}

FloatVectorList FloatPoint2DVectorList::xValues() const {
  FloatVectorList values = FloatVectorList::createWithCapacity(count());
  for (const FloatPoint2D& p : *this) values.add(p.x);
  return values;
}

FloatVectorList FloatPoint2DVectorList::yValues() const {
  FloatVectorList values = FloatVectorList::createWithCapacity(count());
  for (const FloatPoint2D& p : *this) values.add(p.y);
  return values;
}

FloatPoint2D FloatPoint2DVectorList::median() const { return {xValues().median(), yValues().median()}; }

FloatPoint2D FloatPoint2DVectorList::minimum() const {
  if (count() == 0) return FloatPoint2D::zero();
  FloatPoint2D m = at(0);
  for (int32_t n = 1; n < count(); ++n) m = FloatPoint2D::minimum(m, at(n));
  return m;
}

FloatPoint2D FloatPoint2DVectorList::maximum() const {
  if (count() == 0) return FloatPoint2D::zero();
  FloatPoint2D m = at(0);
  for (int32_t n = 1; n < count(); ++n) m = FloatPoint2D::maximum(m, at(n));
  return m;
}

template <typename F>
FloatPoint2DVectorList FloatPoint2DVectorList::mapped(F f) const {
  FloatPoint2DVectorList result(count());
  for (const FloatPoint2D& p : *this) result.add(f(p));
  return result;
}

FloatPoint2DVectorList FloatPoint2DVectorList::translate(FloatPoint2D p) const {
  return mapped([p](FloatPoint2D q) { return q + p; });
}

FloatPoint2DVectorList FloatPoint2DVectorList::translateBack(FloatPoint2D p) const {
  return mapped([p](FloatPoint2D q) { return q - p; });
}

FloatPoint2DVectorList FloatPoint2DVectorList::multiplyComponents(FloatPoint2D p) const {
  return mapped([p](FloatPoint2D q) { return FloatPoint2D::multiplyComponents(q, p); });
}

FloatPoint2DVectorList FloatPoint2DVectorList::divideComponents(FloatPoint2D p) const {
  const FloatPoint2D inverse{1.0f / p.x, 1.0f / p.y};
  return mapped([inverse](FloatPoint2D q) { return FloatPoint2D::multiplyComponents(q, inverse); });
}

FloatPoint2DVectorList FloatPoint2DVectorList::operator*(float s) const {
  return mapped([s](FloatPoint2D q) { return q * s; });
}

FloatPoint2DVectorList FloatPoint2DVectorList::operator/(float s) const {
  const float inverse = 1.0f / s;
  return mapped([inverse](FloatPoint2D q) { return q * inverse; });
}

void FloatPoint2DVectorList::sortByX() {
  if (count() > 1) sortRangeByX(begin(), 0, count() - 1);
}

FloatPoint2DVectorList FloatPoint2DVectorList::resample(float start, float end, float step) const {
  if (count() == 0) Debug::error("FloatPoint2DVectorList resample of an empty list");
  if (!(std::isfinite(step) && step > 0.0f)) {
    Debug::error(format("FloatPoint2DVectorList resample needs a finite positive step, not %g", static_cast<double>(step)));
  }
  if (!std::isfinite(start) || !std::isfinite(end)) {
    Debug::error(format("FloatPoint2DVectorList resample needs a finite range, not %g to %g", static_cast<double>(start),
                        static_cast<double>(end)));
  }
  const float steps = std::ceil((end - start) / step);
  if (steps < 0.0f) return FloatPoint2DVectorList(1);
  if (steps >= static_cast<float>(kMaximumResampleCount)) {
    Debug::error(format("FloatPoint2DVectorList resample of %g samples exceeds the limit of %d",
                        static_cast<double>(steps) + 1.0, kMaximumResampleCount));
  }
  const int32_t n = static_cast<int32_t>(steps);

  const FloatPoint2D first = at(0);
  const FloatPoint2D last = at(count() - 1);
  const FloatPoint2D* points = begin();
  FloatPoint2DVectorList samples(n + 1);
  int32_t cursor = 0;
  FloatPoint2D prev = first;
  FloatPoint2D next = first;
  for (int32_t i = 0; i <= n; ++i) {
    const float x = static_cast<float>(i) * step + start;
    if (x <= first.x) {
      samples.add({x, first.y});
    } else if (x >= last.x) {
      samples.add({x, last.y});
    } else {
      for (int32_t j = cursor; j < count() && points[j].x <= x; ++j) {
        prev = points[j];
        next = points[j + 1 < count() ? j + 1 : count() - 1];
        cursor = j;
      }
      samples.add({x, prev.y + (next.y - prev.y) * std::fabs(x - prev.x) / std::fabs(next.x - prev.x)});
    }
  }
  return samples;
}

std::string FloatPoint2DVectorList::toString(int32_t decimals) const {
  std::string text;
  for (const FloatPoint2D& p : *this) text += FloatPoint2D::toString(p, decimals) + "\n";
  return text;
}

}  // namespace stelmar
