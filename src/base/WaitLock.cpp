#include "base/WaitLock.h"

#include <cstdlib>

namespace stelmar {

WaitLock::WaitLock(Mutex* mutex) {
  if (mutex == nullptr) {
    owned_ = Mutex::create(MutexType::System);
    mutex = owned_.get();
  }
  mutex_ = mutex;
}

void WaitLock::waitUntil(const std::function<bool()>& predicate) {
  mutex_->lock();
  while (!predicate()) {
    condition_.wait(*mutex_);
  }
}

void WaitLock::waitUntil(Closure<bool*> predicate) {
  waitUntil([&] {
    bool answer = false;
    predicate(&answer);
    return answer;
  });
  if (predicate.owner == Owner::Receiver && predicate.context != nullptr) {
    std::free(predicate.context);
  }
}

// Signalling under the mutex orders the wake-up after any change the signaller made
// under it and before the waiter's re-check.
void WaitLock::signal() {
  mutex_->lock();
  condition_.signal();
  mutex_->unlock();
}

void WaitLock::broadcast() {
  mutex_->lock();
  condition_.broadcast();
  mutex_->unlock();
}

}  // namespace stelmar
