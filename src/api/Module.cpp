/*
 * Creates the root module once, on first call, with its two imports.
 */
#include "api/ApiModule.h"
#include "api/context/ImageContexts.h"
#include "graph/GraphModule.h"

namespace stelmar {

Module& apiModule() {
  static Module module("api", {&graphModule, &contextModule});
  return module;
}

}  // namespace stelmar
