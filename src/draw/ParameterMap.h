#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace stelmar {

// One named parameter of a drawing pass. The value is either an object the entry only
// points at (owned false: its owner keeps it alive) or a box holding a plain value that
// the entry frees with itself. `type` names the value's type (the object's static type
// for references, the boxed type otherwise), so a shader pass can bind it.
class ParameterEntry {
 public:
  using Deleter = void (*)(void* value);

  ParameterEntry(std::string key, void* value, bool owned, std::type_index type, Deleter deleter);
  ~ParameterEntry();
  ParameterEntry(const ParameterEntry&) = delete;
  ParameterEntry& operator=(const ParameterEntry&) = delete;

  static std::unique_ptr<ParameterEntry> create(std::string key, void* value, bool owned, std::type_index type,
                                                Deleter deleter);

  const std::string& key() const { return key_; }
  void* value() const { return value_; }
  bool owned() const { return owned_; }
  std::type_index type() const { return type_; }

  // The value as T when it was stored as T (boxed T, or a T object reference), else null.
  template <typename T>
  T* as() const {
    return type_ == std::type_index(typeid(T)) ? static_cast<T*>(value_) : nullptr;
  }

  // Frees the current value when owned, then takes the new one.
  void replace(void* value, bool owned, std::type_index type, Deleter deleter);

 private:
  void release();

  std::string key_;
  void* value_;
  bool owned_;
  std::type_index type_;
  Deleter deleter_;
};

// Parameters with unique keys, kept in the order their keys were first set.
class ParameterMap {
 public:
  using Callback = std::function<void(const std::string& key, const ParameterEntry& entry)>;

  static std::unique_ptr<ParameterMap> create() { return std::make_unique<ParameterMap>(); }

  void set(std::string_view key, void* value, bool owned, std::type_index type, ParameterEntry::Deleter deleter);
  ParameterEntry* find(std::string_view key) const;
  // Frees the entry of the key; an unknown key changes nothing.
  void remove(std::string_view key);
  void forEach(const Callback& callback) const;
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }

 private:
  std::vector<std::unique_ptr<ParameterEntry>> entries_;
};

}  // namespace stelmar
