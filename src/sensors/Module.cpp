#include "sensors/SensorsModule.h"
#include "gpu/GpuModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& sensorsModule() {
  static Module module("sensors", {&gpuModule});
  return module;
}

}  // namespace stelmar
