#include "graph/GraphModule.h"
#include "draw/DrawModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& graphModule() {
  static Module module("graph", {&drawModule});
  return module;
}

}  // namespace stelmar
