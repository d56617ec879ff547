#include "base/Promise.h"

#include "base/Condition.h"
#include "base/Debug.h"

namespace stelmar {

bool Promise::waitAll(const std::vector<Promise*>& promises, TimeSpan timeout) {
  for (Promise* promise : promises) {
    const bool done = timeout == TimeSpan::maximum() ? promise->wait() : promise->waitFor(timeout);
    if (!done) {
      return false;
    }
  }
  return true;
}

void ConditionPromise::signal() {
  std::lock_guard<std::mutex> guard(signalMutex_);
  done_ = true;
  condition_.notify_all();
}

bool ConditionPromise::wait() {
  std::unique_lock<std::mutex> lock(signalMutex_);
  condition_.wait(lock, [this] { return done_; });
  return true;
}

bool ConditionPromise::waitFor(TimeSpan) { Debug::error("Timed wait is not supported for ConditionPromise"); }

bool ConditionPromise::isDone() const {
  std::lock_guard<std::mutex> guard(signalMutex_);
  return done_;
}

struct ThreadPromise::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  PromiseState state = PromiseState::Pending;
  bool finished = false;     // the function has returned
  bool joinClaimed = false;  // one waiter (or the destructor) joins
  bool joined = false;
  std::thread thread;
};

std::unique_ptr<ThreadPromise> ThreadPromise::create(std::function<void()> function) {
  auto promise = std::unique_ptr<ThreadPromise>(new ThreadPromise);
  auto shared = std::make_shared<Shared>();
  promise->shared_ = shared;
  // Under the mutex, so no waiter reads the thread handle while it is being assigned.
  std::lock_guard<std::mutex> guard(shared->mutex);
  shared->thread = std::thread([shared, function = std::move(function)]() mutable {
    function();
    function = nullptr;  // release what the function holds before anyone sees the end
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->state == PromiseState::Pending) {
      shared->state = PromiseState::Done;
    }
    shared->finished = true;
    shared->changed.notify_all();
  });
  return promise;
}

ThreadPromise::~ThreadPromise() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  if (shared_->joinClaimed) {
    return;  // joined already (no other waiter may still be running)
  }
  shared_->joinClaimed = true;
  if (shared_->finished) {
    lock.unlock();
    shared_->thread.join();
  } else {
    // Still running: the thread owns the shared state from here on.
    shared_->thread.detach();
  }
}

bool ThreadPromise::waitFor(TimeSpan timeout) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  if (!waitForSpan(shared_->changed, lock, timeout, [this] { return shared_->finished; })) {
    return false;
  }
  if (!shared_->joinClaimed) {
    shared_->joinClaimed = true;
    lock.unlock();
    shared_->thread.join();  // never with the mutex held
    lock.lock();
    shared_->joined = true;
    shared_->changed.notify_all();
  } else {
    shared_->changed.wait(lock, [this] { return shared_->joined; });
  }
  return shared_->state == PromiseState::Done;
}

bool ThreadPromise::cancel() {
  std::lock_guard<std::mutex> guard(shared_->mutex);
  if (shared_->state == PromiseState::Pending) {
    shared_->state = PromiseState::Cancelled;  // the thread itself is never cancelled
  }
  return shared_->state == PromiseState::Cancelled;
}

}  // namespace stelmar
