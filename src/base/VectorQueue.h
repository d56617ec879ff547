#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/Queue.h"

namespace stelmar {

// The growable ring-buffer queue. Elements occupy head, head + 1, ... (modulo the
// capacity); when the queue is full, tail equals head. A full queue grows by `growth`
// places when an element arrives.
//
// get and set do not check the index against the count: any index wraps into the ring
// (0 the oldest, -1 the newest). Places that hold no element are value-initialised, so a
// queue of Ref handles gives up its hold as soon as an element leaves.
template <typename T>
class VectorQueue : public Queue<T> {
 public:
  static constexpr int32_t kGrowth = 32;

  // A capacity below 0 becomes 0; such a queue has no place until its first enqueue.
  explicit VectorQueue(int32_t capacity = 32) : data_(static_cast<size_t>(capacity > 0 ? capacity : 0)) {}

  void clear() override {
    for (T& slot : data_) slot = T{};
    head_ = tail_ = 0;
    this->count_ = 0;
  }

  void enqueue(const T& value) override {
    if (this->count_ == capacity()) {
      T copy = value;  // value may live in the storage that grow replaces
      grow();
      data_[static_cast<size_t>(tail_)] = std::move(copy);
    } else {
      data_[static_cast<size_t>(tail_)] = value;
    }
    ++this->count_;
    tail_ = (tail_ + 1) % capacity();
  }

  void dequeue(T* out, const T& fallback) override {
    if (this->count_ == 0) {
      if (out != nullptr) *out = fallback;
      return;
    }
    T value = std::exchange(data_[static_cast<size_t>(head_)], T{});
    --this->count_;
    head_ = (head_ + 1) % capacity();
    if (out != nullptr) *out = std::move(value);
  }

  void peek(T* out, const T& fallback) const override {
    if (out != nullptr) *out = this->count_ == 0 ? fallback : data_[static_cast<size_t>(head_)];
  }

  void get(T* out, int32_t index) const override {
    const T& value = data_[slot(index)];
    if (out != nullptr) *out = value;
  }

  void set(int32_t index, const T& value) override { data_[slot(index)] = value; }

  using Queue<T>::get;

  int32_t capacity() const { return static_cast<int32_t>(data_.size()); }
  bool isFull() const { return this->count_ == capacity(); }

  std::string toString() const { return format("Queue: count=%d capacity=%d", this->count_, capacity()); }

 private:
  size_t slot(int32_t index) const {
    const int64_t n = capacity();
    if (n == 0) {
      Debug::error("VectorQueue: get or set on a queue without places");
    }
    int64_t s = static_cast<int64_t>(index < 0 ? tail_ : head_) + index;
    s %= n;
    if (s < 0) s += n;
    return static_cast<size_t>(s);
  }

  // Called only when full. The elements are laid out oldest first at the start of the
  // larger storage, so head stays inside the buffer whatever the old capacity was
  // (a queue of capacity 0 included).
  void grow() {
    const int32_t old = capacity();
    if (old > INT32_MAX - kGrowth) {
      Debug::error(format("VectorQueue: cannot grow beyond %d elements", old));
    }
    std::vector<T> larger(static_cast<size_t>(old + kGrowth));
    for (int32_t i = 0; i < old; ++i) {
      larger[static_cast<size_t>(i)] = std::move(data_[static_cast<size_t>((head_ + i) % old)]);
    }
    data_.swap(larger);
    head_ = 0;
    tail_ = old;
  }

  std::vector<T> data_;
  int32_t head_ = 0;
  int32_t tail_ = 0;
};

}  // namespace stelmar
