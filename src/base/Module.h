#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

namespace stelmar {

class Module;
using ModuleAccessor = Module& (*)();

// A unit of static state. Loading a module loads its imports first, in the order of
// its import list, then runs its own load step once (building tables and registering
// their cleanups with the CleanupRegistry). Unloading only clears the loaded flags;
// static state is freed by the cleanup registry afterwards.
//
// The library's modules are listed once, in load order, in ModuleList.h.
class Module {
 public:
  Module(const char* name, std::initializer_list<ModuleAccessor> imports,
         std::function<void()> loadStep = {});

  void load();
  void unload();
  bool loaded() const { return loaded_; }
  const char* name() const { return name_; }

 private:
  const char* name_;
  std::vector<ModuleAccessor> imports_;
  std::function<void()> loadStep_;
  bool loaded_ = false;
};

}  // namespace stelmar
