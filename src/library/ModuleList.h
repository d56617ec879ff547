#pragma once

// Every module of the library that holds static state, in load order (a module comes
// after the ones whose state it uses). This is the one list: the shared library's
// initialiser loads it, and so do the test and benchmark programs, each of which links
// only some folders: a module whose code a program does not link is skipped there.
#include "base/CleanupRegistry.h"
#include "base/Module.h"

#define STELMAR_MODULES(X)   \
  X(debugFacilityModule)     \
  X(profilerModule)          \
  X(fourierModule)           \
  X(colorConvertModule)      \
  X(fenceWaiterModule)       \
  X(calibrationModule)       \
  X(deviceCalibrationsModule) \
  X(effectShadersModule)     \
  X(inactiveFeaturesModule)

namespace stelmar {

#define STELMAR_DECLARE_MODULE(name) __attribute__((weak)) Module& name();
STELMAR_MODULES(STELMAR_DECLARE_MODULE)
#undef STELMAR_DECLARE_MODULE

inline void loadLibraryModules() {
#define STELMAR_LOAD_MODULE(name) \
  if (&name != nullptr) name().load();
  STELMAR_MODULES(STELMAR_LOAD_MODULE)
#undef STELMAR_LOAD_MODULE
}

// Clears the loaded flags, then frees the static state through the cleanup registry.
inline void unloadLibraryModules() {
#define STELMAR_UNLOAD_MODULE(name) \
  if (&name != nullptr) name().unload();
  STELMAR_MODULES(STELMAR_UNLOAD_MODULE)
#undef STELMAR_UNLOAD_MODULE
  CleanupRegistry::runAtExit();
}

}  // namespace stelmar
