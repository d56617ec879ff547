#pragma once

#include <functional>
#include <memory>

#include "pipeline/MainGraph.h"
#include "graph/NodeGroup.h"

namespace stelmar {

class Settings;

// The processing graph a context runs: once placed in its graph, it chains the stages
// the settings ask for, from calibration through the main graph to the output stage.
class RootGraph : public NodeGroup {
 public:
  explicit RootGraph(Settings* settings, StageMaker warpStage = {})
      : settings_(settings), warpStage_(std::move(warpStage)) {}
  ~RootGraph() override;

  void populate(NodeGroupBuilder& builder) override;

  Settings* getSettings() const { return settings_; }
  MainGraphHolder* getMainGraphHolder() const { return mainGraphHolder_.get(); }
  // The handles the optional features' factories leave; none, as they build nothing.
  Node* getLumaMappingHolder() const { return lumaMappingHolder_; }
  Node* getRegionOverlayHolder() const { return regionOverlayHolder_; }
  Node* getPostStageHolder() const { return postStageHolder_; }
  // Render mode 0 reads its GPU output back into the host's raster.
  bool needsToRasterOutput() const;

 private:
  Settings* settings_;
  StageMaker warpStage_;
  std::unique_ptr<MainGraphHolder> mainGraphHolder_;
  Node* lumaMappingHolder_ = nullptr;
  Node* regionOverlayHolder_ = nullptr;
  Node* postStageHolder_ = nullptr;
};

}  // namespace stelmar
