#include "graph/Meta.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

namespace stelmar {

namespace {

// Freed tables kept for reuse, by entry count. Every frame makes a table at the input
// and one per further branch of a fan-out and per merge, all of the graph's few sizes,
// so after the first frames the pass-through path allocates nothing. Tables are freed
// on whichever thread releases the last frame that holds them, hence the lock.
class MetaPool {
 public:
  static constexpr int32_t kCounts = 128;   // larger tables come from the heap
  static constexpr int32_t kKept = 32;      // blocks kept per count

  void* take(int32_t count) {
    if (count < kCounts) {
      std::lock_guard<std::mutex> lock(mutex_);
      Bucket& bucket = buckets_[static_cast<size_t>(count)];
      if (bucket.size > 0) return bucket.blocks[static_cast<size_t>(--bucket.size)];
    }
    return nullptr;
  }

  // False when the block is not kept (the caller frees it).
  bool give(int32_t count, void* block) {
    if (count >= kCounts) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Bucket& bucket = buckets_[static_cast<size_t>(count)];
    if (bucket.size == kKept) return false;
    bucket.blocks[static_cast<size_t>(bucket.size++)] = block;
    return true;
  }

 private:
  struct Bucket {
    std::array<void*, kKept> blocks{};
    int32_t size = 0;
  };
  std::mutex mutex_;
  std::array<Bucket, kCounts> buckets_{};
};

// Never destroyed: frames may still be released while static objects are destroyed.
MetaPool& metaPool() {
  static MetaPool* pool = new MetaPool;
  return *pool;
}

}  // namespace

Meta::Meta(int32_t count) : count_(count), entries_(reinterpret_cast<MetaValue**>(this + 1)) {
  std::fill(entries_, entries_ + count_, nullptr);
}

Meta* Meta::allocate(int32_t count) {
  static_assert(alignof(Meta) >= alignof(MetaValue*), "entries follow the table");
  void* memory = metaPool().take(count);
  if (memory == nullptr) memory = ::operator new(sizeof(Meta) + sizeof(MetaValue*) * static_cast<size_t>(count));
  return new (memory) Meta(count);
}

void Meta::onLastRelease() {
  const int32_t count = count_;
  this->~Meta();
  if (!metaPool().give(count, this)) ::operator delete(static_cast<void*>(this));
}

Meta* Meta::create(int32_t count) {
  if (count < 0) Debug::error(format("Meta table size must not be negative (%d)", count));
  return allocate(count);
}

Meta* Meta::set(int32_t index, MetaValue* value) {
  if (writable_) {
    entries_[index] = value;
    return this;
  }
  Meta* changed = copy();
  changed->entries_[index] = value;
  return changed;
}

Meta* Meta::copy() const {
  Meta* table = allocate(count_);
  std::copy(entries_, entries_ + count_, table->entries_);
  return table;
}

Meta* Meta::merge(const Meta& other) {
  Meta* result = nullptr;
  if (other.count() > count()) {
    // The receiver cannot grow in place; a larger copy takes its entries.
    result = allocate(other.count_);
    std::copy(entries_, entries_ + count_, result->entries_);
  } else {
    result = writable_ ? this : copy();
  }
  for (int32_t i = 0; i < other.count_; ++i) {
    if (other.entries_[i] != nullptr) result->entries_[i] = other.entries_[i];
  }
  return result;
}

namespace meta_access {

void raiseTypeMismatch(int32_t slot) {
  Debug::error(format("Meta entry %d does not hold the type it is read as", slot));
}

}  // namespace meta_access

}  // namespace stelmar
