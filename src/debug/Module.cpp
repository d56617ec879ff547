#include "debug/DebugModule.h"
#include "debug/EffectShaders.h"
#include "debug/InactiveFeatures.h"
#include "stabilizer/StabilizerModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& debugModule() {
  static Module module("debug", {&stabilizerModule, &effectShadersModule, &inactiveFeaturesModule});
  return module;
}

}  // namespace stelmar
