#pragma once

#include "context/ImageContexts.h"
#include "pipeline/MainGraph.h"

namespace stelmar {

// What the code that creates a processing context may hand in besides the settings.
struct ContextParts {
  // Makes the workers' image contexts; the render plan's factory when empty.
  ImageContextFactory imageContexts;
  // A stage in the warp's place (tests stand in for the warp with nodes of their own).
  StageMaker warpStage;
};

}  // namespace stelmar
