#include "stabilizer/StabilizerModule.h"
#include "analysis/AnalysisModule.h"
#include "stabilizer/FenceNode.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& stabilizerModule() {
  static Module module("stabilizer", {&analysisModule, &fenceNodeModule});
  return module;
}

}  // namespace stelmar
