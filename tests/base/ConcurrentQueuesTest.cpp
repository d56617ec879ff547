/*
 * Exercises the locking containers and the wait lock, first with single-threaded checks of their
 * results, then with threads that compete for the same object. The stress tests rely on
 * conservation: what was put in must equal what was taken out, disposed of or left behind, so a
 * lost or doubled element changes a total. Worker threads are joined before the final totals are
 * compared. For the blocking queue of ints, 0 means cancelled, which is why the producers send
 * only non-zero values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/BlockingQueue.h"
#include "base/RecycleQueue.h"
#include "base/SynchronizedList.h"
#include "base/SynchronizedQueue.h"
#include "base/WaitLock.h"

namespace stelmar {
namespace {

using namespace std::chrono_literals;

TEST(BlockingQueue, DequeueSlotNeverBlocks) {
  BlockingQueue<int> queue;
  // An empty queue answers with the given fallback at once; a blocking take here would hang the
  // test.
  EXPECT_EQ(queue.dequeueOr(-7), -7);
  queue.enqueue(3);
  EXPECT_EQ(queue.count(), 1);
  EXPECT_EQ(queue.dequeueBlocking(), 3);
}

TEST(BlockingQueue, CancelReturnsNothingForeverAndKeepsTheElements) {
  BlockingQueue<int> queue;
  queue.enqueue(1);
  queue.enqueue(2);
  queue.cancel();
  // After a cancel each take returns int's default, 0, even though two elements are still queued.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(queue.dequeueBlocking(), 0);
  EXPECT_EQ(queue.count(), 2);  // neither handed out nor dropped
  EXPECT_TRUE(queue.cancelled());
}

TEST(BlockingQueueStress, ProducersConsumersAndCancel) {
  BlockingQueue<int> queue;
  constexpr int kProducers = 4, kPerProducer = 500;
  std::atomic<long> sum{0};
  std::atomic<int> received{0};
  std::vector<std::thread> consumers;
  for (int c = 0; c < 3; ++c) {
    consumers.emplace_back([&] {
      // 0 ends the loop, so the producers below count from 1.
      for (int v = queue.dequeueBlocking(); v != 0; v = queue.dequeueBlocking()) {
        sum += v;
        ++received;
      }
    });
  }
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&] {
      for (int i = 1; i <= kPerProducer; ++i) queue.enqueue(i);
    });
  }
  for (auto& t : producers) t.join();
  while (received.load() < kProducers * kPerProducer) std::this_thread::sleep_for(100us);
  // Cancelling must wait until all 2000 elements have arrived, because a cancelled queue no longer
  // hands out what it still holds.
  queue.cancel();  // wakes the consumers blocked on an empty queue
  for (auto& t : consumers) t.join();
  // Each producer sends 1 to 500, which sums to 125250; four of them give 501000.
  EXPECT_EQ(sum.load(), static_cast<long>(kProducers) * kPerProducer * (kPerProducer + 1) / 2);
}

TEST(BlockingQueueStress, OneElementReachesExactlyOneOfTwoConsumers) {
  BlockingQueue<int> queue;
  std::atomic<int> got{0};
  std::atomic<int> returned{0};
  // Set before the cancel: a consumer that comes back empty-handed earlier was woken by
  // nothing.
  std::atomic<bool> cancelling{false};
  std::atomic<int> emptyBeforeCancel{0};
  auto consume = [&] {
    // Both consumers run this once. got is raised before returned, so whoever sees returned change
    // also sees the element counted.
    const int v = queue.dequeueBlocking();
    if (v != 0) ++got;
    if (v == 0 && !cancelling) ++emptyBeforeCancel;
    ++returned;
  };
  std::thread a(consume), b(consume);
  queue.enqueue(5);
  while (returned.load() == 0) std::this_thread::sleep_for(100us);
  EXPECT_EQ(got.load(), 1);
  // The flag goes up before the cancel, so a consumer woken by the cancel reads true and is not
  // counted as an early return.
  cancelling = true;
  queue.cancel();
  a.join();
  b.join();
  EXPECT_EQ(got.load(), 1);
  EXPECT_EQ(returned.load(), 2);
  // The other one kept waiting until the cancel.
  EXPECT_EQ(emptyBeforeCancel.load(), 0);
}

TEST(SynchronizedQueueStress, CountIsSafeToReadWhileOthersChangeIt) {
  SynchronizedQueue<int> queue;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const int32_t n = queue.count();
      EXPECT_GE(n, 0);
      (void)queue.isEmpty();
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w) {
    writers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        queue.enqueue(i);
        int out = 0;
        // Each writer adds before it takes, so an element is available for every take and the
        // queue ends empty.
        queue.dequeue(&out, -1);
      }
    });
  }
  for (auto& t : writers) t.join();
  // The reader is stopped only after the writers are done, so its counts overlap with their
  // changes.
  stop = true;
  reader.join();
  EXPECT_EQ(queue.count(), 0);
}

TEST(WaitLock, OwnsOnlyTheMutexItCreated) {
  WaitLock own;
  EXPECT_TRUE(own.ownsMutex());
  // Declared outside the block so that it outlives the borrowing wait lock and can be tried
  // afterwards.
  MutexUnix given;
  {
    WaitLock borrowed(&given);
    EXPECT_FALSE(borrowed.ownsMutex());
    EXPECT_EQ(&borrowed.mutex(), &given);
  }
  given.lock();  // still alive and usable after the wait lock went away
  given.unlock();
}

TEST(WaitLockStress, WaitUntilReturnsLockedOncePredicateHolds) {
  WaitLock lock;
  int value = 0;  // guarded by the wait lock's mutex
  std::thread setter([&] {
    for (int i = 0; i < 5; ++i) {
      // The value changes under the mutex and the broadcast follows, so the waiter rechecks its
      // predicate against the new value.
      lock.with([&] { ++value; });
      lock.broadcast();
    }
  });
  // Returns with the mutex held: value can be read directly, and the unlock is left to the caller.
  lock.waitUntil([&] { return value >= 5; });
  EXPECT_EQ(value, 5);
  lock.unlock();
  // The setter may still be in its last broadcast, so it must finish before lock goes out of
  // scope.
  setter.join();
}

TEST(RecycleQueue, EvictsOldestAndClearsNewestFirst) {
  std::vector<char> disposed;
  RecycleQueue<char> queue(3, [&](char& c) { disposed.push_back(c); });
  // The capacity is 3, so adding 'd' pushes out 'a', the oldest.
  for (char c : {'a', 'b', 'c', 'd'}) queue.add(c);
  EXPECT_EQ(disposed, (std::vector<char>{'a'}));
  EXPECT_TRUE(queue.isFull());
  // Without a match the result is the default char and nothing is removed.
  EXPECT_EQ(queue.takeWhere([](const char& c) { return c == 'z'; }), '\0');
  EXPECT_EQ(queue.count(), 3);
  queue.clear();
  EXPECT_EQ(disposed, (std::vector<char>{'a', 'd', 'c', 'b'}));
  EXPECT_TRUE(queue.isEmpty());
}

TEST(RecycleQueue, TakeWhereTakesTheOldestMatchWithoutDisposing) {
  int disposed = 0;
  {
    RecycleQueue<int> queue(4, [&](int&) { ++disposed; });
    for (int v : {1, 2, 3, 4}) queue.add(v);
    int out = 0;
    // Both 2 and 4 match; the one added first is taken.
    queue.takeWhere(&out, [](const int& v) { return v % 2 == 0; });
    EXPECT_EQ(out, 2);
    EXPECT_EQ(queue.count(), 3);
    // A null target still removes the match, and the disposer is not called for it either.
    queue.takeWhere(nullptr, [](const int& v) { return v == 4; });
    EXPECT_EQ(queue.count(), 2);
    EXPECT_EQ(disposed, 0);
  }
  EXPECT_EQ(disposed, 2);  // destruction disposes what is left
}

TEST(RecycleQueueStress, ParkAndTakeFromSeveralThreads) {
  std::atomic<int> disposed{0};
  std::atomic<int> taken{0};
  {
    RecycleQueue<int> queue(8, [&](int&) { ++disposed; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // t is captured by value because the loop changes it while earlier threads run.
      threads.emplace_back([&, t] {
        for (int i = 1; i <= 500; ++i) {
          if ((i + t) % 2 == 0) {
            queue.add(i);
          } else if (queue.takeWhere([](const int& v) { return v > 0; }) != 0) {
            ++taken;
          }
          (void)queue.isFull();
        }
      });
    }
    for (auto& th : threads) th.join();
  }
  // Each thread adds on half of its 500 turns, 1000 in all. The queue is already destroyed here,
  // so every element was either taken or disposed of, whether by eviction or at destruction.
  EXPECT_EQ(disposed.load() + taken.load(), 1000);
}

TEST(SynchronizedList, ForwardsAndBuildsSynchronizedLists) {
  SynchronizedList<int> list;
  for (int v : {5, 3, 4}) list.add(v);
  EXPECT_EQ(list.count(), 3);
  list.sort([](const int& a, const int& b) { return a < b; });
  EXPECT_EQ(list.get(0), 3);
  SynchronizedList<int> reversed = list.reversed();
  EXPECT_EQ(reversed.get(0), 5);
  SynchronizedList<int32_t> indexes;
  indexes.add(2);
  indexes.add(0);
  // The sorted list is 3, 4, 5, so the indexes 2 and 0 gather 5 and 3, in the order of the
  // indexes.
  SynchronizedList<int> gathered = list.gather(indexes);
  EXPECT_EQ(gathered.count(), 2);
  EXPECT_EQ(gathered.get(0), 5);
  SynchronizedList<double> halves = list.map<double>([](const int& v) { return v / 2.0; });
  EXPECT_EQ(halves.get(0), 1.5);
  EXPECT_EQ(list.fold(0, [](int& acc, const int& v) { acc += v; }), 12);
  int out = 0;
  // Taking index 1 removes 4 and leaves 3 and 5, so the pop below yields 5.
  list.takeAt(&out, 1);
  EXPECT_EQ(out, 4);
  list.popLast(&out);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(list.count(), 1);
  // slice(0, 0) still holds the first element: the second argument is not an exclusive end.
  EXPECT_EQ(list.slice(0, 0).get(0), 3);
}

TEST(SynchronizedListStress, ConcurrentAddsAndCounts) {
  SynchronizedList<int> list;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        list.add(i);
        (void)list.count();
        (void)list.isEmpty();
      }
    });
  }
  for (auto& t : threads) t.join();
  // An add lost to a race would leave fewer than 4 * 1000 elements.
  EXPECT_EQ(list.count(), 4000);
}

}  // namespace
}  // namespace stelmar
