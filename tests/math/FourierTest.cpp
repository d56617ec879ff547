/*
 * Checks complex arithmetic and the Fourier transforms of a complex list against hand-computed
 * spectra, against each other and against a recursion written out here. The fast transform halves
 * its input at each level, so it is compared with the direct one only at powers of two; odd sizes
 * have expected results of their own. Most comparisons allow a small tolerance, while the table
 * and thread tests compare raw bits. The thread test computes its expected spectra before it
 * starts any thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <thread>
#include <vector>

#include "base/Exception.h"
#include "math/Complex.h"
#include "math/Fourier.h"

namespace stelmar {
namespace {

using C = FloatComplex;
using CL = FloatComplexVectorList;

CL fromReals(std::initializer_list<float> reals) {
  CL list;
  for (float r : reals) list.add(C::create(r, 0.0f));
  return list;
}

// ASSERT_EQ returns from this helper on a count mismatch, so the loop never indexes past expected.
// The calling test itself carries on after that.
void expectNear(const CL& list, const std::vector<C>& expected, float tolerance) {
  ASSERT_EQ(list.count(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < list.count(); ++i) {
    EXPECT_NEAR(list.get(i).real, expected[i].real, tolerance) << "index " << i;
    EXPECT_NEAR(list.get(i).imaginary, expected[i].imaginary, tolerance) << "index " << i;
  }
}

TEST(FloatComplexTest, ValueOperations) {
  const C root = C::rootOfUnity(4, 1);
  EXPECT_NEAR(root.real, -4.371139e-8f, 1e-12f);
  EXPECT_EQ(root.imaginary, 1.0f);
  const C a = C::create(1, 2), b = C::create(3, -1);
  EXPECT_TRUE(a * b == C::create(5, 5));
  EXPECT_TRUE(a + b == C::create(4, 1));
  EXPECT_TRUE((a * b) / b == a);
  EXPECT_TRUE(2.0f / C::create(0, 2) == C::create(0, -1));
  EXPECT_TRUE(-a == C::create(-1, -2));
  EXPECT_EQ(C::abs(C::create(3, 4)), 5.0f);
  const C roundTrip = C::exponential(C::logarithm(a));
  EXPECT_NEAR(roundTrip.real, 1.0f, 1e-6f);
  EXPECT_NEAR(roundTrip.imaginary, 2.0f, 1e-6f);
  EXPECT_TRUE(C::create(1, 0) != C::create(1, 1e-6f));
}

TEST(FloatComplexTest, TextAndParse) {
  EXPECT_EQ(C::toString(C::create(1, -2), 2), "1.00 -2.00i");
  EXPECT_EQ(C::toString(C::create(1, 2), 2), "1.00 +2.00i");
  EXPECT_EQ(C::toString(C::create(1, 0), 2), "1.00 0.00i");
  // The parts chosen here are exact at two decimals, so printing and parsing again can be compared
  // with ==.
  for (const C z : {C::create(1, 2), C::create(1.5f, -2.25f), C::create(-3, 0)}) {
    EXPECT_TRUE(C::parse(C::toString(z, 2)) == z) << C::toString(z, 2);
  }
  EXPECT_TRUE(C::parse("4") == C::create(4, 0));
  EXPECT_EQ(CL::of({C::create(1, 1), C::create(0, -1)}).toString("; ", 1), "1.0 +1.0i; 0.0 -1.0i");
  EXPECT_EQ(CL().toString("; ", 1), "");
}

TEST(FourierTest, FastTransformOfImpulses) {
  expectNear(fromReals({1, 0, 0, 0}).fourierTransform(), {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, 1e-6f);
  expectNear(fromReals({1, 1, 1, 1}).fourierTransform(), {{4, 0}, {0, 0}, {0, 0}, {0, 0}}, 1e-6f);
  // The forward transform has a negative exponent: an impulse at index 1 gives e^(-2 pi i k / 4),
  // which runs 1, -i, -1, i for k = 0 to 3.
  expectNear(fromReals({0, 1, 0, 0}).fourierTransform(), {{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, 1e-6f);
}

TEST(FourierTest, FastAndDirectAgreeForPowersOfTwoAndInvert) {
  for (int32_t n : {1, 2, 4, 8, 64}) {
    CL list;
    for (int32_t i = 0; i < n; ++i) list.add(C::create(std::sin(0.7f * i) + 0.1f * i, std::cos(1.3f * i)));
    const CL fast = list.fourierTransform();
    const CL direct = list.discreteFourierTransform();
    ASSERT_EQ(fast.count(), n);
    // Float rounding grows with n; values are of order n.
    const float tolerance = 2e-5f * n;
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(fast.get(k).real, direct.get(k).real, tolerance) << n << ":" << k;
      EXPECT_NEAR(fast.get(k).imaginary, direct.get(k).imaginary, tolerance) << n << ":" << k;
    }
    // The inverse has to include the division by n, since the result is compared with the input
    // directly and nothing is scaled here.
    const CL back = fast.inverseFourierTransform();
    const CL backDirect = direct.inverseDiscreteFourierTransform();
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(back.get(k).real, list.get(k).real, 1e-5f);
      EXPECT_NEAR(backDirect.get(k).imaginary, list.get(k).imaginary, 1e-5f);
    }
  }
}

TEST(FourierTest, DirectTransformOfThreeValues) {
  const float s = std::sqrt(3.0f) / 2;
  expectNear(fromReals({1, 0, 0}).discreteFourierTransform(), {{1, 0}, {1, 0}, {1, 0}}, 1e-6f);
  expectNear(fromReals({0, 1, 0}).discreteFourierTransform(), {{1, 0}, {-0.5f, -s}, {-0.5f, s}}, 1e-6f);
  expectNear(fromReals({1, 2, 3}).discreteFourierTransform(), {{6, 0}, {-1.5f, s}, {-1.5f, -s}}, 1e-5f);
}

// An odd level uses its first 2h inputs and never writes its last output: in place,
// that position keeps the input value. For n = 3 the top level combines [x0] and [x1]
// with the twiddle of n = 3 at k = 0 (which is 1).
TEST(FourierTest, OddSizeInPlaceKeepsUnwrittenPosition) {
  CL list = fromReals({1, 2, 3});
  list.fourierTransformInPlace();
  expectNear(list, {{3, 0}, {-1, 0}, {3, 0}}, 1e-6f);
  // A new list starts at zero, so the same unwritten position reads 0 here and 3 in place.
  const CL fresh = fromReals({1, 2, 3}).fourierTransform();
  expectNear(fresh, {{3, 0}, {-1, 0}, {0, 0}}, 1e-6f);
}

// The exponent j * k is taken modulo n: at n = 50000 the 32-bit product overflows and
// the float angle of an unreduced product has lost its phase.
TEST(FourierTest, DirectTransformReducesExponentModuloN) {
  // For k = 46341 the product 49999 * 46341 is 2317003659, above the signed 32-bit limit of
  // 2147483647. For k = n - 1 the product is 49999 squared, which is 1 modulo 50000.
  const int32_t n = 50000;
  std::vector<C> input(n);
  input[n - 1] = C::create(1, 0);
  // The impulse at j = n - 1 gives e^(-2 pi i (n - 1) k / n) = e^(2 pi i k / n).
  for (int32_t k : {1, 46341, n - 1}) {
    const C coefficient = discreteFourierCoefficient(input.data(), n, k);
    const double angle = 2 * M_PI * k / n;
    EXPECT_NEAR(coefficient.real, std::cos(angle), 1e-3) << k;
    EXPECT_NEAR(coefficient.imaginary, std::sin(angle), 1e-3) << k;
  }
}

TEST(FourierTest, EmptyListsAndScratch) {
  EXPECT_EQ(CL().fourierTransform().count(), 0);
  EXPECT_EQ(CL().discreteFourierTransform().count(), 0);
  EXPECT_EQ(CL().inverseFourierTransform().count(), 0);
  CL empty;
  empty.fourierTransformInPlace();
  EXPECT_EQ(empty.count(), 0);
  // Scratch takes n values for each recursion level, counting the level of size 1: 167, 83, 41,
  // 20, 10, 5, 2, 1 makes 8 levels, and 256 makes 9.
  EXPECT_EQ(CL::scratchSize(0), 0);
  EXPECT_EQ(CL::scratchSize(167), 8 * 167);
  EXPECT_EQ(CL::scratchSize(256), 9 * 256);
  CL scratch = CL::createScratch(8);
  EXPECT_EQ(scratch.count(), 32);
  CL list = fromReals({1, 0, 0, 0, 0, 0, 0, 0});
  list.fourierTransformInPlace(&scratch);
  EXPECT_NEAR(list.get(5).real, 1.0f, 1e-6f);
  // A list of 8 needs 4 * 8 = 32 scratch values, so a scratch list of 3 is refused with an
  // exception.
  CL small = CL::zeros(3);
  EXPECT_THROW(list.fourierTransformInPlace(&small), Exception);
  CL output = CL::zeros(2);
  EXPECT_THROW(list.fourierTransformInto(output), Exception);
}

// The recursion with its twiddle computed in each butterfly, as the transform is
// defined; the library reads the same values from a per-size table.
void referenceTransform(const C* input, int32_t n, C* scratch, C* output) {
  if (n == 1) {
    output[0] = input[0];
    return;
  }
  const int32_t h = n / 2;
  for (int32_t j = 0; j < h; ++j) {
    scratch[j] = input[2 * j];
    scratch[h + j] = input[2 * j + 1];
  }
  // The inputs of both halves sit in the first 2h scratch values, so the children work from
  // scratch + n onward and cannot overwrite the odd half before it is read. They can share that
  // area because the first is finished when the second starts.
  referenceTransform(scratch, h, scratch + n, output);
  referenceTransform(scratch + h, h, scratch + n, output + h);
  for (int32_t k = 0; k < h; ++k) {
    // Both t and e are taken before either output is stored, because the butterfly overwrites the
    // two positions it reads.
    const C t = C::rootOfUnity(n, -k) * output[h + k];
    const C e = output[k];
    output[h + k] = {e.real - t.real, e.imaginary - t.imaginary};
    output[k] = {e.real + t.real, e.imaginary + t.imaginary};
  }
}

// Comparing bytes tells 0 from -0, which == would treat as equal, and accepts two identical NaNs.
bool sameBits(const C& a, const C& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The spectra must not move by a bit: later stages compare them against thresholds.
TEST(FourierTest, TableTwiddlesGiveTheBitsOfPerButterflyRoots) {
  for (int32_t n : {2, 3, 5, 8, 20, 167, 256, 1000, 4096}) {
    CL list;
    for (int32_t i = 0; i < n; ++i) list.add(C::create(std::sin(0.37f * i) + 0.2f * std::cos(1.9f * i), 0.01f * i));
    std::vector<C> scratch(static_cast<size_t>(CL::scratchSize(n)));
    // The starting zeros matter for odd sizes below the top level. With n = 167 each half has 83
    // values and leaves its last one unwritten, yet the top butterflies read those positions, 82
    // and 165.
    std::vector<C> expected(static_cast<size_t>(n));
    referenceTransform(list.pointer(), n, scratch.data(), expected.data());
    if (n % 2 == 1) expected[static_cast<size_t>(n - 1)] = C::zero();  // the unwritten position of a new list
    for (int round = 0; round < 2; ++round) {  // the second round reads the kept table
      const CL fast = list.fourierTransform();
      for (int32_t k = 0; k < n; ++k) {
        ASSERT_TRUE(sameBits(fast.get(k), expected[static_cast<size_t>(k)])) << "n " << n << " k " << k;
      }
    }
  }
}

TEST(FourierStressTest, ThreadsSharingTheTwiddleTables) {
  const std::vector<int32_t> sizes = {167, 256, 4096, 3, 64, 1024, 100, 512, 2048, 7};
  std::vector<CL> expected;
  for (int32_t n : sizes) {
    CL list;
    for (int32_t i = 0; i < n; ++i) list.add(C::create(std::cos(0.1f * i), 0.0f));
    expected.push_back(list.fourierTransform());
  }
  std::vector<std::thread> threads;
  // Each thread adds only to its own slot, and the slots are read after the joins, so the counters
  // need no lock.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        // Threads in the same round take different sizes: in round 0 thread 0 takes 167 and thread
        // 7 takes 512.
        const size_t which = static_cast<size_t>(t + round) % sizes.size();
        const int32_t n = sizes[which];
        CL list;
        for (int32_t i = 0; i < n; ++i) list.add(C::create(std::cos(0.1f * i), 0.0f));
        const CL fast = list.fourierTransform();
        for (int32_t k = 0; k < n; ++k) mismatches[static_cast<size_t>(t)] += sameBits(fast.get(k), expected[which].get(k)) ? 0 : 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(FloatComplexVectorListTest, ListOperations) {
  CL list = CL::of({C::create(3, 4), C::create(1, -2)});
  EXPECT_TRUE(list.sum() == C::create(4, 2));
  EXPECT_TRUE(list.mean() == C::create(2, 1));
  EXPECT_EQ(list.absolutes().get(0), 5.0f);
  EXPECT_EQ(list.reals().get(1), 1.0f);
  EXPECT_EQ(list.imaginaries().get(1), -2.0f);
  EXPECT_TRUE(list.plus(C::create(1, 1)).get(1) == C::create(2, -1));
  EXPECT_TRUE(list.minus(C::create(1, 1)).get(0) == C::create(2, 3));
  // A shorter list is added to the leading elements only, so the second value stays as it was. The
  // first starts from 3 + 4i, because plus and minus left the list unchanged.
  list.addInPlace(CL::of({C::create(1, 1)}));
  EXPECT_TRUE(list.get(0) == C::create(4, 5));
  EXPECT_TRUE(list.get(1) == C::create(1, -2));
  EXPECT_EQ(CL::createFilled(3, C::create(1, 1)).count(), 3);
}

}  // namespace
}  // namespace stelmar
