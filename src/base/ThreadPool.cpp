#include "base/ThreadPool.h"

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

void SequentialThreadPool::runAndWait(std::function<void()> action) { promise(std::move(action))->wait(); }

void SequentialThreadPool::waitForAll() {
  promise([] {})->wait();
}

}  // namespace stelmar
