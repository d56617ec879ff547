#include "base/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace stelmar {

Worker::Worker(BlockingQueue<Ref<Task>>& queue)
    : thread_([&queue] {
        // A null task means the queue was cancelled. The worker's hold on each task
        // ends when the loop moves on, after the task has completed.
        for (Ref<Task> task = queue.dequeueBlocking(); task; task = queue.dequeueBlocking()) {
          task->run();
        }
      }) {
  thread_.start();
}

Worker::~Worker() { thread_.join(); }

ThreadPool::ThreadPool(int32_t threadCount) {
  const int32_t n = threadCount > 0 ? threadCount : 0;
  workers_.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    workers_.push_back(std::make_unique<Worker>(queue_));
  }
}

ThreadPool::~ThreadPool() {
  queue_.cancel();
  workers_.clear();  // joins each worker in order
  // The tasks left in the queue never run. Completing them as cancelled wakes anyone
  // blocked on them; their closures are released with the queue's holds.
  for (Ref<Task> task = queue_.dequeueOr(nullptr); task; task = queue_.dequeueOr(nullptr)) {
    task->cancel();
    task->complete();
  }
}

void ThreadPool::add(Ref<Task> task) { queue_.enqueue(task); }

void ThreadPool::run(std::function<void()> action) { add(ActionTask::create(std::move(action))); }

std::unique_ptr<Promise> ThreadPool::promise(std::function<void()> action) {
  Ref<ActionTask> task = ActionTask::create(std::move(action));
  add(task);
  return TaskPromise::create(std::move(task));
}

namespace {

// One forEach call, shared by the caller and its helpers: a helper still queued when
// the caller returns keeps it alive and finds no index left.
struct EachRun {
  EachRun(int32_t n, const std::function<void(int32_t)>* j) : count(n), job(j) {}

  // Takes indices until none is left; the one that ends the last job wakes the caller.
  void work() {
    for (int32_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      (*job)(i);
      // acq_rel: every job's writes are ordered before the caller's return.
      if (ended.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> guard(mutex);
        done = true;
        allEnded.notify_all();
      }
    }
  }

  const int32_t count;
  // Read only for a taken index below count, which the caller outlives.
  const std::function<void(int32_t)>* const job;
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> ended{0};
  std::mutex mutex;  // guards done; no other lock is taken while it is held
  std::condition_variable allEnded;
  bool done = false;
};

}  // namespace

void ThreadPool::forEach(int32_t count, const std::function<void(int32_t)>& job) {
  if (count <= 0) return;
  auto run = std::make_shared<EachRun>(count, &job);
  // The caller is one of the hands, so one index needs no helper.
  const int32_t helpers = std::min(threadCount(), count - 1);
  for (int32_t i = 0; i < helpers; ++i) this->run([run] { run->work(); });
  run->work();
  std::unique_lock<std::mutex> lock(run->mutex);
  run->allEnded.wait(lock, [&run] { return run->done; });
}

void SequentialThreadPool::runAndWait(std::function<void()> action) { promise(std::move(action))->wait(); }

void SequentialThreadPool::waitForAll() {
  promise([] {})->wait();
}

}  // namespace stelmar
