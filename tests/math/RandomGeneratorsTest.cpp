/*
 * Pins the exact sequences of the seeded generators and the rules of their ranges. Integer values
 * are built from 15-bit raw draws, one or three per value depending on the range. Float values
 * scale a 32-bit xorshift state, and Gaussian values turn two uniform floats into a pair by
 * Box-Muller and keep the second for the next call. The expected numbers depend on how many draws
 * came before them, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "base/Exception.h"
#include "math/RandomGenerators.h"

namespace stelmar {
namespace {

TEST(IntUniformRandomGenerator, SequencesFromSeedOne) {
  auto small = IntUniformRandomGenerator::createWithRange(0, 99, 1);
  EXPECT_TRUE(small->singleDraw());
  EXPECT_EQ(small->next(), 41);
  EXPECT_EQ(small->next(), 67);  // draw 18467
  EXPECT_EQ(small->next(), 34);  // draw 6334

  auto raw = IntUniformRandomGenerator::create(1);
  EXPECT_EQ(raw->nextRaw(), 41);
  EXPECT_EQ(raw->nextRaw(), 18467);
  EXPECT_EQ(raw->nextRaw(), 6334);

  auto full = IntUniformRandomGenerator::create(1);
  EXPECT_EQ(full->rangeCount(), int64_t{2147483648});
  EXPECT_FALSE(full->singleDraw());
  // The three draws fill 31 bits: 15 from the first, 15 from the second and the lowest bit of the
  // third. 41 * 65536 + 18467 * 2 + 0 = 2723910.
  EXPECT_EQ(full->next(), 2723910);  // (41 << 16) | (18467 << 1) | (6334 & 1)
}

TEST(IntUniformRandomGenerator, SingleDrawBelow32767Values) {
  struct Case {
    int32_t minimum, maximum;
    bool singleDraw;
  };
  // The limit is on the number of values, not on the maximum: 0 to 32765 is 32766 values and takes
  // one draw, 0 to 32766 is 32767 values and takes three.
  const Case cases[] = {{0, 32765, true}, {0, 32766, false}, {-10, 10, true}, {100, 100, true}};
  for (const Case& c : cases) {
    auto g = IntUniformRandomGenerator::createWithRange(c.minimum, c.maximum, 1);
    EXPECT_EQ(g->singleDraw(), c.singleDraw) << c.maximum;
  }
  // 32767 values combine three draws: the first value is the combined draw modulo 32767.
  auto combined = IntUniformRandomGenerator::createWithRange(0, 32766, 1);
  EXPECT_EQ(combined->next(), 2723910 % 32767);
}

TEST(IntUniformRandomGenerator, RangesAreHonoured) {
  auto g = IntUniformRandomGenerator::createWithRange(-5, 5, 12345);
  std::set<int32_t> seen;
  for (int n = 0; n < 1000; ++n) {
    const int32_t v = g->next();
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 11u);
  // The whole 32-bit range has 2^32 values, which needs more than 32 bits to count.
  g->setRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(g->rangeCount(), int64_t{1} << 32);
  for (int n = 0; n < 100; ++n) (void)g->next();
  g->setRange(7, 7);
  EXPECT_EQ(g->next(), 7);
}

TEST(IntUniformRandomGenerator, RejectsAnInvertedRange) {
  auto g = IntUniformRandomGenerator::create(1);
  EXPECT_THROW(g->setRange(10, 9), Exception);
  EXPECT_THROW(IntUniformRandomGenerator::createWithRange(0, -1, 1), Exception);
  // The rejected range left the generator usable.
  EXPECT_EQ(g->next(), 2723910);
}

TEST(FloatUniformRandomGenerator, XorshiftFromSeedOne) {
  auto g = FloatUniformRandomGenerator::create(1);
  const uint32_t states[] = {2145u, 4199945u, 417848063u};
  const float values[] = {4.994e-7f, 9.779e-4f, 0.0973f};
  for (int n = 0; n < 3; ++n) {
    const float v = g->next();
    EXPECT_EQ(g->state(), states[n]);
    // Converting the state to float may round it, but multiplying by 2^-32 only shifts the
    // exponent, so the values can be compared exactly.
    EXPECT_EQ(v, static_cast<float>(states[n]) * (1.0f / 4294967296.0f));
    EXPECT_NEAR(v, values[n], values[n] * 1e-3f);
  }
  auto ranged = FloatUniformRandomGenerator::createWithRange(10.0f, 20.0f, 1);
  EXPECT_EQ(ranged->next(), 10.0f + (10.0f / 4294967296.0f) * 2145.0f);
  // Xorshift maps a zero state to zero, so seed 0 gives the minimum on both calls.
  auto zero = FloatUniformRandomGenerator::createWithRange(-3.0f, 3.0f, 0);
  EXPECT_EQ(zero->next(), -3.0f);
  EXPECT_EQ(zero->next(), -3.0f);
  ranged->setRange(0.0f, 1.0f);  // the state is kept
  EXPECT_EQ(ranged->next(), 4199945.0f / 4294967296.0f);
}

TEST(FloatGaussianRandomGenerator, SecondValueComesFromTheCache) {
  auto g = FloatGaussianRandomGenerator::create(1);
  const float first = g->next();
  const uint32_t stateAfterPair = g->uniform().state();
  const float second = g->next();
  EXPECT_EQ(g->uniform().state(), stateAfterPair);
  // Box-Muller over the first two uniform values of seed 1.
  const float u1 = FLT_MIN + (1.0f / 4294967296.0f) * (1.0f - FLT_MIN) * 2145.0f;
  // Mapping onto a range that starts at FLT_MIN keeps the logarithm finite even for a zero state.
  const float u2 = FLT_MIN + (1.0f / 4294967296.0f) * (1.0f - FLT_MIN) * 4199945.0f;
  const float r = std::sqrt(std::log(u1) * -2.0f);
  const float a = (3.1415927f + 3.1415927f) * u2;
  EXPECT_EQ(first, r * std::cos(a));
  EXPECT_EQ(second, r * std::sin(a));
  // This third call draws a new pair and leaves its second value cached. Had setParameters kept
  // that value, the next call would return it without moving the uniform state.
  g->next();
  g->setParameters(5.0f, 2.0f);  // drops the cached value of this pair
  const uint32_t before = g->uniform().state();
  g->next();
  EXPECT_NE(g->uniform().state(), before);
}

TEST(IntGaussianRandomGenerator, TruncatesTowardZero) {
  struct Case {
    float mean;
    int32_t expected;
  };
  // Rounding down would give -1 and -2 for the two negative means. Infinity has to be limited to
  // INT32_MAX, since a plain cast of an out-of-range float is undefined in C++.
  const Case cases[] = {{-0.7f, 0}, {-1.2f, -1}, {2.9f, 2}, {std::numeric_limits<float>::infinity(), INT32_MAX}};
  for (const Case& c : cases) {
    // With no deviation every value is the mean itself.
    auto g = IntGaussianRandomGenerator::create(c.mean, 0.0f, 1);
    EXPECT_EQ(g->next(), c.expected) << c.mean;
    EXPECT_EQ(g->next(), c.expected) << c.mean;
  }
}

TEST(RandomGenerators, NextArrayAndClockSeed) {
  auto g = IntUniformRandomGenerator::createWithRange(0, 99, 1);
  const std::vector<int32_t> values = g->nextArray(3);
  EXPECT_EQ(values, (std::vector<int32_t>{41, 67, 34}));
  EXPECT_TRUE(g->nextArray(0).empty());
  EXPECT_TRUE(g->nextArray(-4).empty());
  auto f = FloatUniformRandomGenerator::create(1);
  EXPECT_EQ(f->nextArray(2).size(), 2u);
  EXPECT_LT(clockSeed(), 60000000u);
}

}  // namespace
}  // namespace stelmar
