#pragma once

#include <cstdlib>
#include <new>

#include "base/Vector.h"

namespace stelmar {

// The vector over heap storage. Every place is value-initialised when it is created,
// so shrinking can free the elements it cuts off without meeting garbage. Releasing
// the vector frees the storage, not the elements.
template <typename T>
class HeapVector final : public Vector<T> {
 public:
  // A capacity below 1 becomes 1, so doubling always gains room.
  HeapVector(int32_t capacity, bool freeContent) : Vector<T>(std::max(capacity, 1), freeContent) {
    this->data_ = allocate(this->capacity_);
  }
  // Places [0, n) hold copies of source's first n elements, the rest are zero; the copy
  // is made straight into the new storage, which is not cleared first.
  HeapVector(int32_t capacity, bool freeContent, const T* source, int32_t n)
      : Vector<T>(std::max({capacity, n, 1}), freeContent) {
    if constexpr (kIsByteMovable<T>) {
      void* block = std::malloc(size_t(this->capacity_) * sizeof(T));
      if (block == nullptr) throw std::bad_alloc();
      this->data_ = static_cast<T*>(block);
      if (n > 0) std::memcpy(static_cast<void*>(this->data_), source, size_t(n) * sizeof(T));
      this->zeroRange(std::max(n, 0), this->capacity_);
    } else {
      this->data_ = allocate(this->capacity_);
      if (n > 0) std::copy(source, source + n, this->data_);
    }
  }
  ~HeapVector() override { release(this->data_, this->capacity_); }

  static std::unique_ptr<HeapVector<T>> create(int32_t capacity, bool freeContent) {
    return std::make_unique<HeapVector<T>>(capacity, freeContent);
  }

  // Shrinking first frees the owned elements at the places it drops.
  void resize(int32_t newCapacity) override {
    newCapacity = std::max(newCapacity, 1);
    const int32_t old = this->capacity_;
    if (newCapacity == old) return;
    if (newCapacity < old) this->freeRange(newCapacity, old);
    if constexpr (kIsByteMovable<T>) {
      void* grown = std::realloc(this->data_, size_t(newCapacity) * sizeof(T));
      if (grown == nullptr) throw std::bad_alloc();
      this->data_ = static_cast<T*>(grown);
      this->capacity_ = newCapacity;
      this->zeroRange(old, newCapacity);
    } else {
      T* fresh = allocate(newCapacity);
      std::move(this->data_, this->data_ + std::min(old, newCapacity), fresh);
      release(this->data_, old);
      this->data_ = fresh;
      this->capacity_ = newCapacity;
    }
  }

  // A copy of every place. It shares object elements and so does not own them.
  std::unique_ptr<Vector<T>> copy() const override {
    return std::make_unique<HeapVector<T>>(this->capacity_, false, this->data_, this->capacity_);
  }

 private:
  static T* allocate(int32_t capacity) {
    if constexpr (kIsByteMovable<T>) {
      void* block = std::calloc(size_t(capacity), sizeof(T));
      if (block == nullptr) throw std::bad_alloc();
      return static_cast<T*>(block);
    } else {
      return new T[size_t(capacity)]();
    }
  }
  static void release(T* data, int32_t) {
    if constexpr (kIsByteMovable<T>) {
      std::free(data);
    } else {
      delete[] data;
    }
  }
};

}  // namespace stelmar
