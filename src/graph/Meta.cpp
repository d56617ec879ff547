#include "graph/Meta.h"

#include <algorithm>

namespace stelmar {

Meta* Meta::create(int32_t count) {
  Debug::errorIf(count < 0, format("Meta table size must not be negative (%d)", count));
  return new Meta(count);
}

Meta* Meta::set(int32_t index, MetaValue* value) {
  if (writable_) {
    entries_[static_cast<size_t>(index)] = value;
    return this;
  }
  Meta* changed = copy();
  changed->entries_[static_cast<size_t>(index)] = value;
  return changed;
}

Meta* Meta::copy() const {
  Meta* table = new Meta(count());
  table->entries_ = entries_;
  return table;
}

Meta* Meta::merge(const Meta& other) {
  Meta* result = nullptr;
  if (other.count() > count()) {
    // The receiver cannot grow in place; a larger copy takes its entries.
    result = new Meta(other.count());
    std::copy(entries_.begin(), entries_.end(), result->entries_.begin());
  } else {
    result = writable_ ? this : copy();
  }
  for (size_t i = 0; i < other.entries_.size(); ++i) {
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
