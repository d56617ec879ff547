#pragma once

namespace stelmar {

// Walks the elements of a container (or the rows of a reader) once, in order.
template <typename T>
class Iterator {
 public:
  virtual ~Iterator() = default;

  virtual bool hasNext() = 0;
  // Copies the next element into out (nothing is copied when out is null) and advances.
  virtual void next(T* out) = 0;
  // None of our iterators can remove the element they last yielded.
  virtual bool remove() { return false; }
};

}  // namespace stelmar
