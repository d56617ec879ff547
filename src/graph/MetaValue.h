#pragma once

#include <type_traits>

namespace stelmar {

// The root of every object that a Meta table refers to. Whoever owns an entry (a frame
// header for per-frame tables, the graph for its graph-wide table) frees it through
// this base, so every kind stored by reference derives from it.
class MetaValue {
 public:
  MetaValue() = default;
  MetaValue(const MetaValue&) = delete;
  MetaValue& operator=(const MetaValue&) = delete;
  virtual ~MetaValue() = default;
};

// A value type (an integer, a float, a geometry record, a counted handle) stored in a
// table as its own boxed copy.
template <typename T>
class MetaBox final : public MetaValue {
 public:
  explicit MetaBox(const T& value) : value(value) {}
  T value;
};

// A pointer to a MetaValue kind is stored by reference; anything else is boxed.
template <typename T>
inline constexpr bool kIsMetaObject =
    std::is_pointer_v<T> && std::is_base_of_v<MetaValue, std::remove_cv_t<std::remove_pointer_t<T>>>;

}  // namespace stelmar
