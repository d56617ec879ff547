#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/Mutex.h"
#include "base/VectorList.h"

namespace stelmar {

// A bounded, locked list of reusable elements (the GPU contexts park released images in
// one). Adding to a full queue evicts the oldest element to the dispose function;
// clearing and destroying the queue dispose every element, newest first. dispose runs
// with the queue's mutex held: it must not call back into the same queue.
template <typename T>
class RecycleQueue {
 public:
  using Dispose = std::function<void(T& evicted)>;
  using Predicate = std::function<bool(const T& element)>;

  // A capacity below 1 is taken as 1.
  RecycleQueue(int32_t capacity, Dispose dispose)
      : capacity_(capacity < 1 ? 1 : capacity), inner_(capacity_, false), dispose_(std::move(dispose)) {}
  ~RecycleQueue() { clear(); }
  RecycleQueue(const RecycleQueue&) = delete;
  RecycleQueue& operator=(const RecycleQueue&) = delete;

  void add(const T& value) {
    std::lock_guard<Mutex> guard(mutex_);
    if (inner_.count() >= capacity_) {
      T oldest{};
      inner_.takeAt(&oldest, 0);
      disposeOf(oldest);
    }
    inner_.add(value);
    count_.store(inner_.count());
  }

  // Takes out the first element (oldest first) that the predicate accepts; writes a zero
  // value when none does. A taken element is not disposed of.
  void takeWhere(T* out, const Predicate& predicate) {
    T value{};
    {
      std::lock_guard<Mutex> guard(mutex_);
      const int32_t index = inner_.findIndex(predicate);
      if (index >= 0) {
        inner_.takeAt(&value, index);
        count_.store(inner_.count());
      }
    }
    if (out != nullptr) *out = std::move(value);
  }
  T takeWhere(const Predicate& predicate) {
    T value{};
    takeWhere(&value, predicate);
    return value;
  }

  void clear() {
    std::lock_guard<Mutex> guard(mutex_);
    while (!inner_.isEmpty()) {
      T last{};
      inner_.popLast(&last);
      count_.store(inner_.count());
      disposeOf(last);
    }
  }

  int32_t count() const { return count_.load(); }
  bool isEmpty() const { return count() == 0; }
  bool isFull() const { return count() == capacity_; }
  int32_t capacity() const { return capacity_; }

 private:
  void disposeOf(T& element) {
    if (dispose_) dispose_(element);
  }

  int32_t capacity_;
  VectorList<T> inner_;
  Dispose dispose_;
  MutexUnix mutex_;
  std::atomic<int32_t> count_{0};
};

}  // namespace stelmar
