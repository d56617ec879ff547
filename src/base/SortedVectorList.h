#pragma once

#include <cstdint>
#include <functional>

#include "base/VectorList.h"

namespace stelmar {

// A VectorList that sorts itself with its ordering after every add and addAll. insert
// and set are the plain list's and may leave it unsorted.
template <typename T>
class SortedVectorList : public VectorList<T> {
 public:
  using Less = std::function<bool(const T& a, const T& b)>;

  explicit SortedVectorList(Less less) : SortedVectorList(VectorList<T>::kDefaultCapacity, std::move(less), true) {}
  SortedVectorList(int32_t capacity, Less less, bool freeContent)
      : VectorList<T>(capacity, freeContent), less_(std::move(less)) {}

  void add(const T& value) override {
    VectorList<T>::add(value);
    this->sort(less_);
  }
  void addAll(const List<T>& other) override {
    VectorList<T>::addAll(other);
    this->sort(less_);
  }

  const Less& less() const { return less_; }

 private:
  Less less_;
};

}  // namespace stelmar
