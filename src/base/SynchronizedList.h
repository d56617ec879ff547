#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/List.h"
#include "base/Mutex.h"
#include "base/VectorList.h"

namespace stelmar {

// A VectorList behind one mutex: every operation locks, calls the same operation on the
// inner list and unlocks; values are copied to the caller's memory after unlocking.
// count and isEmpty take no lock and read a count mirrored in an atomic (possibly stale,
// never a data race). Iterators walk the inner list without the lock: iterate only while
// no other thread changes the list. Lists built from this one are new synchronized lists.
template <typename T>
class SynchronizedList : public List<T> {
 public:
  using typename List<T>::Predicate;
  using typename List<T>::Less;
  using typename List<T>::Visitor;
  using typename List<T>::Mapper;
  using List<T>::get;

  SynchronizedList() : SynchronizedList(VectorList<T>::kDefaultCapacity, true) {}
  SynchronizedList(int32_t capacity, bool freeContent) : inner_(capacity, freeContent) {}
  explicit SynchronizedList(VectorList<T>&& inner) : inner_(std::move(inner)) { syncCount(); }

  void add(const T& value) override { locked([&] { inner_.add(value); }); }
  void addAll(const List<T>& other) override { locked([&] { inner_.addAll(other); }); }
  int32_t insert(int32_t index, const T& value) override {
    return lockedValue([&] { return inner_.insert(index, value); });
  }
  void popLast(T* out) override { copyOut(out, [&] { T v{}; inner_.popLast(&v); return v; }); }
  void takeAt(T* out, int32_t index) override {
    copyOut(out, [&] { T v{}; inner_.takeAt(&v, index); return v; });
  }
  int32_t removeIndex(int32_t index) override { return lockedValue([&] { return inner_.removeIndex(index); }); }
  int32_t removeAt(int32_t start, int32_t end) override {
    return lockedValue([&] { return inner_.removeAt(start, end); });
  }
  void clear() override { locked([&] { inner_.clear(); }); }
  int32_t findIndex(const Predicate& predicate) const override {
    return lockedValue([&] { return inner_.findIndex(predicate); });
  }
  void sort(const Less& less) override { locked([&] { inner_.sort(less); }); }
  void each(const Visitor& visitor) const override { locked([&] { inner_.each(visitor); }); }
  void mapInPlace(const Mapper& mapper) override { locked([&] { inner_.mapInPlace(mapper); }); }
  std::unique_ptr<Iterator<T>> iterator() const override { return inner_.iterator(); }
  T get(int32_t index) const override { return lockedValue([&] { return inner_.get(index); }); }
  void set(int32_t index, const T& value) override { locked([&] { inner_.set(index, value); }); }
  int32_t count() const override { return count_.load(); }

  template <typename A, typename FoldFunction>
  A fold(A accumulator, FoldFunction function) const {
    return lockedValue([&] { return inner_.fold(std::move(accumulator), function); });
  }

  void sliceInto(int32_t start, int32_t end, VectorList<T>& target) const {
    locked([&] { inner_.sliceInto(start, end, target); });
  }
  void sliceRangeInto(Range range, VectorList<T>& target) const {
    locked([&] { inner_.sliceRangeInto(range, target); });
  }

  SynchronizedList copy() const { return derived([&] { return inner_.copy(); }); }
  SynchronizedList reversed() const { return derived([&] { return inner_.reversed(); }); }
  SynchronizedList prefix(int32_t n) const { return derived([&] { return inner_.prefix(n); }); }
  SynchronizedList slice(int32_t start, int32_t end) const { return derived([&] { return inner_.slice(start, end); }); }
  SynchronizedList sliceRange(Range range) const { return derived([&] { return inner_.sliceRange(range); }); }
  // The index list is copied under its own lock first, so the two locks are never held
  // together.
  SynchronizedList gather(const SynchronizedList<int32_t>& indexes) const {
    VectorList<int32_t> taken = indexes.copyInner();
    return derived([&] { return inner_.gather(taken); });
  }
  template <typename T2, typename MapFunction>
  SynchronizedList<T2> map(MapFunction mapper) const {
    std::lock_guard<Mutex> guard(mutex_);
    return SynchronizedList<T2>(inner_.template map<T2>(mapper));
  }

  // The inner list's storage, unlocked, as the plain list hands it out.
  T* pointer() { return inner_.pointer(); }

  VectorList<T> copyInner() const {
    std::lock_guard<Mutex> guard(mutex_);
    return inner_.copy();
  }

 private:
  template <typename F>
  void locked(F&& action) const {
    std::lock_guard<Mutex> guard(mutex_);
    action();
    syncCount();
  }
  template <typename F>
  auto lockedValue(F&& action) const {
    std::lock_guard<Mutex> guard(mutex_);
    auto value = action();
    syncCount();
    return value;
  }
  template <typename F>
  void copyOut(T* out, F&& take) {
    T value = lockedValue(take);
    if (out != nullptr) *out = std::move(value);
  }
  template <typename F>
  SynchronizedList derived(F&& build) const {
    std::lock_guard<Mutex> guard(mutex_);
    return SynchronizedList(build());
  }
  void syncCount() const { count_.store(inner_.count()); }

  mutable MutexUnix mutex_;
  // The inner list changes under the lock even in const operations that visit it.
  mutable VectorList<T> inner_;
  mutable std::atomic<int32_t> count_{0};
};

}  // namespace stelmar
