#pragma once

#include <cstdlib>
#include <utility>

#include "base/Owner.h"

namespace stelmar {

// A C-style callback: a function, the context it is called with (passed as the last
// argument) and the owner tag of that context. Closures cross the C interface and the
// cleanup registry, where contexts are plain malloc'd blocks; inside the library
// std::function is used instead.
//
// A closure never owns the object it belongs to: a node or graph that hands out a
// closure over itself tags it Unknown.
template <typename... Args>
struct Closure {
  using Function = void (*)(Args..., void* context);

  Function function = nullptr;
  void* context = nullptr;
  Owner owner = Owner::Receiver;

  explicit operator bool() const { return function != nullptr; }

  void operator()(Args... args) const {
    if (function != nullptr) {
      function(std::forward<Args>(args)..., context);
    }
  }

  // Frees the context with the plain memory release when the closure owns it.
  void releaseContext() {
    if (context != nullptr && ownerIsFreeable(owner)) {
      std::free(context);
    }
    context = nullptr;
  }
};

}  // namespace stelmar
