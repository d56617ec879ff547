#pragma once

#include <cstdint>
#include <limits>

namespace stelmar {

// 32-bit integer arithmetic with the two's-complement wrap of the device's registers.
// Signed overflow is undefined in C++, so sums, differences and products of the integer
// geometry types are formed in unsigned arithmetic and converted back (modular since
// C++20).
inline int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrappingSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrappingMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wrappingNegate(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t wrappingAbsolute(int32_t a) { return a < 0 ? wrappingNegate(a) : a; }

// Division truncating toward zero that never traps: a zero divisor gives 0, and
// INT32_MIN / -1 wraps to INT32_MIN (its modulo is 0), which x86-64 would otherwise
// turn into a crash.
inline int32_t truncatingDivide(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return wrappingNegate(a);
  return a / b;
}
inline int32_t truncatingModulo(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

}  // namespace stelmar
