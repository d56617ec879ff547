#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/Iterator.h"

namespace stelmar {

// An index range with both ends included, as the slicing operations take it.
struct Range {
  int32_t minimum = 0;
  int32_t maximum = 0;
};

// The list interface: code that only counts, reads, edits or walks a list takes this.
// Elements are stored by value (object elements as pointers or Ref handles). Each
// implementation states which indexes it checks.
//
// Operations that build a new list (copy, reversed, prefix, gather, slice, map) belong
// to the concrete kinds, which know what kind of list to build.
template <typename T>
class List {
 public:
  using Predicate = std::function<bool(const T& element)>;
  using Less = std::function<bool(const T& a, const T& b)>;
  using Visitor = std::function<void(const T& element)>;
  using Mapper = std::function<T(const T& element)>;

  virtual ~List() = default;

  virtual void add(const T& value) = 0;
  virtual void addAll(const List<T>& other) = 0;
  // Returns the new count.
  virtual int32_t insert(int32_t index, const T& value) = 0;
  virtual void popLast(T* out) = 0;
  virtual void takeAt(T* out, int32_t index) = 0;
  // Both return the new count.
  virtual int32_t removeIndex(int32_t index) = 0;
  virtual int32_t removeAt(int32_t start, int32_t end) = 0;
  virtual void clear() = 0;
  // The first index whose element the predicate accepts, -1 when none.
  virtual int32_t findIndex(const Predicate& predicate) const = 0;
  // Stable: equal elements keep their order.
  virtual void sort(const Less& less) = 0;
  virtual void each(const Visitor& visitor) const = 0;
  virtual void mapInPlace(const Mapper& mapper) = 0;
  virtual std::unique_ptr<Iterator<T>> iterator() const = 0;
  virtual T get(int32_t index) const = 0;
  virtual void set(int32_t index, const T& value) = 0;

  virtual int32_t count() const { return count_; }
  virtual bool isEmpty() const { return count() == 0; }

  // Copies the element at index into out; nothing is copied when out is null.
  void get(T* out, int32_t index) const {
    T value = get(index);
    if (out != nullptr) *out = std::move(value);
  }

  bool contains(const Predicate& predicate) const { return findIndex(predicate) > -1; }

  // True when the predicate accepts every element (so for an empty list), stopping at
  // the first rejected one.
  bool all(const Predicate& predicate) const {
    for (int32_t i = 0; i < count(); ++i) {
      if (!predicate(get(i))) return false;
    }
    return true;
  }

 protected:
  List() = default;
  List(const List&) = default;
  List& operator=(const List&) = default;

  int32_t count_ = 0;
};

}  // namespace stelmar
