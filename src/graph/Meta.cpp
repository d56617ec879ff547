#include "graph/Meta.h"

#include <algorithm>
#include <new>

namespace stelmar {

Meta::Meta(int32_t count) : count_(count), entries_(reinterpret_cast<MetaValue**>(this + 1)) {
  std::fill(entries_, entries_ + count_, nullptr);
}

Meta* Meta::allocate(int32_t count) {
  static_assert(alignof(Meta) >= alignof(MetaValue*), "entries follow the table");
  void* memory = ::operator new(sizeof(Meta) + sizeof(MetaValue*) * static_cast<size_t>(count));
  return new (memory) Meta(count);
}

void Meta::onLastRelease() {
  this->~Meta();
  ::operator delete(static_cast<void*>(this));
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
