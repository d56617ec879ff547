#pragma once

#include <string>
#include <typeinfo>

namespace stelmar {

// The unqualified run-time class name of an object ("RasterRgb"), for the messages that
// name the class an operation is missing for.
std::string runtimeClassName(const std::type_info& type);
// The same from a mangled type name (std::type_index::name).
std::string runtimeClassName(const char* mangledName);

template <typename T>
std::string classNameOf(const T& object) {
  return runtimeClassName(typeid(object));
}

}  // namespace stelmar
