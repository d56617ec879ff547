#include "gpu/GpuModule.h"
#include "api/ApiModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& gpuModule() {
  static Module module("gpu", {&apiModule});
  return module;
}

}  // namespace stelmar
