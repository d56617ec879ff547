/*
 * Checks when a counted object is destroyed, first with bare increment and decrement calls and
 * then through shared handles, by letting its destructor add to a counter that outlives it.
 */
#include <gtest/gtest.h>

#include "base/RefCounted.h"

namespace stelmar {
namespace {

struct Tracked : RefCounted {
  explicit Tracked(int* released) : released_(released) {}
  ~Tracked() override { ++*released_; }
  int* released_;
};

TEST(RefCounted, CountStartsAtZeroAndTheDecrementFindingOneOrLessFrees) {
  int released = 0;
  auto* fresh = new Tracked(&released);
  fresh->decrement();  // nobody incremented: the first decrement frees
  EXPECT_EQ(released, 1);

  released = 0;
  auto* held = new Tracked(&released);
  held->increment();
  held->increment();
  held->decrement();
  EXPECT_EQ(released, 0);
  held->decrement();
  EXPECT_EQ(released, 1);
}

TEST(RefCounted, HandlesShareAndRelease) {
  int released = 0;
  {
    Ref<Tracked> a = makeRef<Tracked>(&released);
    Ref<Tracked> b = a;
    EXPECT_EQ(a->referenceCount(), 2);
    // Drops the count from 2 to 1; b destroys the object when the scope closes.
    a.reset();
    EXPECT_EQ(released, 0);
  }
  EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace stelmar
