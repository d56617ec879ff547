/*
 * Assembles the outermost chain of processing nodes: populate adds stages to the builder one after
 * another, picking them by render mode, coordinate systems and other settings. The order of the
 * add calls is the order of the chain, so moving one changes which frames a stage receives. Most
 * nodes come from StageFactories; the main graph comes from MainGraphHolder and is added whatever
 * the settings say.
 */
#include "api/assembly/RootGraph.h"

#include "api/Settings.h"
#include "api/Version.h"
#include "api/assembly/StageFactories.h"
#include "api/settings/MetaSlots.h"
#include "graph/Graph.h"
#include "graph/GraphicBufferLockFilter.h"
#include "graph/IdentityFilter.h"

namespace stelmar {

RootGraph::~RootGraph() = default;

bool RootGraph::needsToRasterOutput() const { return settings_->getRenderMode() == RenderMode::openGl; }

void RootGraph::populate(NodeGroupBuilder& builder) {
  if (graph_ != nullptr) graph_->requireMetaSize(MetaSlots::count());
  Settings& settings = *settings_;
  const int32_t mode = settings.getRenderMode();
  const bool rendersOutput = settings.getRenderOutputImage() != 0;
  StageRequest request;
  // This shared request carries only the settings and the graph. Stages that need more fill in a
  // copy, so their extra fields never reach stages added later.
  request.settings = settings_;
  request.graph = graph_;
  auto add = [&builder, &request](Stage stage) { builder.add(StageFactories::make(stage, request)); };

  add(Stage::calibration);
  add(Stage::movementAnalyzer);
  if (mode != RenderMode::cpu) add(Stage::toGpu);
  // Everything between the two converters runs in system 0. With input system 2 and output system
  // 0, a single converter from 2 to 0 is requested here and none at the end.
  if (settings.getInputCoordinateSystem() != 0) {
    StageRequest converter = request;
    converter.fromSystem = settings.getInputCoordinateSystem();
    converter.toSystem = 0;
    builder.add(StageFactories::make(Stage::inputConverter, converter));
  }
  const bool features = settings.getGeneralSettings().getFeatureFlags() != 0;
  if (settings.needsImageMotion() && features) add(Stage::pyramid);
  auto [mainGraph, holder] = MainGraphHolder::create(settings_);
  mainGraphHolder_ = std::move(holder);
  builder.add(std::move(mainGraph));
  if (mode != RenderMode::cpu) {
    add(Stage::lumaMapping);
    add(Stage::regionOverlay);
  }
  if (rendersOutput) {
    StageRequest overlay = request;
    overlay.versionText = Version::toString(false);
    builder.add(StageFactories::make(Stage::infoOverlay, overlay));
    add(Stage::outputStage);
    add(Stage::notifyListeners);
    if (mode == RenderMode::cpu) builder.add(GraphicBufferLockFilter::create());
  }
  if (mode != RenderMode::cpu) add(Stage::debugImage);
  if (settings.getOutputCoordinateSystem() != 0) {
    StageRequest converter = request;
    converter.fromSystem = 0;
    converter.toSystem = settings.getOutputCoordinateSystem();
    builder.add(StageFactories::make(Stage::outputConverter, converter));
  }
  if (mode == RenderMode::openGl) add(Stage::toRasterOutput);
  // Made before the fence but added after it, so the factories run in a different order from the
  // chain.
  std::unique_ptr<Node> postStage = StageFactories::make(Stage::postStage, request);
  if (mode == RenderMode::openGlYuvOptimized) add(Stage::fence);
  builder.add(std::move(postStage));

  // A group without children would swallow every frame.
  if (builder.getLastChild() == nullptr) builder.add(std::make_unique<IdentityFilter>());
}

}  // namespace stelmar
