/*
 * Runs a function on a platform thread and records its end in a state block shared by the object
 * and the thread. start() moves the function into the thread, so an object starts at most once.
 * timedJoin() and finished() rely on the recorded flag, while join() uses the platform thread
 * itself.
 */
#include "base/Thread.h"

#include <chrono>

#include "base/Condition.h"
#include "base/Debug.h"

namespace stelmar {

Thread::Thread(std::function<void()> body) : body_(std::move(body)), state_(std::make_shared<State>()) {}

Thread::~Thread() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void Thread::start() {
  if (started()) {
    Debug::error("Thread: already started");
  }
  started_ = true;
  // The thread keeps the state alive itself, so a detached thread may outlive this object.
  thread_ = std::thread([body = std::move(body_), state = state_] {
    body();
    // The flag changes under the mutex, so a waiter cannot miss the notification between testing
    // done and going to sleep.
    std::lock_guard<std::mutex> guard(state->mutex);
    state->done = true;
    state->ended.notify_all();
  });
}

void Thread::join() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

bool Thread::timedJoin(double milliseconds) {
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!state_->done) {
      // Written as a negation so that NaN, like zero and negative limits, only polls the flag.
      if (!(milliseconds > 0)) {
        return false;
      }
      // Very long limits wait without a deadline, so they are never converted to a clock duration.
      if (milliseconds / 1000.0 > Condition::kUnboundedSeconds) {
        state_->ended.wait(lock, [&] { return state_->done; });
      } else {
        const auto limit = std::chrono::duration<double, std::milli>(milliseconds);
        if (!state_->ended.wait_for(lock, limit, [&] { return state_->done; })) {
          return false;
        }
      }
    }
  }
  // The function has already returned, so this waits only for the thread's last steps; after
  // detach() it does nothing.
  join();
  return true;
}

void Thread::detach() {
  if (thread_.joinable()) {
    thread_.detach();
  }
}

bool Thread::finished() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->done;
}

}  // namespace stelmar
