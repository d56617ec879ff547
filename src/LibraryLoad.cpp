// The shared library's load and unload entries. Built only into libstelmar.so: the
// loader runs the root module's load step (which loads every module, imports first)
// and, at unload, the unload steps and then the cleanup registry.
#include "base/CleanupRegistry.h"
#include "base/Module.h"

namespace stelmar {

// The module of the top folder imports every other module; the build names it.
Module& STELMAR_ROOT_MODULE();

namespace {

__attribute__((constructor)) void onLibraryLoad() { STELMAR_ROOT_MODULE().load(); }

__attribute__((destructor)) void onLibraryUnload() {
  STELMAR_ROOT_MODULE().unload();
  CleanupRegistry::runAtExit();
}

}  // namespace
}  // namespace stelmar
