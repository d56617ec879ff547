#include "draw/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace stelmar {

std::string runtimeClassName(const std::type_info& type) { return runtimeClassName(type.name()); }

std::string runtimeClassName(const char* mangledName) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangledName;
  const size_t colon = name.rfind("::");
  if (colon != std::string::npos) {
    name.erase(0, colon + 2);
  }
  return name;
}

}  // namespace stelmar
