#include "analysis/AnalysisModule.h"
#include "pipeline/PipelineModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& analysisModule() {
  static Module module("analysis", {&pipelineModule});
  return module;
}

}  // namespace stelmar
