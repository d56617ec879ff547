#include "base/Module.h"

namespace stelmar {

Module::Module(const char* name, std::initializer_list<ModuleAccessor> imports,
               std::function<void()> loadStep)
    : name_(name), imports_(imports), loadStep_(std::move(loadStep)) {}

void Module::load() {
  if (loaded_) {
    return;
  }
  loaded_ = true;
  for (ModuleAccessor import : imports_) {
    import().load();
  }
  if (loadStep_) {
    loadStep_();
  }
}

void Module::unload() {
  if (!loaded_) {
    return;
  }
  loaded_ = false;
  for (ModuleAccessor import : imports_) {
    import().unload();
  }
}

}  // namespace stelmar
