#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "base/HeapVector.h"
#include "base/List.h"

namespace stelmar {

// Out of line so that the checks stay small in the inlined operations.
[[noreturn]] void raiseListIndex(const char* operation, int32_t index, int32_t count);
[[noreturn]] void raiseListRange(const char* operation, int32_t start, int32_t end, int32_t count);

template <typename T>
class VectorListIterator;

// The growable list over a HeapVector. Capacity 32 by default, doubling below 512
// places, then growing by 512; never below 1. Places at and beyond the count hold
// value-initialised elements, so nothing stale is ever freed or read.
//
// Element ownership: with pointers to RefCounted objects, a list whose freeContent is
// true gives up its hold on each object it clears; removals (popLast, takeAt, removeAt)
// hand the object back without freeing it. Lists derived from another (copy, reversed,
// slice, prefix, gather) share the objects and never own them. Ref<T> elements count
// their own holds, so every list just drops its handles.
//
// Every index and range is checked and a bad one raises (Debug::error): the lists carry
// outside input (sensor samples, host lists), so a read past the end must never happen.
template <typename T>
class VectorList : public List<T> {
 public:
  static constexpr int32_t kDefaultCapacity = 32;

  using typename List<T>::Predicate;
  using typename List<T>::Less;
  using typename List<T>::Visitor;
  using typename List<T>::Mapper;
  using List<T>::get;

  VectorList() : VectorList(kDefaultCapacity, true) {}
  // A capacity below 1 becomes 1.
  VectorList(int32_t capacity, bool freeContent)
      : vector_(std::make_unique<HeapVector<T>>(capacity, freeContent)) {}
  // A kind built over a vector it hands in; the list owns that vector.
  explicit VectorList(std::unique_ptr<Vector<T>> vector) : vector_(std::move(vector)) {}

  static VectorList create() { return VectorList(); }
  static VectorList createWithCapacity(int32_t capacity, bool freeContent) {
    return VectorList(capacity, freeContent);
  }
  static VectorList of(std::initializer_list<T> values) {
    VectorList list(static_cast<int32_t>(values.size()), true);
    for (const T& value : values) list.add(value);
    return list;
  }

  VectorList(const VectorList&) = delete;
  VectorList& operator=(const VectorList&) = delete;
  // The moved-from list is left empty with capacity 1, usable again.
  VectorList(VectorList&& other)
      : List<T>(other), vector_(std::exchange(other.vector_, std::make_unique<HeapVector<T>>(1, other.freeContent()))) {
    other.count_ = 0;
  }
  VectorList& operator=(VectorList&& other) {
    if (this != &other) {
      clear();
      vector_.swap(other.vector_);
      std::swap(this->count_, other.count_);
    }
    return *this;
  }
  // Frees the owned objects; the storage goes with the vector, so it is not cleared.
  ~VectorList() override {
    if (vector_) vector_->freeRange(0, this->count_);
  }

  // ---- List ------------------------------------------------------------------------

  void add(const T& value) override {
    if (this->count_ == vector_->places()) {
      T copy = value;  // value may live in this list's storage, which grow moves
      vector_->grow();
      data()[this->count_] = std::move(copy);
    } else {
      data()[this->count_] = value;
    }
    ++this->count_;
  }

  void addAll(const List<T>& other) override {
    const int32_t n = other.count();
    const int64_t needed = int64_t{this->count_} + n;
    if (needed > INT32_MAX) raiseCapacityOverflow(needed);
    if (capacity() < needed) vector_->resize(capacity() + n);
    // Read through get with the count taken first, so adding a list to itself works.
    for (int32_t i = 0; i < n; ++i) {
      data()[this->count_ + i] = other.get(i);
    }
    this->count_ += n;
  }

  // index may equal the count (an append).
  int32_t insert(int32_t index, const T& value) override {
    if (index < 0 || index > this->count_) raiseListIndex("insert", index, this->count_);
    T copy = value;
    if (this->count_ == vector_->places()) vector_->grow();
    vector_->move(index, index + 1, this->count_ - index);
    data()[index] = std::move(copy);
    return ++this->count_;
  }

  void popLast(T* out) override {
    if (this->count_ == 0) raiseListIndex("popLast", -1, 0);
    --this->count_;
    T value = std::exchange(data()[this->count_], T{});
    if (out != nullptr) *out = std::move(value);
  }

  void takeAt(T* out, int32_t index) override {
    checkIndex("takeAt", index);
    T value = std::move(data()[index]);
    vector_->move(index + 1, index, this->count_ - index - 1);
    --this->count_;
    vector_->zeroRange(this->count_, this->count_ + 1);
    if (out != nullptr) *out = std::move(value);
  }

  int32_t removeIndex(int32_t index) override {
    checkIndex("removeIndex", index);
    return removeAt(index, index + 1);
  }

  // Removes [start, end); the removed elements are not freed. A range outside
  // [0, count] raises.
  int32_t removeAt(int32_t start, int32_t end) override {
    if (start < 0 || end < start || end > this->count_) raiseListRange("removeAt", start, end, this->count_);
    const int32_t n = end - start;
    if (n == 0) return this->count_;
    vector_->move(end, start, this->count_ - end);
    vector_->zeroRange(this->count_ - n, this->count_);
    this->count_ -= n;
    return this->count_;
  }

  void clear() override {
    vector_->freeRange(0, this->count_);
    vector_->zeroRange(0, this->count_);
    this->count_ = 0;
  }

  int32_t findIndex(const Predicate& predicate) const override {
    for (int32_t i = 0; i < this->count_; ++i) {
      if (predicate(data()[i])) return i;
    }
    return -1;
  }

  void sort(const Less& less) override { std::stable_sort(data(), data() + this->count_, less); }
  // A lambda picks this overload and saves the std::function call per comparison.
  template <typename LessFunction>
  void sort(LessFunction less) {
    std::stable_sort(data(), data() + this->count_, less);
  }
  void sort() { sort(std::less<T>{}); }

  // The count is read again after every call; the visitor gets a copy, so it may
  // add to the list.
  void each(const Visitor& visitor) const override {
    for (int32_t i = 0; i < this->count_; ++i) {
      const T element = data()[i];
      visitor(element);
    }
  }

  void mapInPlace(const Mapper& mapper) override {
    for (int32_t i = 0; i < this->count_; ++i) {
      const T element = data()[i];
      T mapped = mapper(element);
      data()[i] = std::move(mapped);
    }
  }

  std::unique_ptr<Iterator<T>> iterator() const override {
    return std::make_unique<VectorListIterator<T>>(*this);
  }

  T get(int32_t index) const override { return at(index); }
  // The element that was there is not freed.
  void set(int32_t index, const T& value) override {
    checkIndex("set", index);
    data()[index] = value;
  }
  // Like set, but frees the element that was there when the list owns it.
  void replace(int32_t index, const T& value) {
    checkIndex("replace", index);
    vector_->replace(index, value);
  }

  // ---- Lists built from this one (they share object elements, never own them) ------

  VectorList copy() const {
    VectorList result(std::make_unique<HeapVector<T>>(this->count_, false, data(), this->count_));
    result.count_ = this->count_;
    return result;
  }

  VectorList reversed() const {
    VectorList result(this->count_, false);
    for (int32_t i = 0; i < this->count_; ++i) {
      result.data()[i] = data()[this->count_ - 1 - i];
    }
    result.count_ = this->count_;
    return result;
  }

  // The first min(count, n) elements; none when n <= 0.
  VectorList prefix(int32_t n) const {
    VectorList result(kDefaultCapacity, false);
    const int32_t taken = std::clamp(n, 0, this->count_);
    for (int32_t i = 0; i < taken; ++i) result.add(data()[i]);
    return result;
  }

  // The elements at the given indexes, in the index list's order.
  VectorList gather(const List<int32_t>& indexes) const {
    VectorList result(kDefaultCapacity, false);
    for (int32_t i = 0; i < indexes.count(); ++i) result.add(at(indexes.get(i)));
    return result;
  }

  // Elements start to end, both included; end < start is the empty slice.
  VectorList slice(int32_t start, int32_t end) const {
    if (end >= start && (start < 0 || end >= this->count_)) raiseListRange("slice", start, end, this->count_);
    VectorList result(end >= start ? end + 1 - start : 1, false);
    sliceInto(start, end, result);
    return result;
  }
  VectorList sliceRange(Range range) const { return slice(range.minimum, range.maximum); }

  // The target's contents become elements start to end, both included (none when
  // end < start); its former elements are overwritten, not freed.
  void sliceInto(int32_t start, int32_t end, VectorList& target) const {
    if (end < start) {
      target.vector_->zeroRange(0, target.count_);
      target.count_ = 0;
      return;
    }
    if (start < 0 || end >= this->count_) raiseListRange("sliceInto", start, end, this->count_);
    const int32_t n = end + 1 - start;
    if (&target == this) {
      target.vector_->move(start, 0, n);
    } else {
      if (target.capacity() < n) target.vector_->resize(n);
      vector_->copyInto(start, *target.vector_, 0, n);
    }
    target.vector_->zeroRange(n, std::max(n, target.count_));
    target.count_ = n;
  }
  // Does nothing when the maximum is below the minimum.
  void sliceRangeInto(Range range, VectorList& target) const {
    if (range.maximum < range.minimum) return;
    sliceInto(range.minimum, range.maximum, target);
  }

  template <typename T2, typename MapFunction>
  VectorList<T2> map(MapFunction mapper) const {
    VectorList<T2> result(this->count_, true);
    for (int32_t i = 0; i < this->count_; ++i) {
      const T element = data()[i];
      result.add(mapper(element));
    }
    return result;
  }

  // Passes the accumulator and each element, in index order; returns the final value.
  template <typename A, typename FoldFunction>
  A fold(A accumulator, FoldFunction function) const {
    for (int32_t i = 0; i < this->count_; ++i) {
      const T element = data()[i];
      function(accumulator, element);
    }
    return accumulator;
  }

  // ---- Sorted ranges [start, end) -----------------------------------------------------

  // The first index whose element is not less than value, -1 when every element is less.
  template <typename LessFunction>
  int32_t lowerBound(int32_t start, int32_t end, const T& value, LessFunction less) const {
    checkSearchRange("lowerBound", start, end);
    const int32_t first = bisect(start, end, [&](const T& element) { return less(element, value); });
    return first < end ? first : -1;
  }

  // The first index whose element is greater than value, end when there is none.
  template <typename LessFunction>
  int32_t upperBound(int32_t start, int32_t end, const T& value, LessFunction less) const {
    checkSearchRange("upperBound", start, end);
    return bisect(start, end, [&](const T& element) { return !less(value, element); });
  }

  template <typename LessFunction>
  bool isSortedRange(int32_t start, int32_t end, LessFunction less) const {
    checkSearchRange("isSortedRange", start, end);
    for (int32_t i = start; i + 1 < end; ++i) {
      if (less(data()[i + 1], data()[i])) return false;
    }
    return true;
  }

  // ---- Storage -------------------------------------------------------------------------

  // The contiguous storage, for callers that read or fill the elements as an array.
  virtual T* pointer() { return data(); }
  virtual const T* pointer() const { return data(); }

  const T& at(int32_t index) const {
    checkIndex("get", index);
    return data()[index];
  }
  T& at(int32_t index) {
    checkIndex("get", index);
    return data()[index];
  }

  int32_t capacity() const { return vector_->capacity(); }
  bool freeContent() const { return vector_->freeContent(); }
  void setFreeContent(bool freeContent) { vector_->setFreeContent(freeContent); }
  Vector<T>& vector() { return *vector_; }
  const Vector<T>& vector() const { return *vector_; }

  // Reserves room for at least n elements without changing the count.
  void reserve(int32_t n) {
    if (n > capacity()) vector_->resize(n);
  }

  T* begin() { return data(); }
  T* end() { return data() + this->count_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + this->count_; }

 private:
  T* data() { return vector_->data(); }
  const T* data() const { return vector_->data(); }

  // Halving search for the first index in [start, end) where goesRight turns false.
  template <typename GoesRight>
  int32_t bisect(int32_t start, int32_t end, GoesRight goesRight) const {
    int32_t first = start;
    int32_t n = end - start;
    while (n > 0) {
      const int32_t half = n / 2;
      const int32_t mid = first + half;
      if (goesRight(data()[mid])) {
        first = mid + 1;
        n -= half + 1;
      } else {
        n = half;
      }
    }
    return first;
  }

  void checkIndex(const char* operation, int32_t index) const {
    if (index < 0 || index >= this->count_) raiseListIndex(operation, index, this->count_);
  }
  void checkSearchRange(const char* operation, int32_t start, int32_t end) const {
    if (start < 0 || end < start || end > this->count_) raiseListRange(operation, start, end, this->count_);
  }

  std::unique_ptr<Vector<T>> vector_;
};

template <typename T>
class VectorListIterator final : public Iterator<T> {
 public:
  explicit VectorListIterator(const VectorList<T>& list) : list_(list) {}

  bool hasNext() override { return next_ < list_.count(); }
  void next(T* out) override {
    const T& element = list_.at(next_);
    if (out != nullptr) *out = element;
    ++next_;
  }

 private:
  const VectorList<T>& list_;
  int32_t next_ = 0;
};

}  // namespace stelmar
