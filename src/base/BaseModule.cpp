#include "base/BaseModule.h"

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Profiler.h"

namespace stelmar {

Module& debugFacilityModule() {
  static Module module("Debug", {}, [] {
    Debug::setLevel(1);
    Debug::releaseCallback();
    // Falls back to the standard-output printer, so closures that run later (and
    // print) never reach a freed context.
    CleanupRegistry::registerClosure(Closure<>{[](void*) { Debug::releaseCallback(); }, nullptr,
                                               Owner::Receiver},
                                     0);
  });
  return module;
}

Module& baseModule() {
  static Module module("base", {&debugFacilityModule, &profilerModule});
  return module;
}

}  // namespace stelmar
