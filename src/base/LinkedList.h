#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>

#include "base/Exception.h"

namespace stelmar {

// A doubly linked list of values. Index errors raise an exception with the messages
// below (no line is printed). Equality in the searches is the element type's ==.
template <typename T>
class LinkedList {
 public:
  LinkedList() = default;

  // Appends; answers the new count.
  int32_t add(const T& value) {
    nodes_.push_back(value);
    return count();
  }

  // 0 inserts at the front, count appends, anything else in between inserts before the
  // element at index.
  int32_t insertAt(int32_t index, const T& value) {
    if (index < 0 || index > count()) {
      throw Exception("Index out of bounds in LinkedList add~withIndex");
    }
    nodes_.insert(std::next(nodes_.begin(), index), value);
    return count();
  }

  T& getNode(int32_t index) {
    if (index < 0 || index >= count()) {
      throw Exception("Index out of bounds in LinkedList getNode");
    }
    return *std::next(nodes_.begin(), index);
  }
  const T& getNode(int32_t index) const { return const_cast<LinkedList*>(this)->getNode(index); }

  // With a null out nothing happens at all (the index is not even checked).
  void get(T* out, int32_t index) const {
    if (out != nullptr) *out = getNode(index);
  }

  // Replaces the element and copies the old value to out.
  void set(T* out, int32_t index, const T& value) {
    T& slot = getNode(index);
    T old = std::move(slot);
    slot = value;
    if (out != nullptr) *out = std::move(old);
  }

  void removeAt(T* out, int32_t index) {
    if (index < 0 || index >= count()) {
      throw Exception("Index out of bounds in LinkedList removeAt");
    }
    auto at = std::next(nodes_.begin(), index);
    T value = std::move(*at);
    nodes_.erase(at);
    if (out != nullptr) *out = std::move(value);
  }

  bool remove(const T& value) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
      if (*it == value) {
        nodes_.erase(it);
        return true;
      }
    }
    return false;
  }

  bool removeTail() {
    if (nodes_.empty()) return false;
    nodes_.pop_back();
    return true;
  }

  int32_t indexOf(const T& value) const {
    int32_t i = 0;
    for (const T& element : nodes_) {
      if (element == value) return i;
      ++i;
    }
    return -1;
  }

  int32_t lastIndexOf(const T& value) const {
    int32_t i = count() - 1;
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it, --i) {
      if (*it == value) return i;
    }
    return -1;
  }

  // The first or last element, or a zero value when the list is empty.
  void first(T* out) const {
    if (out != nullptr) *out = nodes_.empty() ? T{} : nodes_.front();
  }
  void last(T* out) const {
    if (out != nullptr) *out = nodes_.empty() ? T{} : nodes_.back();
  }

  LinkedList copy() const { return *this; }
  void clear() { nodes_.clear(); }
  int32_t count() const { return static_cast<int32_t>(nodes_.size()); }

 private:
  std::list<T> nodes_;
};

}  // namespace stelmar
