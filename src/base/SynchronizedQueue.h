#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/Mutex.h"
#include "base/Queue.h"
#include "base/VectorQueue.h"

namespace stelmar {

// A VectorQueue behind one mutex. Values are copied out of the queue under the lock
// and written to the caller's memory after it. count and isEmpty take no lock: they
// read a count mirrored in an atomic (the answer may be stale when it arrives, but the
// read itself is not a data race).
template <typename T>
class SynchronizedQueue : public Queue<T> {
 public:
  explicit SynchronizedQueue(int32_t capacity = 32) : mutex_(Mutex::create(MutexType::System)), inner_(capacity) {}

  void clear() override {
    std::lock_guard<Mutex> guard(*mutex_);
    inner_.clear();
    syncCount();
  }

  void enqueue(const T& value) override {
    std::lock_guard<Mutex> guard(*mutex_);
    inner_.enqueue(value);
    syncCount();
  }

  void dequeue(T* out, const T& fallback) override {
    T value{};
    {
      std::lock_guard<Mutex> guard(*mutex_);
      inner_.dequeue(&value, fallback);
      syncCount();
    }
    if (out != nullptr) *out = std::move(value);
  }

  void peek(T* out, const T& fallback) const override {
    T value{};
    {
      std::lock_guard<Mutex> guard(*mutex_);
      inner_.peek(&value, fallback);
    }
    if (out != nullptr) *out = std::move(value);
  }

  void get(T* out, int32_t index) const override {
    T value{};
    {
      std::lock_guard<Mutex> guard(*mutex_);
      inner_.get(&value, index);
    }
    if (out != nullptr) *out = std::move(value);
  }

  void set(int32_t index, const T& value) override {
    std::lock_guard<Mutex> guard(*mutex_);
    inner_.set(index, value);
  }

  int32_t count() const override { return count_.load(); }
  using Queue<T>::get;

 protected:
  // The caller holds the mutex.
  VectorQueue<T>& inner() { return inner_; }
  void syncCount() { count_.store(inner_.count()); }
  Mutex& mutex() const { return *mutex_; }

 private:
  std::unique_ptr<Mutex> mutex_;
  VectorQueue<T> inner_;
  std::atomic<int32_t> count_{0};
};

}  // namespace stelmar
