#include "stabilizer/StabilizerModule.h"
#include "analysis/AnalysisModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& stabilizerModule() {
  static Module module("stabilizer", {&analysisModule});
  return module;
}

}  // namespace stelmar
