#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Task.h"
#include "base/TimeSpan.h"

namespace stelmar {

// Something a thread can wait for: the end of a task, a GPU fence, a signal, or nothing.
// TimeSpan::maximum means no time limit. Freeing a promise while another thread still
// waits on it is not allowed.
class Promise {
 public:
  virtual ~Promise() = default;
  Promise(const Promise&) = delete;
  Promise& operator=(const Promise&) = delete;

  // True when the awaited thing is done within the timeout. A timed-out wait is not an
  // error: the promise stays usable and a later wait may still answer true.
  virtual bool waitFor(TimeSpan timeout) = 0;
  virtual bool wait() { return waitFor(TimeSpan::maximum()); }
  virtual bool cancel() { return false; }

  // Waits on each in order, each with the whole timeout, and stops at the first false.
  static bool waitAll(const std::vector<Promise*>& promises, TimeSpan timeout);

 protected:
  Promise() = default;
  // Guards the state of kinds that have one (the GPU fence kinds use it too).
  std::mutex& mutex() const { return mutex_; }

 private:
  mutable std::mutex mutex_;
};

// A promise without a value: the base of the kinds below and of the GPU fence promises.
class VoidPromise : public Promise {
 protected:
  VoidPromise() = default;
};

// A promise that also delivers a value once it is done.
template <typename T>
class Future : public Promise {
 public:
  // Waits; writes the result, or the fallback when the wait answered false. A null out
  // writes nothing.
  void get(T* out, const T& fallback) {
    T value = wait() ? resultOr(fallback) : fallback;
    if (out != nullptr) *out = std::move(value);
  }
  void getFor(T* out, TimeSpan timeout, const T& fallback) {
    T value = waitFor(timeout) ? resultOr(fallback) : fallback;
    if (out != nullptr) *out = std::move(value);
  }
  // The value, or the fallback when there is none (yet).
  virtual void result(T* out, const T& fallback) = 0;

  T resultOr(const T& fallback) {
    T value = fallback;
    result(&value, fallback);
    return value;
  }

 protected:
  Future() = default;
};

// Already done.
class CompletedPromise final : public VoidPromise {
 public:
  static std::unique_ptr<CompletedPromise> create() { return std::unique_ptr<CompletedPromise>(new CompletedPromise); }
  bool waitFor(TimeSpan) override { return true; }

 private:
  CompletedPromise() = default;
};

// Every wait is answered by a function of the timeout.
class FunctionPromise final : public VoidPromise {
 public:
  using Function = std::function<bool(TimeSpan timeout)>;
  static std::unique_ptr<FunctionPromise> create(Function function) {
    return std::unique_ptr<FunctionPromise>(new FunctionPromise(std::move(function)));
  }
  bool waitFor(TimeSpan timeout) override { return function_ ? function_(timeout) : false; }

 private:
  explicit FunctionPromise(Function function) : function_(std::move(function)) {}
  Function function_;
};

// Done once another thread signals it. Only the untimed wait is supported.
class ConditionPromise final : public VoidPromise {
 public:
  static std::unique_ptr<ConditionPromise> create() { return std::unique_ptr<ConditionPromise>(new ConditionPromise); }

  void signal();
  // Blocks until signal has been called (looping over spurious wake-ups).
  bool wait() override;
  // Raises "Timed wait is not supported for ConditionPromise".
  bool waitFor(TimeSpan timeout) override;
  bool isDone() const;

 private:
  ConditionPromise() = default;
  mutable std::mutex signalMutex_;
  std::condition_variable condition_;
  bool done_ = false;
};

// Runs a function on a thread of its own, started at once. Any number of threads may
// wait: the first that finds the thread ended joins it and the others wait for that
// join. Freed while the thread still runs, the promise detaches it; the thread keeps the
// state it shares with the promise alive until it ends.
class ThreadPromise final : public VoidPromise {
 public:
  static std::unique_ptr<ThreadPromise> create(std::function<void()> function);
  static std::unique_ptr<ThreadPromise> create(Closure<> closure) { return create(closureAction(closure)); }
  ~ThreadPromise() override;

  bool waitFor(TimeSpan timeout) override;
  // Pending becomes cancelled (the function still runs to its end); answers whether the
  // promise is now cancelled.
  bool cancel() override;

  struct Shared;  // state shared with the running thread

 private:
  ThreadPromise() = default;
  std::shared_ptr<Shared> shared_;
};

// A thread that produces one value.
template <typename T>
class ThreadFuture final : public Future<T> {
 public:
  using Producer = std::function<void(T* out)>;
  static std::unique_ptr<ThreadFuture> create(Producer producer) {
    auto future = std::unique_ptr<ThreadFuture>(new ThreadFuture);
    auto box = future->value_;
    future->thread_ = ThreadPromise::create([box, producer = std::move(producer)] {
      T value{};
      producer(&value);
      *box = std::move(value);
    });
    return future;
  }

  bool waitFor(TimeSpan timeout) override { return thread_->waitFor(timeout); }
  // Marks a pending future cancelled and, as the system's futures do, answers false.
  bool cancel() override {
    thread_->cancel();
    return false;
  }
  // The value once the thread has completed (a zero-timeout wait observes the end).
  void result(T* out, const T& fallback) override {
    const bool done = thread_->waitFor(TimeSpan::zero());
    if (out != nullptr) *out = done ? *value_ : fallback;
  }

 private:
  ThreadFuture() : value_(std::make_shared<T>()) {}
  std::shared_ptr<T> value_;
  std::unique_ptr<ThreadPromise> thread_;
};

// Waits on a pool task; owns the submitter's hold on it.
class TaskPromise final : public VoidPromise {
 public:
  static std::unique_ptr<TaskPromise> create(Ref<ActionTask> task) {
    return std::unique_ptr<TaskPromise>(new TaskPromise(std::move(task)));
  }
  bool waitFor(TimeSpan timeout) override { return task_->waitFor(timeout); }
  bool wait() override { return task_->wait(); }
  bool cancel() override { return task_->cancel(); }
  const Ref<ActionTask>& task() const { return task_; }

 private:
  explicit TaskPromise(Ref<ActionTask> task) : task_(std::move(task)) {}
  Ref<ActionTask> task_;
};

template <typename T>
class TaskFuture final : public Future<T> {
 public:
  static std::unique_ptr<TaskFuture> create(Ref<ResultTask<T>> task) {
    return std::unique_ptr<TaskFuture>(new TaskFuture(std::move(task)));
  }
  bool waitFor(TimeSpan timeout) override { return task_->waitFor(timeout); }
  bool wait() override { return task_->wait(); }
  bool cancel() override { return task_->cancel(); }
  void result(T* out, const T& fallback) override {
    T value = task_->resultOr(fallback);
    if (out != nullptr) *out = std::move(value);
  }

 private:
  explicit TaskFuture(Ref<ResultTask<T>> task) : task_(std::move(task)) {}
  Ref<ResultTask<T>> task_;
};

}  // namespace stelmar
