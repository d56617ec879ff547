/*
 * Covers small value helpers and then the locking and threading classes, from single-threaded
 * checks up to tests with real threads. Timing checks assert only a lower bound on a wait, or use
 * a limit far beyond what a run needs, so a slow machine does not fail them. State shared between
 * threads is guarded by a mutex, an atomic or a future, and a thread is joined or detached before
 * its object goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/Condition.h"
#include "base/Debug.h"
#include "base/Exception.h"
#include "base/FloatTuple.h"
#include "base/Mutex.h"
#include "base/StringBuilder.h"
#include "base/Thread.h"
#include "Raises.h"

namespace stelmar {
namespace {

using namespace std::chrono_literals;

TEST(FloatTuple, GetByIndexRaisesPastTheLastComponent) {
  const FloatTuple4 t4 = FloatTuple4::init(1, 2, 3, 4);
  EXPECT_EQ(t4.get(3), 4.0f);
  EXPECT_EQ(FloatTuple3::init(5, 6, 7).get(2), 7.0f);
  EXPECT_EQ(FloatTuple2::init(8, 9).get(1), 9.0f);
  struct Case {
    std::function<float()> get;
    const char* message;
  };
  // The index is unsigned, so -1 turns into 4294967295 and fails the same way as any index past
  // the end.
  const Case cases[] = {
      {[&] { return t4.get(4); }, "Index out of bounds in FloatTuple4"},
      {[&] { return t4.get(static_cast<uint32_t>(-1)); }, "Index out of bounds in FloatTuple4"},
      {[] { return FloatTuple3{}.get(3); }, "Index out of bounds in FloatTuple3"},
      {[] { return FloatTuple2{}.get(2); }, "Index out of bounds in FloatTuple2"},
  };
  for (const Case& c : cases) {
    EXPECT_RAISES(c.get(), c.message);
  }
}

TEST(StringBuilder, JoinPutsSeparatorsOnlyBetweenPieces) {
  StringBuilder none;
  EXPECT_EQ(none.join(", "), "");
  StringBuilder one;
  one.append("only");
  EXPECT_EQ(one.join("--"), "only");
  StringBuilder several;
  several.append("b");
  several.appendChar('d');
  // b, d becomes a, b, d here, and the next insert puts c at index 2, before d.
  several.insert(0, "a");
  several.insertChar(2, 'c');
  EXPECT_EQ(several.count(), 4);
  EXPECT_EQ(several.piece(2), "c");
  EXPECT_EQ(several.toString(), "abcd");
  EXPECT_EQ(several.joinChar(','), "a,b,c,d");
  EXPECT_EQ(several.join(" | "), "a | b | c | d");
  EXPECT_THROW(several.insert(6, "x"), Exception);
  EXPECT_THROW(several.piece(4), Exception);
}

TEST(Mutex, KindsByType) {
  // The temporary mutex dies at the end of the statement, so the cast pointer is only compared
  // with null and never kept.
  EXPECT_NE(dynamic_cast<MutexUnix*>(Mutex::create(MutexType::System).get()), nullptr);
  EXPECT_NE(dynamic_cast<NoOpMutex*>(Mutex::create(MutexType::NoOp).get()), nullptr);
  // The value 5 yields the global mutex, not null and not an exception.
  EXPECT_NE(dynamic_cast<GlobalMutex*>(Mutex::create(static_cast<MutexType>(5)).get()), nullptr);
  EXPECT_NE(dynamic_cast<RecursiveMutexUnix*>(RecursiveMutex::create().get()), nullptr);
}

TEST(Mutex, WithFreesOnlyAReceiverContext) {
  auto mutex = Mutex::create();
  int calls = 0;
  // The lambda captures nothing and its context is a bare heap block, so it reaches the counter
  // through this static pointer.
  static int* gCalls;
  gCalls = &calls;
  auto count = [](void*) { ++*gCalls; };
  // Receiver: freed after the call (ASan reports a leak otherwise).
  mutex->with(Closure<>{count, std::malloc(8), Owner::Receiver});
  // Sender: left alone; the test frees it.
  void* kept = std::malloc(8);
  mutex->with(Closure<>{count, kept, Owner::Sender});
  // Had with() freed a Sender context too, this would be a double free.
  std::free(kept);
  EXPECT_EQ(calls, 2);
  // The lock is released after the call: locking again does not block.
  mutex->lock();
  mutex->unlock();

  // A closure that raises leaves the mutex unlocked and its context freed.
  auto raise = [](void*) { Debug::error("raised inside the lock"); };
  EXPECT_THROW(mutex->with(Closure<>{raise, std::malloc(8), Owner::Receiver}), Exception);
  // tryLock() reports a mutex still held as a failed check, where lock() could hang the test.
  EXPECT_TRUE(static_cast<MutexUnix*>(mutex.get())->tryLock());
  mutex->unlock();
}

TEST(Mutex, RecursiveMutexReenters) {
  auto mutex = RecursiveMutex::create();
  mutex->lock();
  mutex->lock();
  mutex->unlock();
  mutex->unlock();
  // Another thread gets the lock only if both unlocks above took effect: each lock() needs its own
  // unlock().
  std::thread other([&] {
    mutex->lock();
    mutex->unlock();
  });
  other.join();
}

TEST(MutexStress, GlobalHandlesExcludeEachOther) {
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each thread makes its own handle, yet all must share one lock: counter is a plain int, and
      // lost increments would leave it below 4 * 2000 = 8000.
      auto handle = Mutex::create(MutexType::Global);
      for (int i = 0; i < 2000; ++i) handle->with([&] { ++counter; });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 8000);
}

TEST(Condition, TimedWaitReportsTimeOutAndSignal) {
  auto mutex = Mutex::create();
  Condition condition;
  mutex->lock();
  const auto start = std::chrono::steady_clock::now();
  // The bound is in seconds, so 0.02 is 20 ms. The caller holds the mutex before the wait and
  // again after it, which is why one unlock() ends the test.
  EXPECT_FALSE(condition.timedWait(*mutex, 0.02));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 19ms);
  // A negative or NaN bound counts as timed out and must not block.
  EXPECT_FALSE(condition.timedWait(*mutex, -1.0));
  EXPECT_FALSE(condition.timedWait(*mutex, std::nan("")));
  mutex->unlock();
}

TEST(ConditionStress, SignalWakesAWaiterOnItsPredicate) {
  std::mutex mutex;
  Condition condition;
  bool ready = false;
  std::thread waiter([&] {
    // The flag is tested under the lock before each wait, so a wake-up without cause, or a signal
    // sent before this thread waits, does no harm.
    std::unique_lock<std::mutex> lock(mutex);
    while (!ready) condition.timedWait(lock, 10.0);
  });
  // Makes it likely, not certain, that the waiter already sleeps; the result is the same either
  // way.
  std::this_thread::sleep_for(5ms);
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Set under the mutex, so the change cannot fall between the waiter's test of the flag and its
    // sleep.
    ready = true;
  }
  condition.signal();
  waiter.join();
  EXPECT_TRUE(ready);
}

TEST(ThreadStress, TimedJoinUsesTheEndFlag) {
  std::atomic<bool> release{false};
  Thread thread([&] {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  EXPECT_FALSE(thread.finished());
  thread.start();
  // The thread cannot end while release is false, so both short joins must time out; a bound of 0
  // just asks.
  EXPECT_FALSE(thread.timedJoin(5));
  EXPECT_FALSE(thread.timedJoin(0));
  release = true;
  // A bound no run reaches: the thread ends during the bounded wait, however slowly it
  // is scheduled.
  EXPECT_TRUE(thread.timedJoin(600000));
  EXPECT_TRUE(thread.finished());
  // Joined already: a further timed join answers at once from the flag.
  EXPECT_TRUE(thread.timedJoin(1));
  // A thread object runs once: starting it again raises even after the first run was joined.
  EXPECT_THROW(thread.start(), Exception);
}

TEST(ThreadStress, DetachedThreadOutlivesItsObject) {
  // Shared with the thread, which may still be inside set_value when the wait returns.
  auto ran = std::make_shared<std::promise<void>>();
  std::future<void> done = ran->get_future();
  {
    Thread thread([ran] { ran->set_value(); });
    thread.start();
    // The object is destroyed right after this, and the wait below shows that the function still
    // runs to its end.
    thread.detach();
  }
  done.wait();
}

}  // namespace
}  // namespace stelmar
