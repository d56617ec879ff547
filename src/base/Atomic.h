#pragma once

#include <atomic>
#include <cstdint>

namespace stelmar {

// The atomics that reference counts and flags are made of. Every operation on them uses
// the default, sequentially consistent ordering.
using AtomicInt = std::atomic<int32_t>;
using AtomicBool = std::atomic<bool>;

// What the compare operations of the time values answer for less, equal and greater.
enum class Comparison : int32_t {
  Less = -1,
  Equal = 0,
  Greater = 1,
};

inline constexpr int32_t kComparisonCount = 3;

}  // namespace stelmar
