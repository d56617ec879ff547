#pragma once

// The library objects behind the host's opaque handles. A null handle, path or callback
// is a host error: it is reported as "<function>: <what>" instead of crashing.
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

template <typename P>
P* notNull(P* pointer, const char* function, const char* what) {
  if (pointer == nullptr) {
    Debug::error(format("%s: %s", function, what));
  }
  return pointer;
}

// The handle types are opaque C structs that stand for a T.
template <typename T, typename Handle>
T& objectOf(Handle* handle, const char* function, const char* what) {
  return *reinterpret_cast<T*>(notNull(handle, function, what));
}

}  // namespace stelmar
