#include "draw/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace stelmar {

std::string runtimeClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  const size_t colon = name.rfind("::");
  if (colon != std::string::npos) {
    name.erase(0, colon + 2);
  }
  return name;
}

}  // namespace stelmar
