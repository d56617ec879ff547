#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "base/Format.h"

namespace stelmar {

// Intrusive, thread-safe holder count of a shared object (images, buffers, headers,
// meta tables, results). The count starts at 0 and counts the holders that incremented
// it; the decrement that finds a previous count of 1 or less releases the object,
// exactly once even when two such decrements race. So an object nobody incremented is
// freed by its first decrement, and one held by a single holder by that holder's.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void increment() const { update(+1); }
  void decrement() const { update(-1); }

  void update(int32_t delta) const {
    const int32_t old = count_.fetch_add(delta, std::memory_order_seq_cst);
    if (delta <= -1 && old <= 1) {
      if (!killed_.exchange(true, std::memory_order_seq_cst)) {
        const_cast<RefCounted*>(this)->onLastRelease();
      }
    }
  }

  int32_t referenceCount() const { return count_.load(std::memory_order_seq_cst); }

  // "Object ID: <address> Count: <count>", for debugging prints of shared objects.
  std::string referenceText() const {
    return format("Object ID: %p Count: %d", static_cast<const void*>(this), referenceCount());
  }

  // Count 0 and not released: an object taken back from a recycle pool is handed out
  // again as if new.
  void resetReferences() {
    count_.store(0, std::memory_order_seq_cst);
    killed_.store(false, std::memory_order_seq_cst);
  }

 protected:
  virtual ~RefCounted() = default;

  // Runs once when the last holder lets go. Recyclable kinds override it to park the
  // object instead of deleting it.
  virtual void onLastRelease() { delete this; }

 private:
  mutable std::atomic<int32_t> count_{0};
  mutable std::atomic<bool> killed_{false};
};

// The one smart handle for RefCounted objects: each handle is one counted hold.
// `share` adds a hold (use it for new objects too, via makeRef); `adopt` takes over a
// hold the caller has already counted. Copies increment, destruction decrements.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null handle converts implicitly
  Ref(const Ref& other) : ptr_(other.ptr_) {
    if (ptr_ != nullptr) ptr_->increment();
  }
  Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <typename U>
  Ref(const Ref<U>& other) : ptr_(other.get()) {  // NOLINT: upcast
    if (ptr_ != nullptr) ptr_->increment();
  }
  template <typename U>
  Ref(Ref<U>&& other) noexcept : ptr_(other.release()) {}  // NOLINT: upcast
  ~Ref() { reset(); }

  Ref& operator=(Ref other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  static Ref adopt(T* object) {
    Ref ref;
    ref.ptr_ = object;
    return ref;
  }
  static Ref share(T* object) {
    if (object != nullptr) object->increment();
    return adopt(object);
  }

  void reset() {
    if (T* p = std::exchange(ptr_, nullptr)) p->decrement();
  }
  // Gives up the hold without decrementing; the caller now owns it.
  T* release() { return std::exchange(ptr_, nullptr); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const Ref& other) const { return ptr_ == other.ptr_; }

 private:
  T* ptr_ = nullptr;
};

template <typename T, typename... Args>
Ref<T> makeRef(Args&&... args) {
  return Ref<T>::share(new T(std::forward<Args>(args)...));
}

}  // namespace stelmar
