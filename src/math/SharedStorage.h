#pragma once

#include "base/Debug.h"
#include "base/Vector.h"

namespace stelmar {

// A view of another vector's places for the lists made by `createSharing`: both lists
// see the same elements, the view never frees the storage and cannot reallocate it
// (which would leave one of the two lists pointing at released memory). The storage
// must outlive the view and must not be reallocated while the view is used.
template <typename T>
class SharedStorage final : public Vector<T> {
 public:
  SharedStorage(T* data, int32_t capacity) : Vector<T>(capacity, false) { this->data_ = data; }

  void resize(int32_t newCapacity) override {
    if (newCapacity == this->capacity_) return;
    Debug::error("A list sharing another list's storage cannot resize it");
  }

  std::unique_ptr<Vector<T>> copy() const override {
    return std::make_unique<SharedStorage<T>>(this->data_, this->capacity_);
  }
};

}  // namespace stelmar
