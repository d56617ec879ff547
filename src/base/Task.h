#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/Closure.h"
#include "base/RefCounted.h"
#include "base/TimeSpan.h"

namespace stelmar {

// Shared by tasks and the thread promises.
enum class PromiseState : int32_t {
  Pending = 0,  // queued or running
  Done = 1,
  Cancelled = 2,
};

// A piece of work for a worker: run does the work and then completes the task. Tasks
// are counted: the submitter and the pool's queue each hold one, so a task lives until
// the last of them lets go. Dropping the submitter's hold ("freeing" the task) while the
// task is queued, running or cancelled-but-still-queued therefore never releases it
// under the worker, and the lock it waits with is its own, so it never outlives it.
class Task : public RefCounted {
 public:
  PromiseState state() const;

  virtual void run() = 0;

  // Pending becomes done (a cancelled task stays cancelled); wakes every waiter.
  void complete();
  // Blocks until the task is no longer pending; true when done.
  bool wait();
  // Waits at most the timeout (TimeSpan::maximum: no limit); true only when done.
  bool waitFor(TimeSpan timeout);
  // Pending becomes cancelled; answers whether it changed the state. The closure still
  // runs (or finishes) on its worker; waits then answer false.
  bool cancel();

 protected:
  Task() = default;

 private:
  mutable std::mutex mutex_;
  std::condition_variable condition_;
  PromiseState state_ = PromiseState::Pending;
};

// Runs an action.
class ActionTask final : public Task {
 public:
  static Ref<ActionTask> create(std::function<void()> action);
  // The C form: the context is freed with the task when the owner is Receiver.
  static Ref<ActionTask> create(Closure<> closure);

  void run() override;

 private:
  explicit ActionTask(std::function<void()> action) : action_(std::move(action)) {}
  std::function<void()> action_;
};

// Runs a producer that writes one value; the result reads zero until the task is done.
template <typename T>
class ResultTask final : public Task {
 public:
  using Producer = std::function<void(T* out)>;

  static Ref<ResultTask> create(Producer producer) { return Ref<ResultTask>::share(new ResultTask(std::move(producer))); }

  void run() override {
    T value{};
    producer_(&value);
    result_ = std::move(value);
    complete();  // orders the write before every reader that saw the done state
  }

  // The result when the task is done, else the fallback.
  T resultOr(const T& fallback) const { return state() == PromiseState::Done ? result_ : fallback; }

 private:
  explicit ResultTask(Producer producer) : producer_(std::move(producer)) {}
  Producer producer_;
  T result_{};
};

// Wraps a C closure in an action that frees its context when the action is destroyed
// and the owner is Receiver.
std::function<void()> closureAction(Closure<> closure);

}  // namespace stelmar
