#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Promise.h"
#include "base/ThreadPool.h"
#include "Raises.h"

namespace stelmar {
namespace {

using namespace std::chrono_literals;

// Holds a worker inside a task until the test opens it.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> guard(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(Promise, CompletedAndFunctionPromises) {
  auto completed = CompletedPromise::create();
  EXPECT_TRUE(completed->wait());
  EXPECT_TRUE(completed->waitFor(TimeSpan::zero()));
  EXPECT_FALSE(completed->cancel());

  TimeSpan seen;
  auto function = FunctionPromise::create([&](TimeSpan timeout) {
    seen = timeout;
    return timeout < TimeSpan::oneSecond();
  });
  EXPECT_TRUE(function->waitFor(TimeSpan::oneMillisecond()));
  EXPECT_EQ(seen, TimeSpan::oneMillisecond());
  EXPECT_FALSE(function->wait());
  EXPECT_EQ(seen, TimeSpan::maximum());
}

TEST(Promise, WaitAllStopsAtTheFirstFalse) {
  int calls[3] = {0, 0, 0};
  std::vector<std::unique_ptr<Promise>> owned;
  for (int i = 0; i < 3; ++i) {
    owned.push_back(FunctionPromise::create([&calls, i](TimeSpan) {
      ++calls[i];
      return i != 1;
    }));
  }
  std::vector<Promise*> list{owned[0].get(), owned[1].get(), owned[2].get()};
  EXPECT_FALSE(Promise::waitAll(list, TimeSpan::oneSecond()));
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 0);
  EXPECT_TRUE(Promise::waitAll({}, TimeSpan::zero()));
  auto a = CompletedPromise::create();
  auto b = CompletedPromise::create();
  EXPECT_TRUE(Promise::waitAll({a.get(), b.get()}, TimeSpan::maximum()));
}

TEST(ConditionPromise, SignalBeforeWaitAndTimedWaitRaises) {
  auto promise = ConditionPromise::create();
  EXPECT_FALSE(promise->isDone());
  promise->signal();
  EXPECT_TRUE(promise->wait());
  EXPECT_RAISES(promise->waitFor(TimeSpan::oneSecond()), "Timed wait is not supported for ConditionPromise");
}

TEST(ConditionPromiseStress, WaitersBlockUntilTheSignal) {
  for (int round = 0; round < 50; ++round) {
    auto promise = ConditionPromise::create();
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
      waiters.emplace_back([&] {
        // A wake-up that finds the promise not done never ends the wait.
        EXPECT_TRUE(promise->wait());
        EXPECT_TRUE(promise->isDone());
        ++woken;
      });
    }
    std::this_thread::sleep_for(100us);
    EXPECT_EQ(woken.load(), 0);
    promise->signal();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
  }
}

TEST(ThreadPromise, WaitsTimedAndUntimed) {
  Gate gate;
  auto promise = ThreadPromise::create([&] { gate.pass(); });
  EXPECT_FALSE(promise->waitFor(TimeSpan::fromMilliseconds(5)));
  EXPECT_FALSE(promise->waitFor(TimeSpan::zero()));
  gate.open();
  EXPECT_TRUE(promise->wait());
  EXPECT_TRUE(promise->waitFor(TimeSpan::zero()));  // already joined: answers from the flag
  EXPECT_FALSE(promise->cancel());
}

TEST(ThreadPromise, CancelledPromiseAnswersFalseAfterItsFunctionRan) {
  Gate gate;
  std::atomic<bool> ran{false};
  auto promise = ThreadPromise::create([&] {
    gate.pass();
    ran = true;
  });
  EXPECT_TRUE(promise->cancel());
  EXPECT_TRUE(promise->cancel());  // stays cancelled
  gate.open();
  EXPECT_FALSE(promise->wait());
  EXPECT_TRUE(ran);
}

TEST(ThreadPromiseStress, SeveralWaitersShareOneJoin) {
  for (int round = 0; round < 50; ++round) {
    Gate gate;
    auto promise = ThreadPromise::create([&] { gate.pass(); });
    std::vector<std::thread> waiters;
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back([&, i] {
        const bool answer = i % 2 == 0 ? promise->wait() : promise->waitFor(TimeSpan::fromSeconds(30));
        EXPECT_TRUE(answer);
        ++done;
      });
    }
    gate.open();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(done.load(), 4);
  }
}

TEST(ThreadPromiseStress, FreedWhileRunningIsReclaimedByItsThread) {
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> done = finished->get_future();
  {
    auto promise = ThreadPromise::create([gate, finished] {
      gate->pass();
      finished->set_value();
    });
  }  // detached; the thread keeps what it shares alive
  gate->open();
  done.wait();
}

TEST(ThreadFuture, DeliversTheProducedValue) {
  Gate gate;
  auto future = ThreadFuture<int>::create([&](int* out) {
    gate.pass();
    *out = 42;
  });
  int value = -1;
  future->result(&value, 7);
  EXPECT_EQ(value, 7);
  future->getFor(&value, TimeSpan::fromMilliseconds(2), 9);
  EXPECT_EQ(value, 9);
  gate.open();
  future->get(&value, 0);
  EXPECT_EQ(value, 42);
  future->get(nullptr, 0);
  EXPECT_FALSE(future->cancel());
}

TEST(Task, StatesAndTimedWaits) {
  Ref<ActionTask> task = ActionTask::create([] {});
  EXPECT_EQ(task->state(), PromiseState::Pending);
  EXPECT_FALSE(task->waitFor(TimeSpan::zero()));
  EXPECT_FALSE(task->waitFor(TimeSpan::fromTicks(-5)));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(task->waitFor(TimeSpan::fromMilliseconds(20)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 19ms);
  task->run();
  EXPECT_EQ(task->state(), PromiseState::Done);
  EXPECT_TRUE(task->wait());
  EXPECT_TRUE(task->waitFor(TimeSpan::zero()));
  EXPECT_FALSE(task->cancel());  // finished: nothing changes
  EXPECT_EQ(task->state(), PromiseState::Done);

  Ref<ActionTask> cancelled = ActionTask::create([] {});
  EXPECT_TRUE(cancelled->cancel());
  EXPECT_FALSE(cancelled->cancel());
  cancelled->run();
  EXPECT_EQ(cancelled->state(), PromiseState::Cancelled);
  EXPECT_FALSE(cancelled->wait());
}

double threadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

TEST(Task, TimedWaitSleepsInsteadOfPolling) {
  Ref<ActionTask> task = ActionTask::create([] {});
  const double before = threadCpuMilliseconds();
  EXPECT_FALSE(task->waitFor(TimeSpan::fromMilliseconds(100)));
  // A condition wait costs next to no processor time; polling with 1 us sleeps costs
  // tens of milliseconds over the same 100 ms. 20 ms leaves room for a loaded machine.
  EXPECT_LT(threadCpuMilliseconds() - before, 20.0);
}

TEST(Task, ClosureContextIsFreedWithTheTask) {
  static std::atomic<int> calls{0};
  auto count = [](void*) { ++calls; };
  {
    Ref<ActionTask> task = ActionTask::create(Closure<>{count, std::malloc(16), Owner::Receiver});
    task->run();
  }  // ASan reports the context if it leaked
  EXPECT_EQ(calls.load(), 1);
}

TEST(ThreadPool, OneWorkerRunsInSubmissionOrder) {
  auto pool = SequentialThreadPool::create();
  EXPECT_EQ(pool->threadCount(), 1);
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) {
    pool->run([&order, i] { order.push_back(i); });
  }
  pool->waitForAll();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);

  bool ran = false;
  pool->runAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(ThreadPool, FutureResultIsTheFallbackUntilTheTaskRan) {
  auto pool = ThreadPool::create(2);
  Gate gate;
  auto future = pool->future<int>([&](int* out) {
    gate.pass();
    *out = 5;
  });
  int value = -1;
  future->result(&value, -2);
  EXPECT_EQ(value, -2);
  gate.open();
  future->get(&value, -3);
  EXPECT_EQ(value, 5);
}

TEST(ThreadPool, NoWorkersRunNothing) {
  auto pool = ThreadPool::create(0);
  EXPECT_EQ(pool->threadCount(), 0);
  std::atomic<bool> ran{false};
  auto promise = pool->promise([&] { ran = true; });
  EXPECT_FALSE(promise->waitFor(TimeSpan::fromMilliseconds(2)));
  EXPECT_FALSE(ran);
}

TEST(ThreadPool, ForEachRunsEveryIndexOnce) {
  struct Case {
    int32_t workers;
    int32_t count;
  };
  // No workers and a single index leave everything to the caller; a count of 0 or below
  // runs nothing.
  for (const Case c : {Case{0, 5}, Case{3, 1}, Case{3, 0}, Case{3, -2}, Case{2, 7}, Case{4, 257}}) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.count << " jobs");
    auto pool = ThreadPool::create(c.workers);
    std::vector<std::atomic<int>> runs(static_cast<size_t>(std::max(c.count, 0)));
    std::atomic<int> onCaller{0};
    const std::thread::id caller = std::this_thread::get_id();
    pool->forEach(c.count, [&](int32_t i) {
      ++runs[static_cast<size_t>(i)];
      if (std::this_thread::get_id() == caller) ++onCaller;
    });
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
    if (c.workers == 0 || c.count == 1) {
      EXPECT_EQ(onCaller.load(), std::max(c.count, 0));
    }
  }
}

TEST(ThreadPoolStress, ForEachNeedsNoFreeWorkerAndItsLateHelpersTouchNothing) {
  // Every worker is held in a task: the caller must run all jobs itself and return while
  // its helpers still wait in the queue; once released they find no index left and must
  // not touch the job, which has gone with the caller's frame (ASan / TSan watch this).
  for (int round = 0; round < 20; ++round) {
    auto pool = ThreadPool::create(3);
    Gate gate;
    std::atomic<int> held{0};
    for (int i = 0; i < 3; ++i) {
      pool->run([&] {
        ++held;
        gate.pass();
      });
    }
    while (held.load() < 3) std::this_thread::yield();
    std::vector<int> values(50, 0);
    {
      std::vector<int> scale(50, round);
      const std::function<void(int32_t)> job = [&values, &scale](int32_t i) {
        values[static_cast<size_t>(i)] = scale[static_cast<size_t>(i)] + i;
      };
      pool->forEach(50, job);
    }
    for (int i = 0; i < 50; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], round + i);
    gate.open();
    pool.reset();  // the helpers are run or dropped, either way harmlessly
  }
}

TEST(ThreadPoolStress, ForEachCallersShareOnePool) {
  // Plain writes into each caller's own slots: the caller's return must be ordered after
  // every job's write, whichever thread ran it.
  auto pool = ThreadPool::create(4);
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&pool, c] {
      for (int round = 0; round < 100; ++round) {
        std::vector<int> slots(static_cast<size_t>(1 + (c * 7 + round) % 40), -1);
        pool->forEach(static_cast<int32_t>(slots.size()),
                      [&slots, round](int32_t i) { slots[static_cast<size_t>(i)] = round + i; });
        for (size_t i = 0; i < slots.size(); ++i) ASSERT_EQ(slots[i], round + static_cast<int>(i));
      }
    });
  }
  for (std::thread& t : callers) t.join();
}

TEST(ThreadPoolStress, FreeingThePoolRunsNoQueuedTask) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> ran{0};
    std::atomic<bool> started{false};
    auto pool = SequentialThreadPool::create();
    const ThreadPool* raw = pool.get();
    // The running task ends only once the shutdown has cancelled the queue, so the
    // worker can never reach the queued tasks before that, however slow the machine.
    auto blocking = pool->promise([&ran, &started, raw] {
      started = true;
      while (!raw->stopping()) std::this_thread::yield();
      ++ran;
    });
    for (int i = 0; i < 10; ++i) pool->run([&] { ++ran; });
    auto queued = pool->promise([&] { ++ran; });
    auto future = pool->future<int>([](int* out) { *out = 1; });
    while (!started) std::this_thread::yield();
    pool.reset();  // cancels the queue, the running task finishes, the queued ones never run
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(blocking->waitFor(TimeSpan::zero()));
    // Waits on a task that was dropped unrun answer false instead of blocking forever.
    EXPECT_FALSE(queued->wait());
    int value = -1;
    future->get(&value, 7);
    EXPECT_EQ(value, 7);
  }
}

TEST(ThreadPoolStress, CancelledQueuedTasksAreReleasedOnlyAfterTheWorkerPassed) {
  // The submitter gives up cancelled tasks while they are still queued behind a
  // blocked task; the worker must still find them alive (ASan / TSan watch this).
  for (int round = 0; round < 20; ++round) {
    auto pool = SequentialThreadPool::create();
    Gate gate;
    std::atomic<int> ran{0};
    pool->run([&] { gate.pass(); });
    for (int i = 0; i < 20; ++i) {
      auto promise = pool->promise([&] { ++ran; });
      EXPECT_TRUE(promise->cancel());
      EXPECT_FALSE(promise->waitFor(TimeSpan::zero()));
    }  // every promise (and its hold on the task) is gone here
    gate.open();
    pool->waitForAll();
    EXPECT_EQ(ran.load(), 20);  // cancelling never stops the closure
  }
}

TEST(ThreadPoolStress, ManyProducersAndWaiters) {
  auto pool = ThreadPool::create(4);
  std::atomic<int> sum{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    producers.emplace_back([&] {
      std::vector<std::unique_ptr<Promise>> promises;
      for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) {
          pool->run([&] { sum += 1; });
        } else {
          promises.push_back(pool->promise([&] { sum += 1; }));
        }
      }
      for (size_t i = 0; i < promises.size(); ++i) {
        EXPECT_TRUE(i % 2 == 0 ? promises[i]->wait() : promises[i]->waitFor(TimeSpan::fromSeconds(60)));
      }
    });
  }
  for (auto& t : producers) t.join();
  pool.reset();  // joins the workers; fire-and-forget tasks already dequeued finish first
  EXPECT_LE(sum.load(), 800);
  EXPECT_GE(sum.load(), 4 * 133);
}

TEST(SequentialThreadPoolStress, EachPostersOrderIsKept) {
  auto pool = SequentialThreadPool::create();
  std::vector<std::pair<int, int>> seen;  // touched only on the worker
  std::vector<std::thread> posters;
  for (int p = 0; p < 2; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < 300; ++i) pool->run([&seen, p, i] { seen.emplace_back(p, i); });
    });
  }
  for (auto& t : posters) t.join();
  pool->waitForAll();
  int next[2] = {0, 0};
  for (auto [p, i] : seen) {
    EXPECT_EQ(i, next[p]);
    next[p] = i + 1;
  }
  EXPECT_EQ(next[0], 300);
  EXPECT_EQ(next[1], 300);
}

}  // namespace
}  // namespace stelmar
