/*
 * Checks the float matrix on small systems whose answers can be worked out by hand. Decomposition
 * feeds the solver, determinants and cofactors are checked ahead of the inverse, and several
 * results are verified by multiplying back rather than against stored numbers. Elements are
 * addressed as column, then row. Copies of a matrix share one block, so the ownership tests follow
 * which holder may keep, pass on or release it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/Exception.h"
#include "math/FloatMatrix.h"
#include "Raises.h"

namespace stelmar {
namespace {

using M = FloatMatrix;

// Rows given top to bottom, as they read on paper.
M fromRows(std::initializer_list<std::initializer_list<float>> rows) {
  // Rows and columns come from the list itself: the first row sets the width, so there must be at
  // least one row and none longer than the first. Shorter rows would leave their last elements
  // unset here.
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows.begin()->size());
  M m = M::create(width, height);
  int32_t y = 0;
  for (const auto& row : rows) {
    int32_t x = 0;
    for (float v : row) M::set(m, x++, y, v);
    ++y;
  }
  return m;
}

TEST(FloatMatrixTest, LupSwapsRowsOfAntiDiagonal) {
  M l, u, p;
  // Swapping the rows turns the input into the identity, so P holds the swap and nothing is left
  // to eliminate in L and U.
  M::lupDecomposition(fromRows({{0, 1}, {1, 0}}), &l, &u, &p);
  EXPECT_TRUE(p == fromRows({{0, 1}, {1, 0}}));
  EXPECT_TRUE(u == M::identity(2));
  EXPECT_TRUE(l == M::identity(2));
}

TEST(FloatMatrixTest, LupPivotIsLastRowExceedingDiagonalAndKeepsPaEqualLu) {
  // Column 0 holds 0.5, 3, 2: row 2 is the last one above 0.5 in magnitude, so it is
  // the pivot although row 1 is larger.
  const M a = fromRows({{0.5f, 1, 0}, {3, 0, 1}, {2, 1, 1}});
  M l, u, p;
  M::lupDecomposition(a, &l, &u, &p);
  // Column 2 of row 0 is set, so row 0 of P * A is row 2 of A, the pivot row {2, 1, 1}.
  EXPECT_EQ(M::get(p, 2, 0), 1.0f);
  EXPECT_EQ(M::get(p, 0, 2), 1.0f);
  const M pa = p * a;
  const M lu = l * u;
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      EXPECT_NEAR(M::get(pa, x, y), M::get(lu, x, y), 1e-6f) << x << "," << y;
      // The zeros outside each triangle and the ones on L's diagonal are compared exactly, as they
      // are set rather than rounded; only the product needs a tolerance.
      if (x < y) {
        EXPECT_EQ(M::get(u, x, y), 0.0f);
      }
      if (x > y) {
        EXPECT_EQ(M::get(l, x, y), 0.0f);
      }
    }
    EXPECT_EQ(M::get(l, y, y), 1.0f);
  }
}

TEST(FloatMatrixTest, LupOfNonSquareRaises) {
  EXPECT_EQ(raisedMessage([] { M::lupDecomposition(M::create(2, 3), nullptr, nullptr, nullptr); }),
            "Invalid dimensions in FloatMatrix lupDecomposition");
}

TEST(FloatMatrixTest, SolvesSquareSystem) {
  // The solution is (2, 3, -1); the first row gives 2 * 2 + 3 + 1 = 8.
  const M a = fromRows({{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}});
  const M b = fromRows({{8}, {-11}, {-3}});
  const M x = M::solve(a, b);
  ASSERT_EQ(M::width(x), 1);
  ASSERT_EQ(M::height(x), 3);
  EXPECT_NEAR(M::get(x, 0, 0), 2.0f, 1e-5f);
  EXPECT_NEAR(M::get(x, 0, 1), 3.0f, 1e-5f);
  EXPECT_NEAR(M::get(x, 0, 2), -1.0f, 1e-5f);
}

TEST(FloatMatrixTest, SolvesOverdeterminedSystemInLeastSquares) {
  // Normal equations [[2, 1], [1, 2]] x = [4, 4].
  const M x = M::solve(fromRows({{1, 0}, {0, 1}, {1, 1}}), fromRows({{1}, {1}, {3}}));
  // The result has one row per unknown, 2, not one per equation, 3. By symmetry both unknowns are
  // equal, so 3x = 4 and each is 4/3.
  ASSERT_EQ(M::width(x), 1);
  ASSERT_EQ(M::height(x), 2);
  EXPECT_NEAR(M::get(x, 0, 0), 4.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(M::get(x, 0, 1), 4.0f / 3.0f, 1e-6f);
}

// A degenerate sample must reach the caller as an ordinary exception so that the
// motion estimator can fall back to the identity.
TEST(FloatMatrixTest, SingularSystemRaisesCatchableException) {
  // Row two is twice row one, so elimination leaves a 0 in the last diagonal place. The
  // decomposition accepts that, and the error is raised when backward substitution divides by it.
  const M singular = fromRows({{1, 2}, {2, 4}});
  EXPECT_EQ(raisedMessage([&] { M::solve(singular, fromRows({{1}, {2}})); }),
            "Division by zero in FloatMatrix backwardSubstitution");
  EXPECT_THROW(M::solve(M::create(4, 70), M::create(1, 70)), Exception);
  // The decomposition itself skips a zero column without raising.
  EXPECT_NO_THROW(M::lupDecomposition(fromRows({{0, 1}, {0, 1}}), nullptr, nullptr, nullptr));
}

TEST(FloatMatrixTest, ForwardSubstitutionRaisesOnZeroDiagonal) {
  // The right-hand side comes first and the triangular matrix second. Its first diagonal element
  // is 1, so the failure happens at row 1, where the diagonal is 0.
  EXPECT_EQ(raisedMessage([] { M::forwardSubstitution(fromRows({{1}, {1}}), fromRows({{1, 0}, {1, 0}})); }),
            "Division by zero in FloatMatrix forwardSubstitution");
}

TEST(FloatMatrixTest, Determinants) {
  EXPECT_EQ(M::determinant(fromRows({{5}})), 5.0f);
  // A 0 x 0 matrix has determinant 0 here, not the 1 of the usual convention for an empty product.
  EXPECT_EQ(M::determinant(M::create(0, 0)), 0.0f);
  EXPECT_EQ(M::determinant(fromRows({{1, 2}, {3, 4}})), -2.0f);
  // Along the top row: 2 * (3 * 2 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 8 - 2 = 6.
  EXPECT_EQ(M::determinant(fromRows({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}})), 6.0f);
  EXPECT_EQ(M::determinant(fromRows({{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 1, 1, 1}})), 0.0f);
  // Expansion down the first column with alternating signs, also across skipped rows.
  EXPECT_NEAR(M::determinant(fromRows({{1, 0, 2, 0}, {0, 3, 0, 1}, {4, 0, 5, 0}, {0, 1, 0, 2}})),
              (1 * 5 - 2 * 4) * (3 * 2 - 1 * 1), 1e-5f);
  EXPECT_EQ(raisedMessage([] { M::trace(M::create(2, 3)); }), "Invalid dimensions in FloatMatrix trace");
}

TEST(FloatMatrixTest, CofactorsAndInverse) {
  // Removing the only row and column leaves a 0 x 0 minor, whose determinant is 0 in this class.
  // The cofactor must be 1 all the same, or a 1 x 1 matrix could not be inverted.
  EXPECT_TRUE(M::cofactors(fromRows({{7}})) == fromRows({{1}}));
  EXPECT_TRUE(M::inverse(fromRows({{2, 0}, {0, 4}})) == fromRows({{0.5f, 0}, {0, 0.25f}}));
  const M a = fromRows({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}});
  const M a4 = fromRows({{1, 0, 2, 0}, {0, 3, 0, 1}, {4, 0, 5, 0}, {0, 1, 0, 2}});
  // The second matrix is 4 x 4 with zeros in its first column, so the inverse is also checked
  // where the expansion skips rows.
  for (const M& m : {a, a4}) {
    const M product = m * M::inverse(m);
    for (int32_t y = 0; y < M::height(m); ++y) {
      for (int32_t x = 0; x < M::width(m); ++x) EXPECT_NEAR(M::get(product, x, y), x == y ? 1.0f : 0.0f, 1e-5f);
    }
  }
}

TEST(FloatMatrixTest, TextForm) {
  // Every row ends with "; ", the last one included.
  EXPECT_EQ(M::toString(M::identity(2), 1), "1.0, 0.0; 0.0, 1.0; ");
  EXPECT_EQ(M::toString(fromRows({{1.25f, -2}}), 2), "1.25, -2.00; ");
  EXPECT_EQ(M::toString(M::create(0, 3), 2), "");
  // A negative number of decimals acts like 0, so 1.5 is printed as 2.
  EXPECT_EQ(M::toString(fromRows({{1.5f}}), -3), "2; ");
}

TEST(FloatMatrixTest, SwapRowsExchangesWholeRowsOfWideMatrix) {
  // More columns than rows: a swap that counted rows instead of columns would stop after two
  // elements.
  M m = fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}});
  M::swapRows(m, 0, 1);
  EXPECT_TRUE(m == fromRows({{5, 6, 7, 8}, {1, 2, 3, 4}}));
}

TEST(FloatMatrixTest, TridiagonalSolveMatchesGeneralSolve) {
  const M a = fromRows({{2, 1, 0, 0}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0, 0, 1, 2}});
  const M b = fromRows({{3}, {6}, {-3}, {9}});
  // The solver must work on copies of its coefficients, since matrices share blocks and changes
  // would reach the caller's a and b. The last check of this test looks at one element of each.
  const M x = M::solveTridiagonal(a, b);
  const M expected = M::solve(a, b);
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(M::get(x, 0, i), M::get(expected, 0, i), 1e-5f);
  EXPECT_TRUE(M::get(b, 0, 1) == 6.0f && M::get(a, 1, 0) == 1.0f) << "arguments stay unchanged";
}

// A 1 x 1 system has no upper diagonal to normalise, and an empty one has no diagonal.
TEST(FloatMatrixTest, TridiagonalSolveOfOrderOneAndZero) {
  // 4x = 2 gives 0.5, without touching a neighbour to the right of the diagonal.
  const M x = M::solveTridiagonal(fromRows({{4}}), fromRows({{2}}));
  ASSERT_EQ(M::height(x), 1);
  EXPECT_EQ(M::get(x, 0, 0), 0.5f);
  EXPECT_TRUE(M::isEmpty(M::solveTridiagonal(M::create(0, 0), M::create(1, 0))));
}

TEST(FloatMatrixTest, OwnershipTags) {
  M kept = M::give(M::create(2, 2));
  EXPECT_EQ(kept.owner(), Owner::Sender);
  M::set(kept, 1, 1, 3.0f);
  // Reading a matrix tagged Sender does not use it up, so repeated reads return the same value.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(M::get(kept, 1, 1), 3.0f);
  EXPECT_EQ(M::take(kept).owner(), Owner::Receiver);
  // After free, the matrix has neither block nor owner tag.
  M::free(kept);
  EXPECT_EQ(kept.owner(), Owner::Unknown);
  EXPECT_EQ(kept.data(), nullptr);
  // give on a block-less matrix keeps its tag.
  M none;
  EXPECT_EQ(M::give(none).owner(), Owner::Unknown);
}

TEST(FloatMatrixTest, WrapKeepsForeignBlocksAndAdoptsOwnedOnes) {
  static float stack[6] = {1, 2, 3, 4, 5, 6};
  {
    M view = M::fromBuffer(OwnedMemory::create(stack, sizeof(stack), Owner::Static), 3, 2);
    EXPECT_EQ(view.owner(), Owner::Static);
    EXPECT_EQ(M::get(view, 0, 1), 4.0f);
    // Column 2 of row 1 in a matrix 3 wide is element 1 * 3 + 2 = 5 of the array. The write goes
    // straight into it, and freeing the view leaves the static array in place.
    M::set(view, 2, 1, 9.0f);
    M::free(view);
  }
  EXPECT_EQ(stack[5], 9.0f);
  // An adopted block is released once by the last holder (the leak checker watches).
  M owned = M::wrap(OwnedMemory::allocate(4 * sizeof(float), Owner::Receiver), 2, 2);
  // The size is in bytes: 4 floats of 4 bytes.
  EXPECT_EQ(owned.elements().size(), 16u);
  EXPECT_EQ(owned.elements().owner(), Owner::Receiver);
  M alias = owned;
  // Frees only this holder's share; the alias keeps the block alive and still reads its zeroed
  // contents.
  M::free(owned);
  EXPECT_EQ(M::get(alias, 1, 1), 0.0f);
  // A 3 x 2 matrix needs 6 floats and the block has 2, so wrap raises instead of reading past its
  // end.
  EXPECT_EQ(raisedMessage([] { M::wrap(OwnedMemory::create(stack, 2 * sizeof(float), Owner::Static), 3, 2); }),
            "Invalid dimensions in FloatMatrix wrap");
}

TEST(FloatMatrixTest, TransposeOfTemporaryVectorPassesItsBlock) {
  M v = M::create(1, 3);
  M::set(v, 0, 2, 7.0f);
  const float* block = v.data();
  // A vector's elements lie in the same order in both shapes, so a temporary can give up its block
  // and just exchange width and height.
  const M row = M::transpose(std::move(v));
  EXPECT_EQ(row.data(), block);
  EXPECT_EQ(M::width(row), 3);
  EXPECT_EQ(M::height(row), 1);
  const M kept = M::give(M::create(1, 3));
  // A block tagged Sender stays with its holder, so even a temporary copy of the matrix must be
  // transposed into a new block.
  EXPECT_NE(M::transpose(M(kept)).data(), kept.data());
  EXPECT_TRUE(M::transpose(fromRows({{1, 2}, {3, 4}})) == fromRows({{1, 3}, {2, 4}}));
}

TEST(FloatMatrixTest, ArithmeticAndComparison) {
  const M a = fromRows({{1, 2}, {3, 4}});
  EXPECT_TRUE(a * 2.0f == fromRows({{2, 4}, {6, 8}}));
  EXPECT_TRUE(0.5f * a == a / 2.0f);
  EXPECT_TRUE(a + a - a == a);
  EXPECT_TRUE(fromRows({{1, 2, 3}}) * fromRows({{1}, {1}, {1}}) == fromRows({{6}}));
  EXPECT_TRUE(M::create(0, 0) == a);
  EXPECT_FALSE(a == fromRows({{1, 2}}));
  EXPECT_FALSE(a == fromRows({{1, 2}, {3, 4.001f}}));
  // 1e-7 is below half the spacing of floats near 4, so the sum rounds to exactly 4. The case
  // above differs by 0.001 and compares unequal.
  EXPECT_TRUE(a == fromRows({{1, 2}, {3, 4 + 1e-7f}}));
  EXPECT_EQ(M::trace(a), 5.0f);
  // The diagonal starts at column 1, row 0, where just one element fits. The minor below uses the
  // same order: it drops column 1 and row 0.
  EXPECT_TRUE(M::getDiagonal(a, 1, 0) == fromRows({{2}}));
  EXPECT_TRUE(M::getColumn(a, 1) == fromRows({{2}, {4}}));
  EXPECT_TRUE(M::minor(fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), 1, 0) == fromRows({{4, 6}, {7, 9}}));
  EXPECT_THROW(a * fromRows({{1, 2, 3}}), Exception);
}

}  // namespace
}  // namespace stelmar
