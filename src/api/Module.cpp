#include "api/ApiModule.h"
#include "graph/GraphModule.h"

namespace stelmar {

Module& apiModule() {
  static Module module("api", {&graphModule});
  return module;
}

}  // namespace stelmar
