/*
 * Checks a list of 2D points as a data series: statistics per component, arithmetic that returns
 * new lists, sorting by x, resampling along x, and text output. The helpers xs and ys split a list
 * into plain float vectors, so that a whole component can be compared in one exact comparison that
 * also covers length and order. Sorting changes the list in place, while the arithmetic leaves its
 * source alone. Bad indices and unusable resampling ranges are expected to throw Exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/Exception.h"
#include "geometry/Box2D.h"
#include "geometry/FloatPoint2DVectorList.h"

namespace stelmar {
namespace {

std::vector<float> xs(const FloatPoint2DVectorList& list) {
  std::vector<float> values;
  for (const FloatPoint2D& p : list) values.push_back(p.x);
  return values;
}

std::vector<float> ys(const FloatPoint2DVectorList& list) {
  std::vector<float> values;
  for (const FloatPoint2D& p : list) values.push_back(p.y);
  return values;
}

TEST(FloatPoint2DVectorList, StatisticsOfEmptyAndFilledLists) {
  const FloatPoint2DVectorList empty;
  EXPECT_TRUE(FloatPoint2D::equals(empty.sum(), {0, 0}));
  EXPECT_TRUE(FloatPoint2D::equals(empty.minimum(), {0, 0}));
  EXPECT_TRUE(FloatPoint2D::equals(empty.maximum(), {0, 0}));
  // Sum, minimum and maximum of an empty list are (0, 0), but the mean is NaN in both components.
  // Code that takes the mean must handle the empty list itself.
  EXPECT_TRUE(std::isnan(empty.mean().x));
  EXPECT_TRUE(std::isnan(empty.mean().y));

  const FloatPoint2DVectorList list = FloatPoint2DVectorList::of({{1, 10}, {3, 30}, {2, 20}, {4, 40}});
  EXPECT_TRUE(FloatPoint2D::equals(list.sum(), {10, 100}));
  EXPECT_TRUE(FloatPoint2D::equals(list.mean(), {2.5f, 25}));
  EXPECT_TRUE(FloatPoint2D::equals(list.minimum(), {1, 10}));
  EXPECT_TRUE(FloatPoint2D::equals(list.maximum(), {4, 40}));
  const FloatPoint2D median = list.median();
  // The median is taken for x and y separately, so the result need not be a point of the list. The
  // expected values come from FloatVectorList, which ties both classes to one rule for an even
  // number of values.
  EXPECT_EQ(median.x, FloatVectorList::of({1, 3, 2, 4}).median());
  EXPECT_EQ(median.y, FloatVectorList::of({10, 30, 20, 40}).median());
  EXPECT_EQ(list.xValues().count(), 4);
  EXPECT_EQ(list.yValues().get(2), 20.0f);
  // The box starts at the minimum (1, 10), and its size is maximum minus minimum: (4 - 1, 40 - 10)
  // = (3, 30).
  EXPECT_TRUE(FloatBox2D::equals(FloatBox2D::boundingBox(list), FloatBox2D::createFromValues(1, 10, 3, 30)));
}

TEST(FloatPoint2DVectorList, MeanOfIndices) {
  const FloatPoint2DVectorList list = FloatPoint2DVectorList::of({{1, 10}, {3, 30}, {2, 20}});
  EXPECT_TRUE(FloatPoint2D::equals(list.meanOfIndices(VectorList<int32_t>::of({0, 2})), {1.5f, 15}));
  // No indices give (0, 0), unlike mean() on an empty list, which gives NaN.
  EXPECT_TRUE(FloatPoint2D::equals(list.meanOfIndices(VectorList<int32_t>()), {0, 0}));
  // The list has three points, so index 3 is the first one past the end.
  EXPECT_THROW(list.meanOfIndices(VectorList<int32_t>::of({3})), Exception);
  EXPECT_THROW(list.get(-1), Exception);
}

TEST(FloatPoint2DVectorList, ElementWiseArithmeticReturnsNewLists) {
  const FloatPoint2DVectorList list = FloatPoint2DVectorList::of({{1, 2}, {3, 4}});
  EXPECT_EQ(xs(list.translate({1, 1})), (std::vector<float>{2, 4}));
  EXPECT_EQ(ys(list.translateBack({1, 1})), (std::vector<float>{1, 3}));
  EXPECT_EQ(xs(list.multiplyComponents({2, 3})), (std::vector<float>{2, 6}));
  EXPECT_EQ(ys(list.divideComponents({2, 4})), (std::vector<float>{0.5f, 1}));
  EXPECT_EQ(ys(list * 2.0f), (std::vector<float>{4, 8}));
  EXPECT_EQ(xs(list / 4.0f), (std::vector<float>{0.25f, 0.75f}));
  // After all the operations above, the source still holds its first values.
  EXPECT_EQ(xs(list), (std::vector<float>{1, 3}));
}

TEST(FloatPoint2DVectorList, SortByX) {
  FloatPoint2DVectorList list = FloatPoint2DVectorList::of({{3, 1}, {1, 2}, {2, 3}});
  list.sortByX();
  EXPECT_EQ(xs(list), (std::vector<float>{1, 2, 3}));
  // Whole points move, so each y follows its x: the point with x = 1 brings its y = 2 to the
  // front.
  EXPECT_EQ(ys(list), (std::vector<float>{2, 3, 1}));
  FloatPoint2DVectorList empty;
  empty.sortByX();
  EXPECT_EQ(empty.count(), 0);
  FloatPoint2DVectorList one = FloatPoint2DVectorList::of({{5, 5}});
  one.sortByX();
  EXPECT_EQ(xs(one), (std::vector<float>{5}));
  // Equal x values: the order follows the fixed steps. The middle pivot goes to the end
  // and then to the front (nothing is strictly less), and the remaining two-element range
  // runs the same steps once more.
  FloatPoint2DVectorList equal = FloatPoint2DVectorList::of({{2, 0}, {2, 1}, {2, 2}});
  equal.sortByX();
  EXPECT_EQ(ys(equal), (std::vector<float>{1, 2, 0}));
  FloatPoint2DVectorList larger;
  // Multiplying by 37 modulo 101 scatters the x values. The first 101 steps hit every value from 0
  // to 100 once and the other 99 repeat earlier ones, so the input is both unordered and full of
  // duplicates.
  for (int k = 0; k < 200; ++k) larger.add({static_cast<float>((k * 37) % 101), static_cast<float>(k)});
  larger.sortByX();
  // The comparison allows equality because neighbours with the same x are expected here.
  for (int32_t k = 1; k < larger.count(); ++k) ASSERT_LE(larger.get(k - 1).x, larger.get(k).x);
}

TEST(FloatPoint2DVectorList, ResampleAlongX) {
  const FloatPoint2DVectorList line = FloatPoint2DVectorList::of({{0, 0}, {10, 10}});
  struct Case {
    float start, end, step;
    std::vector<float> x, y;
  };
  // The expected counts follow ceil((end - start) / step) + 1. From 0 to 10 in steps of 3 that is
  // 4 + 1 = 5 samples, the last at 12, beyond the end. Equal start and end give one sample, and a
  // start one step past the end gives none. Outside the points, y stays at the nearest end value:
  // 0 at x = -5 and 10 at x = 15.
  const Case cases[] = {
      {0, 10, 2.5f, {0, 2.5f, 5, 7.5f, 10}, {0, 2.5f, 5, 7.5f, 10}},
      {-5, 15, 5, {-5, 0, 5, 10, 15}, {0, 0, 5, 10, 10}},
      {0, 10, 3, {0, 3, 6, 9, 12}, {0, 3, 6, 9, 10}},
      {4, 4, 1, {4}, {4}},
      {5, 4, 1, {}, {}},
  };
  for (const Case& c : cases) {
    const FloatPoint2DVectorList samples = line.resample(c.start, c.end, c.step);
    EXPECT_EQ(xs(samples), c.x) << c.start << " " << c.end << " " << c.step;
    EXPECT_EQ(ys(samples), c.y) << c.start << " " << c.end << " " << c.step;
  }
  // A sample at a point's x takes that point's y; equal x values interpolate from the later.
  const FloatPoint2DVectorList steps = FloatPoint2DVectorList::of({{0, 0}, {2, 4}, {2, 8}, {4, 0}});
  // At x = 1 the value is halfway from 0 to 4, so 2. At x = 2 the later point wins with 8, and x =
  // 3 is halfway from 8 down to 0, so 4.
  EXPECT_EQ(ys(steps.resample(0, 4, 1)), (std::vector<float>{0, 2, 8, 4, 0}));
}

TEST(FloatPoint2DVectorList, ResampleRejectsUnboundedRequests) {
  const FloatPoint2DVectorList line = FloatPoint2DVectorList::of({{0, 0}, {10, 10}});
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN compares false with everything, so a check written only as step <= 0 would let it through.
  for (float step : {0.0f, -1.0f, nan, inf}) EXPECT_THROW(line.resample(0, 10, step), Exception) << step;
  // This step is positive and finite, but the range would need about 1e31 samples, far more than
  // an int32_t count can hold.
  EXPECT_THROW(line.resample(0, 10, 1e-30f), Exception);
  EXPECT_THROW(line.resample(0, inf, 1), Exception);
  EXPECT_THROW(line.resample(nan, 10, 1), Exception);
  // The range is fine here; the list has no point to take a y from.
  EXPECT_THROW(FloatPoint2DVectorList().resample(0, 10, 1), Exception);
}

TEST(FloatPoint2DVectorList, TextOnePointPerLine) {
  // Every point ends with a line break, including the last, and an empty list gives an empty
  // string.
  EXPECT_EQ(FloatPoint2DVectorList::of({{1, 2}, {3, 4}}).toString(1), "1.0, 2.0\n3.0, 4.0\n");
  EXPECT_EQ(FloatPoint2DVectorList().toString(3), "");
  // A negative count of decimals prints none instead of making an invalid format.
  EXPECT_EQ(FloatPoint2DVectorList::of({{1.5f, 2}}).toString(-3), "2, 2\n");
}

}  // namespace
}  // namespace stelmar
