// Thread pool round trips and reference counting, each next to the standard-library way
// of doing the same thing.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "base/ByteBuffer.h"
#include "base/ThreadPool.h"

namespace {

using namespace stelmar;

// Submit an empty closure to a one-worker pool and wait on its promise.
void BM_PoolPromiseRoundTrip(benchmark::State& state) {
  auto pool = SequentialThreadPool::create();
  for (auto _ : state) {
    pool->promise([] {})->wait();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolPromiseRoundTrip)->UseRealTime();

// The same round trip through std::async, which starts a thread per call.
void BM_StdAsyncRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    std::async(std::launch::async, [] {}).wait();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdAsyncRoundTrip)->UseRealTime();

// The floor: a hand-written hand-off to one waiting thread and back with one mutex and
// two condition variables, no allocation.
void BM_MutexConditionHandOff(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable posted, finished;
  bool work = false, done = false, stop = false;
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      posted.wait(lock, [&] { return work || stop; });
      if (stop) return;
      work = false;
      done = true;
      finished.notify_one();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    work = true;
    posted.notify_one();
    finished.wait(lock, [&] { return done; });
    done = false;
  }
  {
    std::lock_guard<std::mutex> guard(mutex);
    stop = true;
  }
  posted.notify_one();
  worker.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexConditionHandOff)->UseRealTime();

// One increment and one decrement of a counter that every thread shares.
Ref<ByteBuffer>* gBuffer = nullptr;
std::shared_ptr<int>* gShared = nullptr;

void BM_ReferenceCounterIncDec(benchmark::State& state) {
  if (state.thread_index() == 0) {
    gBuffer = new Ref<ByteBuffer>(ByteBuffer::allocate(16));
  }
  // Google Benchmark starts the timed loops of all threads together after setup.
  for (auto _ : state) {
    ByteBuffer* buffer = gBuffer->get();
    buffer->increment();
    buffer->decrement();
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete gBuffer;
    gBuffer = nullptr;
  }
}
BENCHMARK(BM_ReferenceCounterIncDec)->Threads(1)->Threads(8)->UseRealTime();

void BM_SharedPtrCopy(benchmark::State& state) {
  if (state.thread_index() == 0) {
    gShared = new std::shared_ptr<int>(std::make_shared<int>(1));
  }
  for (auto _ : state) {
    std::shared_ptr<int> copy = *gShared;
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete gShared;
    gShared = nullptr;
  }
}
BENCHMARK(BM_SharedPtrCopy)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
