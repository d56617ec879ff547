#pragma once

#include <cstdint>

namespace stelmar {

// Plain records of 32-bit floats: element types of colour values and shader uniforms.
struct FloatTuple2 {
  float x = 0, y = 0;
  static constexpr FloatTuple2 init(float x, float y) { return FloatTuple2{x, y}; }
  // Raises "Index out of bounds in FloatTuple2" for an index above 1.
  float get(uint32_t index) const;
  constexpr bool operator==(const FloatTuple2&) const = default;
};

struct FloatTuple3 {
  float x = 0, y = 0, z = 0;
  static constexpr FloatTuple3 init(float x, float y, float z) { return FloatTuple3{x, y, z}; }
  float get(uint32_t index) const;
  constexpr bool operator==(const FloatTuple3&) const = default;
};

struct FloatTuple4 {
  float x = 0, y = 0, z = 0, w = 0;
  static constexpr FloatTuple4 init(float x, float y, float z, float w) { return FloatTuple4{x, y, z, w}; }
  float get(uint32_t index) const;
  constexpr bool operator==(const FloatTuple4&) const = default;
};

static_assert(sizeof(FloatTuple2) == 8 && sizeof(FloatTuple3) == 12 && sizeof(FloatTuple4) == 16);

}  // namespace stelmar
