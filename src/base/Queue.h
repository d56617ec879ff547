#pragma once

#include <cstdint>
#include <utility>

namespace stelmar {

// The queue interface. Index 0 is the oldest element, 1 the next; a negative index
// counts from the newest, -1 being the newest. isEmpty, first, setFirst, last and
// setLast go through count, get and set, so an implementation that overrides those
// changes them too.
template <typename T>
class Queue {
 public:
  virtual ~Queue() = default;

  virtual void clear() = 0;
  virtual void enqueue(const T& value) = 0;
  // Removes the oldest element and copies it to out; an empty queue copies the
  // fallback instead and stays unchanged. A null out copies nothing.
  virtual void dequeue(T* out, const T& fallback) = 0;
  virtual void peek(T* out, const T& fallback) const = 0;
  virtual void get(T* out, int32_t index) const = 0;
  virtual void set(int32_t index, const T& value) = 0;

  virtual int32_t count() const { return count_; }
  virtual bool isEmpty() const { return count() == 0; }
  virtual void first(T* out) const { get(out, 0); }
  virtual void setFirst(const T& value) { set(0, value); }
  virtual void last(T* out) const { get(out, -1); }
  virtual void setLast(const T& value) { set(-1, value); }

  T get(int32_t index) const {
    T value{};
    get(&value, index);
    return value;
  }
  T dequeueOr(const T& fallback) {
    T value{};
    dequeue(&value, fallback);
    return value;
  }
  T peekOr(const T& fallback) const {
    T value{};
    peek(&value, fallback);
    return value;
  }

 protected:
  Queue() = default;

  int32_t count_ = 0;
};

}  // namespace stelmar
