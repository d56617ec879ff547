// The shared library's load and unload entries. Built only into libstelmar.so, where
// every folder is linked, so every module of the list is loaded.
#include "ModuleList.h"

namespace stelmar {
namespace {

__attribute__((constructor)) void onLibraryLoad() { loadLibraryModules(); }

__attribute__((destructor)) void onLibraryUnload() { unloadLibraryModules(); }

}  // namespace
}  // namespace stelmar
