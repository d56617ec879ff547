#pragma once

#include <cstdint>
#include <limits>

namespace stelmar {

// The one float-to-integer conversion of the library. A plain cast is undefined for NaN,
// infinities and values outside the target range, and such values do reach us (crop
// boxes computed from host input, divisions by a zero component). Truncates toward zero
// like the cast; NaN gives 0 and everything beyond a limit gives that limit.
inline int32_t saturateToInt32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

inline int32_t saturateToInt32(float value) { return saturateToInt32(static_cast<double>(value)); }

inline int64_t saturateToInt64(double value) {
  if (!(value == value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Saturates a wider integer (for instance a strtol result) into 32 bits.
inline int32_t saturateToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace stelmar
