#pragma once

// What the x86 processor the library runs on supports, for the kernels that choose a
// wider variant at run time. Elsewhere there is nothing to ask.
#if defined(__x86_64__) || defined(__i386__)

namespace stelmar {

inline bool cpuHasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}

inline bool cpuHasSse41() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1") != 0;
}

inline bool cpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace stelmar

#endif
