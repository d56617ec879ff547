#pragma once

#include <functional>
#include <memory>

#include "base/Closure.h"
#include "base/Condition.h"
#include "base/Mutex.h"

namespace stelmar {

// A condition bound to a mutex: wait until a predicate holds, with no lost wake-up as
// long as whoever makes the predicate true does so under the same mutex.
class WaitLock {
 public:
  // Waits with the given mutex, which stays the caller's; with null, creates its own.
  explicit WaitLock(Mutex* mutex = nullptr);

  void lock() { mutex_->lock(); }
  void unlock() { mutex_->unlock(); }

  // Locks, then waits while the predicate answers false. Returns with the mutex locked.
  void waitUntil(const std::function<bool()>& predicate);
  // The closure form frees the predicate's context afterwards when its owner is Receiver.
  void waitUntil(Closure<bool*> predicate);

  void with(Closure<> closure) { mutex_->with(closure); }
  template <typename F>
  void with(F&& function) {
    mutex_->with(std::forward<F>(function));
  }

  void signal();
  void broadcast();

  Mutex& mutex() { return *mutex_; }
  bool ownsMutex() const { return owned_ != nullptr; }

 private:
  std::unique_ptr<Mutex> owned_;
  Mutex* mutex_;
  Condition condition_;
};

}  // namespace stelmar
