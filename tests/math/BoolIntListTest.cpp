/*
 * Checks the bool and int lists by building short literal lists, applying one operation and
 * comparing the result as a std::vector. The sharing tests pair an owning list with a second one
 * on the same storage: writes show through in both, while each list keeps its own count and only
 * the owner can grow the storage.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Exception.h"
#include "math/BoolList.h"
#include "math/IntList.h"

namespace stelmar {
namespace {

template <typename List>
auto values(const List& list) {
  // Dereferencing the iterator may give a const reference, which cannot be a vector's element
  // type, so both qualifiers are stripped first.
  return std::vector<typename std::remove_cv_t<std::remove_reference_t<decltype(*list.begin())>>>(list.begin(), list.end());
}

using B = std::vector<bool>;

TEST(BoolVectorListTest, Morphology) {
  // Positions beyond the ends are ignored: index 0 sees only {true, true} and survives. Indexes 1
  // and 3 have the false at index 2 in their window and are cleared.
  EXPECT_EQ(values(BoolVectorList::of({true, true, false, true}).erode(3)), (B{true, false, false, false}));
  EXPECT_EQ(values(BoolVectorList::of({false, true, false, false}).dilate(3)), (B{true, true, true, false}));
  // Opening erodes before it dilates, so a lone true vanishes for good. Closing does the reverse
  // and fills the one-element gap below.
  EXPECT_EQ(values(BoolVectorList::of({false, false, true, false, false}).opening(3)), (B(5, false)));
  EXPECT_EQ(values(BoolVectorList::of({true, true, false, true, true}).closing(3)), (B(5, true)));
  EXPECT_EQ(BoolVectorList().erode(3).count(), 0);
}

TEST(BoolVectorListTest, CountingCombiningAndText) {
  EXPECT_EQ(BoolVectorList().count(false), 0);
  const BoolVectorList a = BoolVectorList::of({true, false, true});
  EXPECT_EQ(a.count(true), 2);
  EXPECT_EQ(a.count(false), 1);
  const BoolVectorList b = BoolVectorList::of({true, true});
  // Lists of different length are combined up to the shorter one, here 2 elements.
  EXPECT_EQ(values(a.logicalAnd(b)), (B{true, false}));
  EXPECT_EQ(values(a.logicalOr(b)), (B{true, true}));
  EXPECT_EQ(values(a.toFloat(-1, 2)), (std::vector<float>{2, -1, 2}));
  EXPECT_EQ(BoolVectorList::of({true, false}).toString(", "), "true, false");
  EXPECT_EQ(BoolVectorList().toString(", "), "");
  EXPECT_EQ(values(a.reversed()), (B{true, false, true}));
}

// Both lists see the same elements, but only the first owns the storage: releasing
// both frees it once, and the sharing list cannot grow it.
TEST(BoolVectorListTest, SharingListNeitherOwnsNorGrowsTheStorage) {
  BoolVectorList owner = BoolVectorList::createWithCapacity(2);
  owner.add(true);
  {
    BoolVectorList shared = BoolVectorList::createSharing(owner);
    EXPECT_EQ(shared.count(), 1);
    shared.set(0, false);
    EXPECT_FALSE(owner.get(0));
    // The storage has room for 2 and holds 1, so this add fits. The next would need to grow
    // storage the list does not own, and raises.
    shared.add(true);
    EXPECT_THROW(shared.add(true), Exception);
  }
  EXPECT_FALSE(owner.get(0));
  // The element added through the sharing list does not change the owner's count.
  EXPECT_EQ(owner.count(), 1);
}

TEST(IntVectorListTest, SortUniqueSearchAndText) {
  const IntVectorList list = IntVectorList::of({3, 1, 3, 2, 1});
  EXPECT_EQ(values(list.sort()), (std::vector<int32_t>{1, 1, 2, 3, 3}));
  // sort answers a new list and leaves its source in the original order.
  EXPECT_EQ(values(list), (std::vector<int32_t>{3, 1, 3, 2, 1}));
  EXPECT_EQ(values(list.uniqueSorted()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(IntVectorList().uniqueSorted().count(), 0);
  EXPECT_TRUE(list.contains(2));
  EXPECT_FALSE(list.contains(4));
  EXPECT_EQ(list.toString(","), "3,1,3,2,1");
  EXPECT_EQ(IntVectorList().toString(","), "");
  // A number too large for 32 bits is held at INT32_MAX instead of wrapping.
  EXPECT_EQ(values(IntVectorList::parse("4, -2, 99999999999", ", ")), (std::vector<int32_t>{4, -2, INT32_MAX}));
  EXPECT_EQ(values(IntVectorList::createFilled(2, 7)), (std::vector<int32_t>{7, 7}));
}

TEST(IntVectorListTest, SharingListNeitherOwnsNorGrowsTheStorage) {
  IntVectorList owner = IntVectorList::createWithCapacity(1);
  owner.add(5);
  {
    IntVectorList shared = IntVectorList::createSharing(owner);
    EXPECT_EQ(shared.get(0), 5);
    shared.set(0, 6);
    EXPECT_THROW(shared.add(7), Exception);
  }
  EXPECT_EQ(owner.get(0), 6);
  {
    IntVectorList shared = IntVectorList::createSharing(owner);
    shared.clear();
    EXPECT_EQ(shared.count(), 0);
  }
  EXPECT_EQ(owner.get(0), 6) << "clearing the sharing list leaves the elements to their owner";
  // The storage of 1 is full, but the owner may replace it with a larger one, keeping the 6
  // written through the sharing list.
  owner.add(8);
  EXPECT_EQ(values(owner), (std::vector<int32_t>{6, 8}));
}

}  // namespace
}  // namespace stelmar
