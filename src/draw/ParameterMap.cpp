/*
 * Stores named values for a drawing pass in a list searched from the front by key. Each entry
 * carries its own deleter, so replacing, removing or destroying it frees an owned value in the
 * same way.
 */
#include "draw/ParameterMap.h"

#include <utility>

namespace stelmar {

ParameterEntry::ParameterEntry(std::string key, void* value, bool owned, std::type_index type, Deleter deleter)
    : key_(std::move(key)), value_(value), owned_(owned), type_(type), deleter_(deleter) {}

ParameterEntry::~ParameterEntry() { release(); }

std::unique_ptr<ParameterEntry> ParameterEntry::create(std::string key, void* value, bool owned,
                                                       std::type_index type, Deleter deleter) {
  return std::make_unique<ParameterEntry>(std::move(key), value, owned, type, deleter);
}

void ParameterEntry::release() {
  if (owned_ && value_ != nullptr && deleter_ != nullptr) {
    deleter_(value_);
  }
  // Cleared so that a second release finds nothing to free.
  value_ = nullptr;
}

void ParameterEntry::replace(void* value, bool owned, std::type_index type, Deleter deleter) {
  if (value == value_) {
    // Re-storing the same box must not free it under the new entry.
    owned_ = owned;
    type_ = type;
    deleter_ = deleter;
    return;
  }
  // The old value must go first, while owned_ and deleter_ still describe it.
  release();
  value_ = value;
  owned_ = owned;
  type_ = type;
  deleter_ = deleter;
}

void ParameterMap::set(std::string_view key, void* value, bool owned, std::type_index type,
                       ParameterEntry::Deleter deleter) {
  // An existing entry is changed in place, which keeps its position and any pointer to it.
  if (ParameterEntry* entry = find(key)) {
    entry->replace(value, owned, type, deleter);
    return;
  }
  entries_.push_back(ParameterEntry::create(std::string(key), value, owned, type, deleter));
}

ParameterEntry* ParameterMap::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry->key() == key) return entry.get();
  }
  return nullptr;
}

void ParameterMap::remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->key() == key) {
      // Erasing destroys the entry and invalidates the iterator, hence the immediate return.
      entries_.erase(it);
      return;
    }
  }
}

void ParameterMap::forEach(const Callback& callback) const {
  // The callback must not add or remove keys, as that would invalidate this loop's iterators.
  for (const auto& entry : entries_) {
    callback(entry->key(), *entry);
  }
}

}  // namespace stelmar
