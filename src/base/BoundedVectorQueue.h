#pragma once

#include <cstdint>
#include <functional>

#include "base/Queue.h"
#include "base/Vector.h"
#include "base/VectorQueue.h"

namespace stelmar {

// A queue of at most `capacity` elements: an element that arrives when the queue is
// full first evicts the oldest, which is handed to the dispose function. Clearing and
// destroying the queue dispose every element, oldest first. A bound below 1 is taken
// as 1, so enqueue always makes room.
template <typename T>
class BoundedVectorQueue : public Queue<T> {
 public:
  using Dispose = std::function<void(T& evicted)>;

  // Without a dispose function an evicted pointer to a counted object gives up the
  // queue's hold on it (null is skipped); other elements are simply dropped (a Ref
  // element gives up its own hold).
  explicit BoundedVectorQueue(int32_t capacity, Dispose dispose = {})
      : capacity_(capacity < 1 ? 1 : capacity), inner_(capacity_), dispose_(std::move(dispose)) {
    if constexpr (kIsObjectElement<T>) {
      if (!dispose_) {
        dispose_ = [](T& evicted) {
          if (evicted != nullptr) evicted->decrement();
        };
      }
    }
  }
  ~BoundedVectorQueue() override { clear(); }

  BoundedVectorQueue(const BoundedVectorQueue&) = delete;
  BoundedVectorQueue& operator=(const BoundedVectorQueue&) = delete;

  void enqueue(const T& value) override {
    while (inner_.count() >= capacity_) evictOldest();
    inner_.enqueue(value);
  }

  void clear() override {
    while (inner_.count() >= 1) evictOldest();
    inner_.clear();
  }

  void dequeue(T* out, const T& fallback) override { inner_.dequeue(out, fallback); }
  void peek(T* out, const T& fallback) const override { inner_.peek(out, fallback); }
  void get(T* out, int32_t index) const override { inner_.get(out, index); }
  void set(int32_t index, const T& value) override { inner_.set(index, value); }
  int32_t count() const override { return inner_.count(); }
  using Queue<T>::get;

  int32_t capacity() const { return inner_.capacity(); }
  bool isFull() const { return inner_.isFull(); }

 private:
  void evictOldest() {
    T oldest{};
    inner_.dequeue(&oldest, T{});
    if (dispose_) dispose_(oldest);
  }

  int32_t capacity_;
  VectorQueue<T> inner_;
  Dispose dispose_;
};

}  // namespace stelmar
