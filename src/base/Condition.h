#pragma once

#include <chrono>
#include <cmath>
#include <condition_variable>

#include "base/TimeSpan.h"

namespace stelmar {

// A condition variable that waits with any lock the caller holds (a Mutex, or a
// std::unique_lock). Wake-ups may be spurious: callers loop on their predicate, or use
// the predicate forms.
class Condition {
 public:
  template <typename Lock>
  void wait(Lock& locked) {
    condition_.wait(locked);
  }

  template <typename Lock, typename Predicate>
  void wait(Lock& locked, Predicate predicate) {
    condition_.wait(locked, predicate);
  }

  // Waits at most the given seconds on the locked lock; answers false when the time was
  // up. NaN and negative times do not wait; times beyond a year wait without a limit.
  template <typename Lock>
  bool timedWait(Lock& locked, double seconds) {
    if (!(seconds > 0)) {
      return false;
    }
    if (seconds > kUnboundedSeconds) {
      condition_.wait(locked);
      return true;
    }
    return condition_.wait_for(locked, std::chrono::duration<double>(seconds)) == std::cv_status::no_timeout;
  }

  // Loops until the predicate holds or the deadline passes; answers the predicate.
  template <typename Lock, typename Predicate>
  bool waitUntil(Lock& locked, std::chrono::steady_clock::time_point deadline, Predicate predicate) {
    return condition_.wait_until(locked, deadline, predicate);
  }

  void signal() { condition_.notify_one(); }
  void broadcast() { condition_.notify_all(); }

  static constexpr double kUnboundedSeconds = 365.0 * 24 * 3600;

 private:
  std::condition_variable_any condition_;
};

// Waits on any condition variable until the predicate holds or the timeout has passed,
// and answers the predicate. TimeSpan::maximum (and any span beyond a year) waits
// without a limit; a zero or negative span checks once. Every wake-up re-checks the
// predicate, so spurious wake-ups never end the wait early.
template <typename ConditionVariable, typename Lock, typename Predicate>
bool waitForSpan(ConditionVariable& condition, Lock& locked, TimeSpan timeout, Predicate predicate) {
  if (timeout.ticks() > static_cast<int64_t>(Condition::kUnboundedSeconds) * TimeUnits::kTicksPerSecond) {
    condition.wait(locked, predicate);
    return true;
  }
  if (timeout.ticks() <= 0) {
    return predicate();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeout.toNanoseconds());
  return condition.wait_until(locked, deadline, predicate);
}

}  // namespace stelmar
