#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/BlockingQueue.h"
#include "base/Closure.h"
#include "base/Promise.h"
#include "base/Task.h"
#include "base/Thread.h"

namespace stelmar {

// One worker thread: takes tasks from the pool's queue and runs them, one after the
// other, until the queue is cancelled. Destroying a worker joins its thread.
class Worker {
 public:
  explicit Worker(BlockingQueue<Ref<Task>>& queue);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

 private:
  Thread thread_;
};

// A fixed set of workers sharing one task queue. Work is submitted fire-and-forget
// (run), with a promise (promise) or with a future (future); with one worker tasks run
// strictly in submission order. Destroying the pool cancels the queue (tasks still
// queued never run; running ones finish), joins every worker and drops the queued tasks,
// cancelling them so that a promise or future still held on one answers false instead
// of waiting forever.
//
// The queue's mutex and a task's mutex are never held together: a task is enqueued
// before anyone waits on it, and workers run closures with no lock held.
class ThreadPool {
 public:
  // A count below 1 makes no workers: queued tasks never run (callers that queue tasks
  // pass at least 1), and forEach runs every job on its caller.
  explicit ThreadPool(int32_t threadCount);
  static std::unique_ptr<ThreadPool> create(int32_t threadCount) { return std::make_unique<ThreadPool>(threadCount); }
  virtual ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues a task the caller made; the caller keeps its own hold.
  void add(Ref<Task> task);

  void run(std::function<void()> action);
  void run(Closure<> closure) { run(closureAction(closure)); }

  std::unique_ptr<Promise> promise(std::function<void()> action);
  std::unique_ptr<Promise> promise(Closure<> closure) { return promise(closureAction(closure)); }

  template <typename T>
  std::unique_ptr<Future<T>> future(std::function<void(T* out)> producer) {
    Ref<ResultTask<T>> task = ResultTask<T>::create(std::move(producer));
    add(task);
    return TaskFuture<T>::create(std::move(task));
  }

  // Runs job(i) once for every i in [0, count) and returns when all have ended. The
  // calling thread takes indices like a worker instead of sleeping until they are done,
  // so the jobs start without waiting for a worker to wake and a pool without workers
  // runs them all on the caller. Indices are handed out in increasing order to whoever
  // asks next; jobs must not throw. Helpers that reach the queue after the last index
  // was taken end at once, without touching the caller's job.
  void forEach(int32_t count, const std::function<void(int32_t)>& job);

  int32_t threadCount() const { return static_cast<int32_t>(workers_.size()); }

  // True once the pool's destruction has cancelled the queue: no further task starts. A
  // long task may poll it to end early.
  bool stopping() const { return queue_.cancelled(); }

 private:
  BlockingQueue<Ref<Task>> queue_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

// A pool of exactly one worker: its tasks run one at a time in submission order.
class SequentialThreadPool : public ThreadPool {
 public:
  SequentialThreadPool() : ThreadPool(1) {}
  static std::unique_ptr<SequentialThreadPool> create() { return std::make_unique<SequentialThreadPool>(); }

  // Runs the action on the worker and returns after it has run. Never call these on the
  // pool's own worker: it would wait for itself.
  void runAndWait(std::function<void()> action);
  void runAndWait(Closure<> closure) { runAndWait(closureAction(closure)); }
  // Returns after everything queued before this call has run.
  void waitForAll();
};

}  // namespace stelmar
