#pragma once

#include <array>
#include <cstring>
#include <type_traits>

namespace stelmar::detail {

// The transforms are plain runs of floats in storage order; the generic code (products,
// comparisons, indexed access) works on them as arrays.
template <typename Transform>
inline constexpr size_t kFieldCount = sizeof(Transform) / sizeof(float);

template <typename Transform>
std::array<float, kFieldCount<Transform>> fieldsOf(const Transform& t) {
  static_assert(std::is_trivially_copyable_v<Transform> && sizeof(Transform) % sizeof(float) == 0);
  std::array<float, kFieldCount<Transform>> fields;
  std::memcpy(fields.data(), &t, sizeof t);
  return fields;
}

template <typename Transform>
Transform fromFields(const std::array<float, kFieldCount<Transform>>& fields) {
  Transform t;
  std::memcpy(static_cast<void*>(&t), fields.data(), sizeof t);
  return t;
}

}  // namespace stelmar::detail
