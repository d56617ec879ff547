#pragma once

#include <vector>

#include "base/CpuFeatures.h"

// What the analysis kernels with several compiled variants share: the name of the
// portable vector rows, which the compiler lowers to the baseline instruction set, and
// the choice of the variant an entry point runs.

#if defined(__SSE2__)
#define STELMAR_KERNEL_LANES "SSE2"
#elif defined(__ARM_NEON) || defined(__ARM_NEON__)
#define STELMAR_KERNEL_LANES "NEON"
#else
#define STELMAR_KERNEL_LANES "Lanes"
#endif

// Brackets a region of functions (the lane templates' instances among them) compiled for
// AVX2 in a file that is otherwise built for the baseline; clang takes a region by its
// own pragma and ignores GCC's.
#if defined(__clang__)
#define STELMAR_AVX2_REGION_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define STELMAR_AVX2_REGION_END _Pragma("clang attribute pop")
#else
#define STELMAR_AVX2_REGION_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define STELMAR_AVX2_REGION_END _Pragma("GCC pop_options")
#endif

namespace stelmar {

// The last variant this machine can run, the lists being ordered from the plain
// reference (always supported) to the widest instruction set.
template <typename Variant>
const Variant& widestSupportedVariant(const std::vector<Variant>& variants) {
  const Variant* chosen = &variants.front();
  for (const Variant& v : variants) {
    if (v.supported) chosen = &v;
  }
  return *chosen;
}

}  // namespace stelmar
