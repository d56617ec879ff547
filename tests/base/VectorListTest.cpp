/*
 * Tests a growable list and the fixed-capacity vector beneath it: growth, editing, slicing,
 * sorting, searching and ownership of elements. Content checks copy the list into a std::vector so
 * that whole sequences can be compared. Ownership checks store objects that count their own
 * destruction, which exposes both a leak and a double release. Slices take an inclusive end,
 * whereas removal, searches and the sortedness check take an exclusive one, and the expected
 * values depend on that difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/HeapVector.h"
#include "base/RefCounted.h"
#include "base/VectorList.h"

namespace stelmar {
namespace {

// Copies the elements, so the result stays valid when the list changes later.
std::vector<int32_t> contents(const VectorList<int32_t>& list) { return {list.begin(), list.end()}; }

// Builds 0 to n - 1, so in a fresh list each element equals its index.
VectorList<int32_t> range(int32_t n) {
  VectorList<int32_t> list;
  for (int32_t i = 0; i < n; ++i) list.add(i);
  return list;
}

// An object that records its destruction in a counter owned by the test.
class Tracked : public RefCounted {
 public:
  explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(VectorListTest, GrowthDoublesBelow512ThenStepsBy512) {
  VectorList<int32_t> list;
  EXPECT_EQ(list.capacity(), 32);
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 2100; ++i) {
    list.add(i);
    // Records a capacity only when it changes, which turns 2100 additions into the nine steps
    // checked below.
    if (seen.empty() || seen.back() != list.capacity()) seen.push_back(list.capacity());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{32, 64, 128, 256, 512, 1024, 1536, 2048, 2560}));
  for (int32_t i = 0; i < 2100; ++i) ASSERT_EQ(list.get(i), i);
}

TEST(VectorListTest, CapacityBelowOneBecomesOneAndDoubles) {
  // A requested capacity of 0 or -5 is raised to 1, since doubling could never leave 0. Eight
  // additions then grow it only when full: 1, 2, 4, 8.
  for (int32_t capacity : {0, -5}) {
    VectorList<int32_t> list = VectorList<int32_t>::createWithCapacity(capacity, true);
    EXPECT_EQ(list.capacity(), 1);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 8; ++i) {
      list.add(i);
      seen.push_back(list.capacity());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8}));
  }
}

// Reversing or copying an empty list used to give capacity 0, and doubling 0 stays 0.
TEST(VectorListTest, DerivedEmptyListsStillGrow) {
  VectorList<int32_t> empty;
  VectorList<int32_t> lists[] = {empty.reversed(), empty.copy(), empty.slice(3, 2), empty.prefix(0)};
  for (VectorList<int32_t>& derived : lists) {
    EXPECT_GE(derived.capacity(), 1);
    for (int32_t i = 0; i < 5; ++i) derived.add(i);
    EXPECT_EQ(contents(derived), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  }
}

TEST(VectorListTest, EditingOperations) {
  VectorList<int32_t> list = range(10);
  // Removes indexes 2, 3 and 4, because the end is exclusive, and answers the new count: 10 - 3 =
  // 7.
  EXPECT_EQ(list.removeAt(2, 5), 7);
  EXPECT_EQ(contents(list), (std::vector<int32_t>{0, 1, 5, 6, 7, 8, 9}));
  EXPECT_EQ(list.insert(0, 42), 8);
  // An index equal to the count is allowed and appends.
  EXPECT_EQ(list.insert(8, 43), 9);
  EXPECT_EQ(contents(list), (std::vector<int32_t>{42, 0, 1, 5, 6, 7, 8, 9, 43}));
  int32_t out = -1;
  list.takeAt(&out, 3);
  EXPECT_EQ(out, 5);
  list.popLast(&out);
  EXPECT_EQ(out, 43);
  // A null target drops the last element without handing it out.
  list.popLast(nullptr);
  EXPECT_EQ(list.removeIndex(0), 5);
  list.set(0, 100);
  EXPECT_EQ(contents(list), (std::vector<int32_t>{100, 1, 6, 7, 8}));
  // Appending a list to itself must take the count before it starts; reading it again after each
  // addition would never reach the end.
  list.addAll(list);
  EXPECT_EQ(contents(list), (std::vector<int32_t>{100, 1, 6, 7, 8, 100, 1, 6, 7, 8}));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
}

TEST(VectorListTest, InsertIntoFullListGrows) {
  VectorList<int32_t> list(2, true);
  list.add(1);
  list.add(3);
  // Both places are taken, so the capacity must double to 4 before the tail can shift.
  list.insert(1, 2);
  EXPECT_EQ(contents(list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list.capacity(), 4);
}

// The checked forms: every index and range outside the elements raises.
TEST(VectorListTest, BadIndexesAndRangesRaise) {
  VectorList<int32_t> list = range(4);
  int32_t out = 0;
  EXPECT_THROW(list.get(4), Exception);
  EXPECT_THROW(list.get(-1), Exception);
  EXPECT_THROW(list.set(4, 0), Exception);
  EXPECT_THROW(list.insert(5, 0), Exception);
  EXPECT_THROW(list.takeAt(&out, 4), Exception);
  EXPECT_THROW(list.removeIndex(4), Exception);
  EXPECT_THROW(list.removeAt(-1, 2), Exception);
  // The exclusive end may be at most the count, 4 here.
  EXPECT_THROW(list.removeAt(2, 5), Exception);
  // A reversed range raises for removal, although slicing treats one as empty.
  EXPECT_THROW(list.removeAt(3, 2), Exception);
  // The slice end is inclusive, so 4 already points past the last element.
  EXPECT_THROW(list.slice(2, 4), Exception);
  EXPECT_THROW(list.lowerBound(0, 5, 1, std::less<int32_t>{}), Exception);
  EXPECT_THROW(VectorList<int32_t>().popLast(&out), Exception);
  // An empty range at the very end is valid and removes nothing. The answer of 4 also shows that
  // the failed calls above left the count alone.
  EXPECT_EQ(list.removeAt(4, 4), 4);
  EXPECT_EQ(list.removeAt(0, 4), 0);
}

// slice(2, 4) gives three elements, and equal ends give one. prefix takes a count instead and
// clamps it: 100 gives the whole list, 0 or -3 an empty one.
TEST(VectorListTest, SlicesIncludeBothEnds) {
  VectorList<int32_t> list = range(6);
  EXPECT_EQ(contents(list.slice(2, 4)), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(contents(list.slice(3, 3)), (std::vector<int32_t>{3}));
  EXPECT_EQ(contents(list.slice(0, 5)), contents(list));
  EXPECT_EQ(contents(list.sliceRange(Range{1, 2})), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(contents(list.prefix(100)), contents(list));
  EXPECT_TRUE(list.prefix(0).isEmpty());
  EXPECT_TRUE(list.prefix(-3).isEmpty());
  EXPECT_EQ(contents(list.reversed()), (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
  // Gathering takes indexes in any order and may repeat them.
  EXPECT_EQ(contents(list.gather(VectorList<int32_t>::of({5, 0, 5}))), (std::vector<int32_t>{5, 0, 5}));
}

// end < start used to give a negative count and a huge copy.
TEST(VectorListTest, SliceWithEndBeforeStartIsEmpty) {
  VectorList<int32_t> list = range(6);
  EXPECT_TRUE(list.slice(4, 1).isEmpty());
  VectorList<int32_t> target = range(3);
  // The reversed range still replaces the target's contents, here with nothing.
  list.sliceInto(5, 0, target);
  EXPECT_TRUE(target.isEmpty());
}

TEST(VectorListTest, SliceIntoReplacesTheTargetsContents) {
  VectorList<int32_t> list = range(10);
  VectorList<int32_t> target(2, true);
  target.add(77);
  // The target has room for 2 but receives 5 elements, so it must grow, and its old 77 must go.
  list.sliceInto(3, 7, target);
  EXPECT_EQ(contents(target), (std::vector<int32_t>{3, 4, 5, 6, 7}));
  list.sliceInto(8, 9, target);
  EXPECT_EQ(contents(target), (std::vector<int32_t>{8, 9}));
  // Source and target are the same list here, so clearing the target before copying would lose the
  // elements.
  list.sliceInto(2, 4, list);
  EXPECT_EQ(contents(list), (std::vector<int32_t>{2, 3, 4}));
}

TEST(VectorListTest, SliceRangeIntoWithMaximumBelowMinimumDoesNothing) {
  VectorList<int32_t> list = range(6);
  VectorList<int32_t> target = VectorList<int32_t>::of({9, 8});
  // A reversed Range leaves the target untouched, whereas sliceInto with a reversed range empties
  // it.
  list.sliceRangeInto(Range{4, 2}, target);
  EXPECT_EQ(contents(target), (std::vector<int32_t>{9, 8}));
  list.sliceRangeInto(Range{1, 3}, target);
  EXPECT_EQ(contents(target), (std::vector<int32_t>{1, 2, 3}));
}

TEST(VectorListTest, SortIsStable) {
  struct Item {
    int32_t key;
    int32_t order;
  };
  VectorList<Item> items;
  // Equal keys must keep their order of insertion: key 1 was added at positions 1, 3 and 6 and
  // must come out in that order.
  const int32_t keys[] = {3, 1, 2, 1, 3, 2, 1};
  for (int32_t i = 0; i < 7; ++i) items.add(Item{keys[i], i});
  items.sort([](const Item& a, const Item& b) { return a.key < b.key; });
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const Item& item : items) got.emplace_back(item.key, item.order);
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 3}, {1, 6}, {2, 2}, {2, 5}, {3, 0}, {3, 4}}));

  VectorList<int32_t> numbers = VectorList<int32_t>::of({3, 1, 2});
  const List<int32_t>::Less less = [](const int32_t& a, const int32_t& b) { return a < b; };
  // The cast sorts through the base type with its own Less type, a separate way in from the lambda
  // above.
  static_cast<List<int32_t>&>(numbers).sort(less);
  EXPECT_EQ(contents(numbers), (std::vector<int32_t>{1, 2, 3}));
}

TEST(VectorListTest, SortedRangeSearches) {
  const VectorList<int32_t> list = VectorList<int32_t>::of({1, 3, 3, 5, 7});
  const std::less<int32_t> less;
  struct Case {
    int32_t value;
    int32_t lower;
    int32_t upper;
  };
  // lower is the first index whose element is not less than the value, upper the first whose
  // element is greater: for 3 these are 1 and 3. When nothing qualifies the two differ: for 8 the
  // lower bound is -1, but the upper bound is the end of the range, 5.
  const Case cases[] = {{0, 0, 0}, {3, 1, 3}, {4, 3, 3}, {7, 4, 5}, {8, -1, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.lowerBound(0, 5, c.value, less), c.lower) << c.value;
    EXPECT_EQ(list.upperBound(0, 5, c.value, less), c.upper) << c.value;
  }
  EXPECT_EQ(list.lowerBound(1, 3, 9, less), -1);
  // Both elements of the range equal 3, so the answer is its exclusive end.
  EXPECT_EQ(list.upperBound(1, 3, 3, less), 3);
  EXPECT_TRUE(list.isSortedRange(0, 5, less));
  EXPECT_FALSE(VectorList<int32_t>::of({1, 0}).isSortedRange(0, 2, less));
  // An empty range counts as sorted.
  EXPECT_TRUE(list.isSortedRange(2, 2, less));
}

TEST(VectorListTest, WalkingOperations) {
  VectorList<int32_t> list = VectorList<int32_t>::of({4, 5, 6});
  EXPECT_EQ(list.findIndex([](const int32_t& v) { return v > 4; }), 1);
  EXPECT_EQ(list.findIndex([](const int32_t& v) { return v > 9; }), -1);
  EXPECT_TRUE(list.all([](const int32_t& v) { return v > 3; }));
  EXPECT_FALSE(list.contains([](const int32_t& v) { return v == 7; }));
  list.mapInPlace([](const int32_t& v) { return v * 2; });
  EXPECT_EQ(contents(list), (std::vector<int32_t>{8, 10, 12}));
  VectorList<std::string> texts = list.map<std::string>([](int32_t v) { return std::to_string(v); });
  EXPECT_EQ(texts.get(2), "12");
  EXPECT_EQ(list.fold(0, [](int32_t& sum, int32_t v) { sum += v; }), 30);

  // The count is read after every call, so elements added by the visitor are visited.
  int32_t visited = 0;
  // Starting from 8, 10, 12, the visitor adds 16, 18, 20. Those are visited too but add nothing
  // more, so the walk ends after 6 visits; without the limit of 16 it would never end.
  list.each([&](const int32_t& v) {
    ++visited;
    if (v < 16) list.add(v + 8);
  });
  EXPECT_EQ(visited, 6);

  VectorList<int32_t> empty;
  bool called = false;
  // On an empty list all is true and contains is false, whatever the predicate would say.
  EXPECT_TRUE(empty.all([&](const int32_t&) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_FALSE(empty.contains([](const int32_t&) { return true; }));
}

TEST(VectorListTest, IteratorYieldsElementsInOrder) {
  const VectorList<int32_t> list = VectorList<int32_t>::of({7, 8});
  std::unique_ptr<Iterator<int32_t>> it = list.iterator();
  std::vector<int32_t> got;
  while (it->hasNext()) {
    int32_t value = 0;
    it->next(&value);
    got.push_back(value);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{7, 8}));
  EXPECT_FALSE(it->remove());
}

TEST(VectorListTest, ClearFreesOwnedObjectsOnly) {
  int destroyed = 0;
  {
    // A list owns its objects by default, so clear releases each of them.
    VectorList<Tracked*> owning;
    for (int i = 0; i < 3; ++i) owning.add(new Tracked(&destroyed));
    owning.clear();
    EXPECT_EQ(destroyed, 3);
  }
  destroyed = 0;
  std::vector<Tracked*> objects;
  {
    // The false makes this list a mere view: destroying it leaves the objects alive, and the test
    // must release them itself.
    VectorList<Tracked*> viewing(4, false);
    for (int i = 0; i < 3; ++i) {
      objects.push_back(new Tracked(&destroyed));
      viewing.add(objects.back());
    }
  }
  EXPECT_EQ(destroyed, 0);
  for (Tracked* object : objects) object->decrement();
  EXPECT_EQ(destroyed, 3);
}

// Derived lists share the objects; they used to own them too, so releasing both lists
// freed every object twice.
TEST(VectorListTest, DerivedListsDoNotOwnSharedObjects) {
  int destroyed = 0;
  {
    VectorList<Tracked*> list;
    for (int i = 0; i < 4; ++i) list.add(new Tracked(&destroyed));
    VectorList<Tracked*> derived[] = {list.copy(), list.reversed(), list.slice(1, 2), list.prefix(2),
                                      list.gather(VectorList<int32_t>::of({0, 3}))};
    // Clearing a derived list must not touch the objects, which belong to the source list and are
    // freed once, when it goes out of scope.
    for (VectorList<Tracked*>& d : derived) {
      EXPECT_FALSE(d.freeContent());
      d.clear();
    }
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 4);
}

// Removing hands the object back and leaves no stale copy in the vacated place, so
// shrinking or clearing afterwards never frees it behind the caller's back.
TEST(VectorListTest, VacatedPlacesHoldNoStaleElements) {
  int destroyed = 0;
  Tracked* kept[3] = {};
  {
    VectorList<Tracked*> list(4, true);
    for (int i = 0; i < 4; ++i) list.add(new Tracked(&destroyed));
    list.popLast(&kept[0]);
    list.takeAt(&kept[1], 0);
    // removeAt does not free the objects it takes out, even in an owning list, so the pointer must
    // be fetched first or the object could no longer be released.
    kept[2] = list.get(1);
    list.removeAt(1, 2);
    // An old pointer left behind the count would be freed by the resize below, while the caller
    // still holds it.
    for (int32_t i = list.count(); i < list.capacity(); ++i) EXPECT_EQ(list.pointer()[i], nullptr);
    list.vector().resize(1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);  // only the one element still in the list
  for (Tracked* object : kept) object->decrement();
  EXPECT_EQ(destroyed, 4);
}

TEST(HeapVectorTest, ShrinkingFreesOnlyOwnedElementsItCutsOff) {
  int destroyed = 0;
  HeapVector<Tracked*> vector(6, true);
  Tracked* survivor = new Tracked(&destroyed);
  vector.set(0, survivor);
  vector.set(2, new Tracked(&destroyed));
  // Of the places cut off only place 2 holds an object, so exactly one is destroyed; the survivor
  // stays in place 0.
  vector.resize(1);  // places 1, 3, 4, 5 were never written and hold null
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(vector.capacity(), 1);
  // Growing again must show null, not the pointer freed by the shrink.
  vector.resize(3);
  EXPECT_EQ(vector.data()[1], nullptr);
  EXPECT_EQ(vector.data()[2], nullptr);
  // Replacing an owned element releases the old one.
  vector.replace(0, nullptr);
  EXPECT_EQ(destroyed, 2);
}

TEST(HeapVectorTest, MoveAndCopyIntoCutToTheCapacity) {
  HeapVector<int32_t> vector(5, false);
  for (int32_t i = 0; i < 5; ++i) vector.set(i, i + 1);
  // A count of 0 means the rest: five elements from place 0, of which three fit. Source and target
  // overlap, so a plain forward copy would read places already overwritten and end in 1 instead of
  // 3.
  vector.move(0, 2, 0);  // "the rest" is cut to what fits behind place 2
  EXPECT_EQ(std::vector<int32_t>(vector.data(), vector.data() + 5), (std::vector<int32_t>{1, 2, 1, 2, 3}));
  HeapVector<int32_t> target(3, false);
  // Four elements remain from place 1, but only two fit behind place 1 of the target, whose first
  // place keeps its initial 0.
  vector.copyInto(1, target, 1, 0);
  EXPECT_EQ(std::vector<int32_t>(target.data(), target.data() + 3), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(Vector<int32_t>::grownCapacity(0), 1);
  // Doubling applies below 512 and steps of 512 from there on, so 511 becomes 1022 while 1024
  // becomes 1536.
  EXPECT_EQ(Vector<int32_t>::grownCapacity(511), 1022);
  EXPECT_EQ(Vector<int32_t>::grownCapacity(512), 1024);
  EXPECT_EQ(Vector<int32_t>::grownCapacity(1024), 1536);
}

TEST(VectorListTest, HandleElementsCountTheirOwnHolds) {
  int destroyed = 0;
  {
    VectorList<Ref<Tracked>> list;
    // 40 elements exceed the initial capacity of 32, so the handles must also survive a growth
    // without losing or gaining holds.
    for (int i = 0; i < 40; ++i) list.add(makeRef<Tracked>(&destroyed));
    {
      VectorList<Ref<Tracked>> copy = list.copy();
      // Copying a list of handles adds a hold to each object, and the end of the inner scope drops
      // it again.
      EXPECT_EQ(copy.at(0)->referenceCount(), 2);
    }
    Ref<Tracked> taken;
    list.takeAt(&taken, 5);
    list.removeAt(0, 10);
    // Removed handles give up their holds at once, unlike raw pointers. The taken object was out
    // of the list by then, so its only hold is the local handle.
    EXPECT_EQ(destroyed, 10);
    EXPECT_EQ(taken->referenceCount(), 1);
  }
  EXPECT_EQ(destroyed, 40);
}

TEST(VectorListTest, StringElements) {
  VectorList<std::string> list(1, true);
  for (int i = 0; i < 20; ++i) list.add(std::string(30, char('a' + i)));
  // The 20th string, all 't', goes to the front and makes 21; removing indexes 1 to 4 drops 'a' to
  // 'd', which leaves 17 with 'e' at index 1.
  list.insert(0, list.get(19));
  list.removeAt(1, 5);
  EXPECT_EQ(list.count(), 17);
  EXPECT_EQ(list.get(0), std::string(30, 't'));
  EXPECT_EQ(list.get(1), std::string(30, 'e'));
  VectorList<std::string> moved = std::move(list);
  EXPECT_EQ(moved.count(), 17);
  // A list that was moved from must be empty and ready for use again, which is more than C++ asks
  // of moved-from objects in general.
  EXPECT_TRUE(list.isEmpty());
  list.add("again");
  EXPECT_EQ(list.get(0), "again");
}

}  // namespace
}  // namespace stelmar
