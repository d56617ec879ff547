/*
 * Exercises the containers at the points where their index arithmetic or ownership changes: growth
 * of a wrapped ring, eviction at a bound, insertion at the end, sorted adds and grid edges. Values
 * come back either as a result or through an out pointer, and an empty container writes a fallback
 * there. The bounded queue also owns its elements in a sense: what it evicts, clears or still
 * holds at its end goes to a dispose step, while a dequeued element passes to the caller. Failing
 * calls raise an Exception, in the list cases with a fixed message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BoundedVectorQueue.h"
#include "base/Exception.h"
#include "base/LinkedList.h"
#include "base/RefCounted.h"
#include "base/SortedVectorList.h"
#include "base/Vector2D.h"
#include "base/VectorQueue.h"
#include "Raises.h"

namespace stelmar {
namespace {

std::vector<int> drain(Queue<int>& queue) {
  // Empties the queue it is given. The loop ends on isEmpty(), so the -1 fallback is not mistaken
  // for an end mark.
  std::vector<int> out;
  while (!queue.isEmpty()) out.push_back(queue.dequeueOr(-1));
  return out;
}

TEST(VectorQueue, GrowthKeepsRingOrder) {
  VectorQueue<int> queue(2);
  queue.enqueue(1);
  queue.enqueue(2);
  queue.enqueue(3);
  // Growth adds 32 slots to the old capacity: 2 + 32 = 34. From 0 the same step gives 32 and then
  // 64.
  EXPECT_EQ(queue.capacity(), 34);
  EXPECT_EQ(drain(queue), (std::vector<int>{1, 2, 3}));

  // Wrapped ring (head in the middle) when growth happens.
  VectorQueue<int> wrapped(3);
  for (int v : {1, 2, 3}) wrapped.enqueue(v);
  EXPECT_EQ(wrapped.dequeueOr(-1), 1);
  // 4 takes the slot that 1 left, so the full ring lies as 4, 2, 3. Growth has to unroll it from
  // the head, or the order would break.
  wrapped.enqueue(4);
  wrapped.enqueue(5);  // grows with head at index 1
  wrapped.enqueue(6);
  EXPECT_EQ(wrapped.get(-1), 6);
  EXPECT_EQ(drain(wrapped), (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST(VectorQueue, CapacityZeroGrowsOnFirstEnqueueAndStaysInsideItsBuffer) {
  VectorQueue<int> queue(0);
  EXPECT_EQ(queue.toString(), "Queue: count=0 capacity=0");
  for (int i = 0; i < 40; ++i) queue.enqueue(i);  // two growths
  EXPECT_EQ(queue.capacity(), 64);
  EXPECT_EQ(queue.get(0), 0);
  EXPECT_EQ(queue.get(-1), 39);
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i) expected.push_back(i);
  EXPECT_EQ(drain(queue), expected);
  EXPECT_THROW(VectorQueue<int>(0).get(0), Exception);
}

TEST(VectorQueue, IndexingFromBothEnds) {
  VectorQueue<int> queue;
  EXPECT_EQ(queue.toString(), "Queue: count=0 capacity=32");
  for (int v : {1, 2, 3}) queue.enqueue(v);
  int out = 0;
  queue.first(&out);
  EXPECT_EQ(out, 1);
  queue.last(&out);
  EXPECT_EQ(out, 3);
  // Negative indexes count from the end: -2 among three elements is index 1.
  EXPECT_EQ(queue.get(-2), 2);
  queue.setLast(30);
  queue.setFirst(10);
  queue.set(-2, 20);
  EXPECT_EQ(drain(queue), (std::vector<int>{10, 20, 30}));

  // The preset 5 shows that an empty queue writes the fallback and does not leave the out value
  // alone.
  out = 5;
  queue.dequeue(&out, 99);
  EXPECT_EQ(out, 99);
  queue.peek(&out, 98);
  EXPECT_EQ(out, 98);
  EXPECT_EQ(queue.count(), 0);
  // Null is accepted as the out pointer, also when the queue is empty.
  queue.dequeue(nullptr, 0);
  EXPECT_FALSE(queue.isFull());
}

TEST(BoundedVectorQueue, EvictsTheOldestToDispose) {
  std::vector<std::string> disposed;
  BoundedVectorQueue<std::string> queue(2, [&](std::string& s) { disposed.push_back(s); });
  for (const char* s : {"a", "b", "c"}) queue.enqueue(s);
  EXPECT_EQ(disposed, (std::vector<std::string>{"a"}));
  EXPECT_EQ(queue.count(), 2);
  EXPECT_EQ(queue.get(0), "b");
  EXPECT_EQ(queue.get(1), "c");
  EXPECT_TRUE(queue.isFull());
  EXPECT_EQ(queue.dequeueOr(""), "b");  // a plain dequeue disposes of nothing
  EXPECT_EQ(disposed.size(), 1u);
  queue.enqueue("d");
  // clear() disposes of the remaining elements oldest first, c before d.
  queue.clear();
  EXPECT_EQ(disposed, (std::vector<std::string>{"a", "c", "d"}));
}

TEST(BoundedVectorQueue, BoundBelowOneIsOne) {
  for (int bound : {0, -3}) {
    int disposed = 0;
    BoundedVectorQueue<int> queue(bound, [&](int&) { ++disposed; });
    queue.enqueue(1);
    queue.enqueue(2);  // must return: makes room by evicting the one element
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.get(0), 2);
    EXPECT_EQ(disposed, 1);
  }
  // Two elements stay under the bound of 3, so nothing is evicted and both disposals come from the
  // destructor.
  int disposedAtEnd = 0;
  { BoundedVectorQueue<int> queue(3, [&](int&) { ++disposedAtEnd; }); queue.enqueue(1); queue.enqueue(2); }
  EXPECT_EQ(disposedAtEnd, 2);
}

// Without a dispose function, evicted and cleared pointers to counted objects are
// released by the queue (they leaked before); null elements are skipped.
TEST(BoundedVectorQueue, DefaultDisposeReleasesCountedObjects) {
  struct Counted : RefCounted {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
  };
  int destroyed = 0;
  {
    BoundedVectorQueue<Counted*> queue(2);
    // A new object has a count of zero and the test keeps no handle, so the queue's one release is
    // enough to destroy it.
    queue.enqueue(new Counted(&destroyed));
    queue.enqueue(nullptr);
    queue.enqueue(new Counted(&destroyed));  // evicts the first
    EXPECT_EQ(destroyed, 1);
    queue.enqueue(new Counted(&destroyed));  // evicts the null
    EXPECT_EQ(destroyed, 1);
  }
  // Eviction destroyed one object; the queue's destructor at the end of the scope released the
  // other two.
  EXPECT_EQ(destroyed, 3);
}

TEST(LinkedList, IndexRulesAndSearches) {
  LinkedList<int> list;
  // add() and insertAt() return the new count, not the index of the element.
  EXPECT_EQ(list.add(1), 1);
  EXPECT_EQ(list.add(3), 2);
  EXPECT_EQ(list.insertAt(1, 2), 3);
  EXPECT_EQ(list.insertAt(3, 2), 4);  // index == count appends
  EXPECT_EQ(list.insertAt(0, 0), 5);
  struct Case {
    std::function<void()> action;
    const char* message;
  };
  // The list is 0, 1, 2, 3, 2 here. Inserting accepts index 5, the count, while getNode() stops at
  // 4. The failing calls must leave the list unchanged, as the searches below depend on it.
  const Case cases[] = {
      {[&] { list.insertAt(6, 9); }, "Index out of bounds in LinkedList add~withIndex"},
      {[&] { list.insertAt(-1, 9); }, "Index out of bounds in LinkedList add~withIndex"},
      {[&] { list.getNode(5); }, "Index out of bounds in LinkedList getNode"},
      {[&] { list.removeAt(nullptr, -1); }, "Index out of bounds in LinkedList removeAt"},
      {[&] { LinkedList<int>().removeAt(nullptr, 0); }, "Index out of bounds in LinkedList removeAt"},
  };
  for (const Case& c : cases) {
    EXPECT_RAISES(c.action(), c.message);
  }
  list.get(nullptr, 99);  // nothing at all with a null out
  EXPECT_EQ(list.indexOf(2), 2);
  EXPECT_EQ(list.lastIndexOf(2), 4);
  EXPECT_EQ(list.indexOf(7), -1);
  int old = 0;
  // The replaced value goes to the first argument.
  list.set(&old, 0, 10);
  EXPECT_EQ(old, 0);
  LinkedList<int> copy = list.copy();
  // Only the first match goes: 10, 1, 2, 3, 2 becomes 10, 1, 3, 2. Removing the tail and then the
  // head leaves 1, 3.
  EXPECT_TRUE(list.remove(2));
  EXPECT_FALSE(list.remove(7));
  EXPECT_TRUE(list.removeTail());
  list.removeAt(&old, 0);
  EXPECT_EQ(old, 10);
  int value = -1;
  list.first(&value);
  EXPECT_EQ(value, 1);
  list.last(&value);
  EXPECT_EQ(value, 3);
  list.clear();
  // On an empty list the out value is overwritten with 0 and nothing is raised.
  list.first(&value);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(list.removeTail());
  // The copy has its own elements: removals and clear() on the original did not reach it.
  EXPECT_EQ(copy.count(), 5);
}

TEST(SortedVectorList, AddsKeepTheOrder) {
  SortedVectorList<int> list([](const int& a, const int& b) { return a < b; });
  for (int v : {3, 1, 2}) list.add(v);
  EXPECT_EQ(list.get(0), 1);
  EXPECT_EQ(list.get(1), 2);
  EXPECT_EQ(list.get(2), 3);
  VectorList<int> more = VectorList<int>::of({0, 5});
  // Added elements are placed one by one into the order, 0 at the front and 5 at the end, and not
  // appended as a run.
  list.addAll(more);
  EXPECT_EQ(list.get(0), 0);
  EXPECT_EQ(list.get(4), 5);
}

TEST(Vector2D, ZeroFilledAndChecked) {
  Vector2D<int> grid(3, 2);
  EXPECT_EQ(grid.get(2, 1), 0);
  grid.set(2, 1, 7);
  // Cells are stored row by row at x + width * y, so (2, 1) is slot 2 + 3 * 1 = 5, the last of
  // six.
  EXPECT_EQ(grid.data()[2 + 3 * 1], 7);
  int out = 0;
  grid.get(&out, 2, 1);
  EXPECT_EQ(out, 7);
  // Each coordinate needs its own check: (3, 0) would compute slot 3, which exists but belongs to
  // (0, 1).
  EXPECT_THROW(grid.get(3, 0), Exception);
  EXPECT_THROW(grid.set(0, -1, 1), Exception);
  Vector2D<int> wrapped = Vector2D<int>::wrap({1, 2, 3, 4}, 2, 2);
  EXPECT_EQ(wrapped.get(1, 1), 4);
  // Two values cannot fill 2 * 2 cells, so wrap() refuses them.
  EXPECT_THROW(Vector2D<int>::wrap({1, 2}, 2, 2), Exception);
  EXPECT_THROW(Vector2D<int>(-1, 2), Exception);
}

}  // namespace
}  // namespace stelmar
