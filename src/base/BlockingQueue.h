#pragma once

#include <cstdint>
#include <mutex>

#include "base/SynchronizedQueue.h"
#include "base/WaitLock.h"

namespace stelmar {

// A synchronized queue whose consumers can sleep until an element arrives or the queue
// is cancelled. One mutex guards the elements, the cancelled flag and the wait. Once
// cancelled, dequeueBlocking answers the zero value at once forever, even when elements
// remain (the queue neither hands them out nor disposes of them); this is how thread
// pools stop their workers.
template <typename T>
class BlockingQueue : public SynchronizedQueue<T> {
 public:
  explicit BlockingQueue(int32_t capacity = 32) : SynchronizedQueue<T>(capacity), waitLock_(&this->mutex()) {}

  // The locked enqueue, then one waiting consumer is woken.
  void enqueue(const T& value) override {
    SynchronizedQueue<T>::enqueue(value);
    waitLock_.signal();
  }

  // Blocks until an element or the cancel arrives; writes the oldest element, or the
  // zero value after a cancel, to out. The dequeue slot itself never blocks.
  void dequeueBlocking(T* out) {
    waitLock_.waitUntil([this] { return cancelled_ || this->inner().count() > 0; });
    T value{};
    if (!cancelled_) {
      this->inner().dequeue(&value, T{});
      this->syncCount();
    }
    waitLock_.unlock();
    if (out != nullptr) *out = std::move(value);
  }

  T dequeueBlocking() {
    T value{};
    dequeueBlocking(&value);
    return value;
  }

  void cancel() {
    waitLock_.with([this] { cancelled_ = true; });
    waitLock_.broadcast();
  }

  bool cancelled() const {
    std::lock_guard<Mutex> guard(this->mutex());
    return cancelled_;
  }

 private:
  WaitLock waitLock_;
  bool cancelled_ = false;
};

}  // namespace stelmar
