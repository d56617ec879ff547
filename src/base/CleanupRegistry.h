#pragma once

#include <cstdint>

#include "base/Closure.h"

namespace stelmar {

// Closures that free static state, run once at library unload: lower priorities first,
// within a priority the closure registered last first. Each closure's context is freed
// with the plain memory release after its call, unless its owner tag says the context
// is not ours (Stack, Static, Unknown). Registration happens during the
// single-threaded load, the run during the single-threaded unload.
class CleanupRegistry {
 public:
  // Appends the closure and its priority (`register` is a keyword in C++).
  static void registerClosure(Closure<> closure, int32_t priority);
  static void run();
  static void runAtExit();
  static int32_t highestPriority();
  static bool empty();
};

}  // namespace stelmar
