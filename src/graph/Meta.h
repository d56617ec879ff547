#pragma once

#include <cstdint>
#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/RefCounted.h"
#include "graph/MetaValue.h"

namespace stelmar {

// The per-frame table of results, indexed by meta slot. Copy-on-write: `set` changes
// the table in place only while it is writable (the graph marks it so while a filter
// computes), otherwise it answers a changed copy, so frames sharing a table never see
// each other's later changes. A table only refers to its entries; it never frees them.
//
// Tables start with a holder count of 0; the frames that carry one count their holds.
class Meta : public RefCounted {
 public:
  // A table of count null entries, not writable. A negative count raises an error.
  static Meta* create(int32_t count);

  int32_t count() const { return count_; }

  // The index must lie in 0 .. count - 1; it is not checked on these hot paths.
  MetaValue* get(int32_t index) const { return entries_[index]; }
  Meta* set(int32_t index, MetaValue* value);
  Meta* clear(int32_t index) { return set(index, nullptr); }

  // A new table of the same count sharing the same entries.
  Meta* copy() const;

  // The receiver (when writable) or a copy of it, overlaid with every non-null entry of
  // the other table. Tables of different counts give a table of the larger count.
  Meta* merge(const Meta& other);

  bool isWritable() const { return writable_; }
  void setWritable() { writable_ = true; }
  void clearWritable() { writable_ = false; }

  // The holder count, -1 when there is no table.
  static int32_t countOf(const Meta* table) { return table == nullptr ? -1 : table->referenceCount(); }

  // The table and its entries are one allocation: a fan-out copies a table per branch
  // and frame.
 protected:
  void onLastRelease() override;

 private:
  explicit Meta(int32_t count);
  ~Meta() override = default;
  static Meta* allocate(int32_t count);

  int32_t count_;
  bool writable_ = false;
  MetaValue** entries_;
};

// Typed access to one table entry. A pointer to a MetaValue kind is read and written by
// reference; any other type is read from, and written as, a MetaBox of that type.
namespace meta_access {

// Raises an error when the entry holds another kind than the one asked for: reading a
// box of a different type would copy foreign bytes.
[[noreturn]] void raiseTypeMismatch(int32_t slot);

template <typename T>
T read(const MetaValue* entry, int32_t slot, const T& defaultValue) {
  if (entry == nullptr) return defaultValue;
  if constexpr (kIsMetaObject<T>) {
    auto* object = dynamic_cast<T>(const_cast<MetaValue*>(entry));
    if (object == nullptr) raiseTypeMismatch(slot);
    return object;
  } else {
    const auto* box = dynamic_cast<const MetaBox<T>*>(entry);
    if (box == nullptr) raiseTypeMismatch(slot);
    return box->value;
  }
}

// The entry that stores the value: the object itself, or a new box holding a copy.
template <typename T>
MetaValue* entryFor(const T& value) {
  if constexpr (kIsMetaObject<T>) {
    return const_cast<MetaValue*>(static_cast<const MetaValue*>(value));
  } else {
    return new MetaBox<T>(value);
  }
}

}  // namespace meta_access

}  // namespace stelmar
