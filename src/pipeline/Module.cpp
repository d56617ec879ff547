#include "pipeline/PipelineModule.h"
#include "camera/CameraModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& pipelineModule() {
  static Module module("pipeline", {&cameraModule});
  return module;
}

}  // namespace stelmar
