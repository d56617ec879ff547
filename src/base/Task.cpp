/*
 * Runs queued work and reports its end through one state guarded by the task's mutex. A worker
 * calls run(), which performs the action and then calls complete(); waiters sleep on the condition
 * until the state leaves Pending. Done and Cancelled are final: neither complete() nor cancel()
 * moves a task from one to the other.
 */
#include "base/Task.h"

#include <cstdlib>
#include <memory>

#include "base/Condition.h"

namespace stelmar {

PromiseState Task::state() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return state_;
}

void Task::complete() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (state_ != PromiseState::Cancelled) {
    state_ = PromiseState::Done;
  }
  // Sent for a cancelled task too, because cancel() itself notifies no one.
  condition_.notify_all();
}

bool Task::wait() { return waitFor(TimeSpan::maximum()); }

bool Task::waitFor(TimeSpan timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  waitForSpan(condition_, lock, timeout, [this] { return state_ != PromiseState::Pending; });
  // After a timeout the state is still Pending, so this answers false just as for a cancelled
  // task.
  return state_ == PromiseState::Done;
}

bool Task::cancel() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (state_ != PromiseState::Pending) {
    return false;
  }
  state_ = PromiseState::Cancelled;
  return true;
}

Ref<ActionTask> ActionTask::create(std::function<void()> action) {
  return Ref<ActionTask>::share(new ActionTask(std::move(action)));
}

Ref<ActionTask> ActionTask::create(Closure<> closure) { return create(closureAction(closure)); }

void ActionTask::run() {
  if (action_) action_();
  complete();
}

namespace {

struct OwnedClosure {
  explicit OwnedClosure(Closure<> c) : closure(c) {}
  // A copy would free the same context twice.
  OwnedClosure(const OwnedClosure&) = delete;
  OwnedClosure& operator=(const OwnedClosure&) = delete;
  ~OwnedClosure() {
    if (closure.owner == Owner::Receiver && closure.context != nullptr) std::free(closure.context);
  }
  Closure<> closure;
};

}  // namespace

std::function<void()> closureAction(Closure<> closure) {
  // std::function copies its callable, so the copies share one holder and the context is freed
  // when the last copy goes.
  auto owned = std::make_shared<OwnedClosure>(closure);
  return [owned] { owned->closure(); };
}

}  // namespace stelmar
