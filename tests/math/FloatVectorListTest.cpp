/*
 * Checks the float list and its signal operations against hand-worked values, closed formulas or
 * std::sort. Kernels are tested first, then the convolution, and the difference-of-Gaussians test
 * rebuilds its bands from those two. Results are compared exactly where the arithmetic is exact
 * and with a tolerance elsewhere. Much of the rest pins down the edges: empty lists, lists of
 * unequal length, and windows that reach past an end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/Exception.h"
#include "math/Complex.h"
#include "math/FloatVectorList.h"

namespace stelmar {
namespace {

using L = FloatVectorList;

std::vector<float> values(const L& list) { return std::vector<float>(list.begin(), list.end()); }

// A tolerance of 0 asks for equal values. The ASSERT leaves only this helper, which keeps the loop
// from reading past the shorter list, while the calling test goes on.
void expectNear(const L& list, const std::vector<float>& expected, float tolerance) {
  ASSERT_EQ(list.count(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < list.count(); ++i) EXPECT_NEAR(list.get(i), expected[i], tolerance) << "index " << i;
}

TEST(FloatVectorListTest, GaussianKernelsAreSymmetricAndNormalised) {
  const L k = L::gaussianKernel(5, 1.0f);
  ASSERT_EQ(k.count(), 5);
  EXPECT_NEAR(k.sum(), 1.0f, 1e-6f);
  EXPECT_EQ(k.get(0), k.get(4));
  EXPECT_EQ(k.get(1), k.get(3));
  EXPECT_GT(k.get(2), k.get(1));
  // Reference: exp(-d^2 / 2) normalised over d = -2..2.
  const double z = 1 + 2 * std::exp(-0.5) + 2 * std::exp(-2.0);
  // z is about 2.4837, so the middle weight is about 0.4026.
  EXPECT_NEAR(k.get(2), 1 / z, 1e-6);
  EXPECT_EQ(values(L::gaussianKernel(1, 0.7f)), std::vector<float>{1.0f});
  EXPECT_EQ(L::gaussianKernel(0, 1.0f).count(), 0);
}

// The default sigma is size / 3 in float: sizes 1 and 2 must not divide 0 by 0, and
// size 4 must use 1.333, not 1.
TEST(FloatVectorListTest, DefaultSigmaIsFloatThird) {
  EXPECT_EQ(values(L::gaussianKernel(1)), std::vector<float>{1.0f});
  // Both elements lie equally far from the centre between them, so each gets half.
  expectNear(L::gaussianKernel(2), {0.5f, 0.5f}, 1e-6f);
  expectNear(L::gaussianKernel(4), values(L::gaussianKernel(4, 4.0f / 3.0f)), 0.0f);
  expectNear(L::oneSidedGaussianKernel(4), values(L::oneSidedGaussianKernel(4, 4.0f / 3.0f)), 0.0f);
}

TEST(FloatVectorListTest, OneSidedAndDecayingKernels) {
  const L one = L::oneSidedGaussianKernel(5, 1.0f);
  // The two places before the centre, index 2, are 0, and the remaining three weights alone are
  // scaled to a sum of 1.
  EXPECT_EQ(one.get(0), 0.0f);
  EXPECT_EQ(one.get(1), 0.0f);
  EXPECT_NEAR(one.get(2) + one.get(3) + one.get(4), 1.0f, 1e-6f);
  EXPECT_GT(one.get(2), one.get(3));
  EXPECT_EQ(values(L::reversedOneSidedGaussianKernel(5, 1.0f)), values(one.reversed()));
  // This kernel begins at its peak and has no zero half: distances 0, 1 and 2 give about 0.574,
  // 0.348 and 0.078.
  const L decaying = L::decayingGaussianKernel(3, 1.0f);
  const double z = 1 + std::exp(-0.5) + std::exp(-2.0);
  expectNear(decaying, {float(1 / z), float(std::exp(-0.5) / z), float(std::exp(-2.0) / z)}, 1e-6f);
}

TEST(FloatVectorListTest, ConvolveAtRepeatsTheEnds) {
  const L list = L::of({4, 8, 12});
  const L kernel = L::of({0.25f, 0.5f, 0.25f});
  // The missing left neighbour is read as the first element: 4 * 0.25 + 4 * 0.5 + 8 * 0.25 = 5. At
  // index 2 the last element is repeated: 2 + 6 + 3 = 11.
  EXPECT_EQ(list.convolveAt(0, kernel), 5.0f);
  EXPECT_EQ(list.convolveAt(1, kernel), 8.0f);
  EXPECT_EQ(list.convolveAt(2, kernel), 11.0f);
  EXPECT_EQ(values(list.convolve(kernel)), (std::vector<float>{5, 8, 11}));
  EXPECT_EQ(list.convolveAt(1, L()), 0.0f);
}

// An even kernel would read one weight past its end; an empty list has no element to
// clamp to.
TEST(FloatVectorListTest, ConvolveAtRejectsEvenKernelAndHandlesEmptyList) {
  EXPECT_THROW(L::of({1, 2, 3}).convolveAt(1, L::of({0.5f, 0.5f})), Exception);
  EXPECT_EQ(L().convolveAt(0, L::of({0.25f, 0.5f, 0.25f})), 0.0f);
}

TEST(FloatVectorListTest, MediansAndSort) {
  EXPECT_EQ(L::of({3, 1, 2}).median(), 2.0f);
  // With an even count the two middle values, 2 and 3, are averaged.
  EXPECT_EQ(L::of({4, 1, 3, 2}).median(), 2.5f);
  EXPECT_TRUE(std::isnan(L().median()));
  L list = L::of({3, -1, 2, -1});
  // Sorts the list itself, unlike sort of IntVectorList, which answers a new list.
  list.sort();
  EXPECT_EQ(values(list), (std::vector<float>{-1, -1, 2, 3}));
  L big;
  // The values repeat after 101 steps, so 200 elements contain many duplicates, from -50 to 50.
  for (int i = 0; i < 200; ++i) big.add(static_cast<float>((i * 37) % 101) - 50.0f);
  big.sort();
  for (int32_t i = 1; i < big.count(); ++i) ASSERT_LE(big.get(i - 1), big.get(i));
  L range = L::of({9, 5, 1, 7, 3, 100});
  // Both bounds are included, so elements 0 to 4 are used and the 100 stays out.
  EXPECT_EQ(range.medianRange(0, 4), 5.0f);
  L tail = L::of({100, 4, 1, 3, 2});
  // An end of -1 stands for the last element: the median of {4, 1, 3, 2} is 2.5.
  EXPECT_EQ(tail.medianRange(1, -1), 2.5f);
}

TEST(FloatVectorListTest, SortOfALongListWithRunsAndDuplicates) {
  L list;
  std::vector<float> expected;
  for (int32_t i = 0; i < 200000; ++i) {
    // Mixes repeated values, half steps at multiples of 3 and a tail raised by 2000. The largest
    // product, 199999 * 7919, still fits in 32 bits, and the values are exact in float, so the
    // result can be compared with ==.
    const float v = static_cast<float>((i * 7919) % 1000) - (i % 3 == 0 ? 0.5f : 0.0f) + (i > 150000 ? 2000.0f : 0.0f);
    list.add(v);
    expected.push_back(v);
  }
  list.sort();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(values(list), expected);
}

TEST(FloatVectorListTest, MedianFilterShrinksWindowsAtTheEnds) {
  // The window is cut at the ends instead of repeating them: {1, 9} gives 5, {1, 9, 2} gives 2 and
  // {9, 2} gives 5.5.
  EXPECT_EQ(values(L::of({1, 9, 2}).medianFilter(3)), (std::vector<float>{5, 2, 5.5f}));
  EXPECT_EQ(values(L::of({1, 9, 2}).medianFilter(1)), (std::vector<float>{1, 9, 2}));
  EXPECT_THROW(L::of({1}).medianFilter(0), Exception);
}

TEST(FloatVectorListTest, StatisticsOfEmptyAndFilledLists) {
  const L empty;
  // The infinities are the neutral starting values: any finite element would replace them. The
  // mean and variance have no such value and become NaN.
  EXPECT_EQ(empty.maximum(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(empty.minimum(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(empty.sum(), 0.0f);
  EXPECT_TRUE(std::isnan(empty.mean()));
  EXPECT_TRUE(std::isnan(empty.variance()));
  const L list = L::of({2, 4, 4, 4, 5, 5, 7, 9});
  EXPECT_EQ(list.mean(), 5.0f);
  // The squared deviations from 5 add up to 32 and are divided by the count 8, not by 7.
  EXPECT_EQ(list.variance(), 4.0f);
  EXPECT_EQ(list.standardDeviation(), 2.0f);
  // Both bounds are included: 4 + 4 + 4 = 12. With the bounds reversed, the result is one
  // element's value rather than 0.
  EXPECT_EQ(list.sumRange(1, 3), 12.0f);
  EXPECT_EQ(list.sumRange(3, 1), 4.0f);
  // Of equal maxima the first index wins.
  EXPECT_EQ(L::of({1, 9, 3, 9}).indexOfMaximum(), 1);
  EXPECT_EQ(L::of({5}).indexOfMaximum(), 0);
  EXPECT_EQ(values(L::of({1, 2, 3}).cumulativeSum()), (std::vector<float>{1, 3, 6}));
  // The longer list's extra elements are left out: 1 * 4 + 2 * 5 = 14.
  EXPECT_EQ(L::of({1, 2, 3}).dotProduct(L::of({4, 5})), 14.0f);
  EXPECT_EQ(L::of({1, 2, 3}).maxAbsDifference(L::of({1, 5})), 3.0f);
}

TEST(FloatVectorListTest, ElementwiseOperations) {
  const L a = L::of({1, -2, 3});
  const L b = L::of({2, 2});
  // Like the other operators on two lists below, this stops at the shorter list, so the 3 has no
  // partner and is dropped.
  EXPECT_EQ(values(a + b), (std::vector<float>{3, 0}));
  EXPECT_EQ(values(a - b), (std::vector<float>{-1, -4}));
  EXPECT_EQ(values(a * b), (std::vector<float>{2, -4}));
  EXPECT_EQ(values(a / b), (std::vector<float>{0.5f, -1}));
  // Gives 1 where at least one of the two elements is above 0, otherwise 0; the last place gets
  // its 1 from the 3.
  EXPECT_EQ(values(a.eitherPositive(L::of({-1, -1, 0}))), (std::vector<float>{1, 0, 1}));
  EXPECT_EQ(values(a * 2.0f), (std::vector<float>{2, -4, 6}));
  EXPECT_EQ(values(a.divide(2.0f)), (std::vector<float>{0.5f, -1, 1.5f}));
  EXPECT_EQ(values(a.normalizedByMaximum()), (std::vector<float>{1.0f / 3, -2.0f / 3, 1}));
  // The maximum is 0, so the list comes back undivided.
  EXPECT_EQ(values(L::of({0, -1}).normalizedByMaximum()), (std::vector<float>{0, -1}));
  EXPECT_EQ(values(a.clamped(0, 2)), (std::vector<float>{1, 0, 2}));
  // A positive shift moves elements towards the front, a negative one towards the back; the places
  // left open get the fill value 9.
  EXPECT_EQ(values(a.shifted(1, 9)), (std::vector<float>{-2, 3, 9}));
  EXPECT_EQ(values(a.shifted(-2, 9)), (std::vector<float>{9, 9, 1}));
  EXPECT_EQ(values(a.absolute()), (std::vector<float>{1, 2, 3}));
  L c = a.copy();
  // Only the first two elements have a partner in b; the third keeps its 3. The copy has its own
  // storage, so a is unchanged.
  c.addInPlace(b);
  EXPECT_EQ(values(c), (std::vector<float>{3, 0, 3}));
  EXPECT_EQ(values(a), (std::vector<float>{1, -2, 3}));
}

TEST(FloatVectorListTest, Correlation) {
  const L a = L::of({1, 2, 3, 4, 5});
  EXPECT_NEAR(a.pearsonCorrelation(a, 5), 1.0f, 1e-6f);
  EXPECT_NEAR(a.pearsonCorrelation(a.negated(), 5), -1.0f, 1e-6f);
  // n beyond the lists is cut to them.
  EXPECT_NEAR(a.pearsonCorrelation(a, 50), 1.0f, 1e-6f);
  L correlations, offsets;
  const L b = L::of({0, 1, 0, 0, 0});
  // The peak lies at index 2 in this list and at 1 in b, so an offset of +1 lines them up. That is
  // the third of the offsets -1, 0 and 1.
  L::of({0, 0, 1, 0, 0}).crossCorrelation(b, -1, 1, true, &correlations, &offsets);
  EXPECT_EQ(values(offsets), (std::vector<float>{-1, 0, 1}));
  ASSERT_EQ(correlations.count(), 3);
  EXPECT_EQ(correlations.indexOfMaximum(), 2);
  EXPECT_NEAR(correlations.get(2), 1.0f, 1e-6f);
}

// The interpolation parameters are float quotients: t = j / (k + 1).
TEST(FloatVectorListTest, LinearAndSplineUpsampling) {
  EXPECT_EQ(values(L::of({0, 2}).linearUpsample(1)), (std::vector<float>{0, 1, 2}));
  // Two values are inserted between neighbours, at t = 1/3 and 2/3. An integer quotient would make
  // both 0 and repeat the first sample.
  expectNear(L::of({0, 3}).linearUpsample(2), {0, 1, 2, 3}, 1e-6f);
  EXPECT_EQ(values(L::of({7}).linearUpsample(3)), std::vector<float>{7});
  expectNear(L::of({0, 1, 2}).cubicSplineUpsample(1), {0, 0.5f, 1, 1.5f, 2}, 1e-6f);
  // A spline through samples of a parabola stays close to it between the samples.
  const L s = L::of({0, 1, 4, 9, 16}).cubicSplineUpsample(3);
  // Four gaps of 4 steps plus the last sample make 17. Index 10 lies at 10 / 4 = 2.5, where the
  // parabola is 6.25.
  ASSERT_EQ(s.count(), 17);
  EXPECT_NEAR(s.get(10), 6.25f, 0.1f);
  EXPECT_EQ(values(L::of({5}).cubicSplineUpsample(2)), std::vector<float>{5});
}

TEST(FloatVectorListTest, DifferenceOfGaussians) {
  const L signal = L::of({0, 0, 0, 10, 0, 0, 0, 0});
  const std::vector<L> bands = signal.differenceOfGaussians(2);
  ASSERT_EQ(bands.size(), 2u);
  const L smoothed = signal.convolve(L::gaussianKernel(3, 1.0f));
  // Each band is the signal before a smoothing step minus the signal after it. The second step,
  // with size 5 and sigma 5/3, smooths the already smoothed signal, not the input.
  expectNear(bands[0], values(signal - smoothed), 0.0f);
  expectNear(bands[1], values(smoothed - smoothed.convolve(L::gaussianKernel(5, 5.0f / 3.0f))), 0.0f);
  EXPECT_TRUE(signal.differenceOfGaussians(0).empty());
}

TEST(FloatVectorListTest, TextAndParse) {
  EXPECT_EQ(L::of({1.5f, -2}).toString(", ", 2), "1.50, -2.00");
  EXPECT_EQ(L().toString(", ", 2), "");
  // A negative number of decimals is treated as 0, which rounds 1.5 to 2.
  EXPECT_EQ(L::of({1.5f}).toString(",", -1), "2");
  EXPECT_EQ(values(L::parse("1.5;-2;3", ";")), (std::vector<float>{1.5f, -2, 3}));
  EXPECT_EQ(L::parse("", ";").count(), 0);
  EXPECT_EQ(values(L::createFilled(2, 3)), (std::vector<float>{3, 3}));
  EXPECT_EQ(values(L::zeros(2)), (std::vector<float>{0, 0}));
  const FloatComplexVectorList c = L::of({1, 2}).toComplex();
  ASSERT_EQ(c.count(), 2);
  EXPECT_EQ(c.get(1).real, 2.0f);
  EXPECT_EQ(c.get(1).imaginary, 0.0f);
}

}  // namespace
}  // namespace stelmar
