#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/RefCounted.h"

namespace stelmar {

// Elements a container may free: pointers to reference-counted objects. Freeing one
// gives up the container's hold. Every other element type is a plain value; Ref
// handles count their own holds and need no flag.
template <typename T>
inline constexpr bool kIsObjectElement =
    std::is_pointer_v<T> && std::is_base_of_v<RefCounted, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Elements that move as bytes.
template <typename T>
inline constexpr bool kIsByteMovable = std::is_trivially_copyable_v<T>;

[[noreturn]] void raiseCapacityOverflow(int64_t requested);

// A typed array of `capacity` places. Places hold value-initialised elements (zero for
// plain records, null for pointers and handles) until written. No operation checks its
// index; the lists on top do.
template <typename T>
class Vector {
 public:
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;
  virtual ~Vector() = default;

  virtual void resize(int32_t newCapacity) = 0;
  virtual std::unique_ptr<Vector<T>> copy() const = 0;
  virtual int32_t capacity() const { return capacity_; }
  // The capacity without the virtual call, for the lists' hot paths.
  int32_t places() const { return capacity_; }

  T* data() { return data_; }
  const T* data() const { return data_; }
  bool freeContent() const { return freeContent_; }
  void setFreeContent(bool freeContent) { freeContent_ = freeContent; }

  void get(T* out, int32_t index) const {
    if (out != nullptr) *out = data_[index];
  }
  // The element that was there is not freed.
  void set(int32_t index, const T& value) { data_[index] = value; }
  // Like set, but frees the element that was there when the vector owns it.
  void replace(int32_t index, const T& value) {
    if constexpr (kIsObjectElement<T>) {
      if (data_[index] != value) freeElement(data_[index]);
    }
    data_[index] = value;
  }

  // Doubling below 512 places, then steps of 512; never below 1.
  static int32_t grownCapacity(int32_t capacity) {
    const int64_t next = capacity < 512 ? std::max<int64_t>(1, 2 * int64_t{capacity}) : int64_t{capacity} + 512;
    if (next > INT32_MAX) raiseCapacityOverflow(next);
    return static_cast<int32_t>(next);
  }
  void grow() { resize(grownCapacity(capacity())); }

  // Moves n elements inside the storage; the ranges may overlap. n below 1 means
  // everything from source to the end; n is cut to what fits behind target.
  void move(int32_t source, int32_t target, int32_t n) {
    if (n < 1) n = capacity_ - source;
    n = std::min(n, capacity_ - target);
    if (n <= 0 || source == target) return;
    if constexpr (kIsByteMovable<T>) {
      std::memmove(static_cast<void*>(data_ + target), data_ + source, size_t(n) * sizeof(T));
    } else if (target < source) {
      std::move(data_ + source, data_ + source + n, data_ + target);
    } else {
      std::move_backward(data_ + source, data_ + source + n, data_ + target + n);
    }
  }

  // The same between two vectors: n below 1 means everything from source to the end,
  // cut to what fits behind targetIndex in the target.
  void copyInto(int32_t source, Vector<T>& target, int32_t targetIndex, int32_t n) const {
    if (n < 1) n = capacity_ - source;
    n = std::min(n, target.capacity_ - targetIndex);
    if (n <= 0) return;
    if constexpr (kIsByteMovable<T>) {
      std::memmove(static_cast<void*>(target.data_ + targetIndex), data_ + source, size_t(n) * sizeof(T));
    } else {
      std::copy(data_ + source, data_ + source + n, target.data_ + targetIndex);
    }
  }

  // Frees every non-null element at [start, end) when the vector owns its objects.
  void freeRange(int32_t start, int32_t end) {
    if constexpr (kIsObjectElement<T>) {
      if (!freeContent_) return;
      for (int32_t i = start; i < end; ++i) freeElement(data_[i]);
    } else {
      (void)start;
      (void)end;
    }
  }

  // Value-initialises the places [start, end): vacated places hold no stale element.
  void zeroRange(int32_t start, int32_t end) {
    if (start >= end) return;
    if constexpr (kIsByteMovable<T>) {
      std::memset(static_cast<void*>(data_ + start), 0, size_t(end - start) * sizeof(T));
    } else {
      std::fill(data_ + start, data_ + end, T{});
    }
  }

 protected:
  Vector(int32_t capacity, bool freeContent) : capacity_(capacity), freeContent_(freeContent) {}

  void freeElement(T& element) {
    if constexpr (kIsObjectElement<T>) {
      if (freeContent_ && element != nullptr) {
        T object = std::exchange(element, nullptr);
        object->decrement();
      }
    } else {
      (void)element;
    }
  }

  T* data_ = nullptr;
  int32_t capacity_ = 0;
  bool freeContent_ = true;
};

}  // namespace stelmar
