#include "pipeline/RootGraph.h"

#include "analysis/PyramidNode.h"

#include "settings/Settings.h"
#include "pipeline/FenceNode.h"
#include "camera/Calibration.h"
#include "stabilizer/MovementAnalyzer.h"
#include "settings/MetaSlots.h"
#include "graph/Graph.h"
#include "graph/GraphicBufferLockFilter.h"
#include "graph/IdentityFilter.h"

namespace stelmar {

RootGraph::~RootGraph() = default;

bool RootGraph::needsToRasterOutput() const { return settings_->getRenderPlan().readsBackRasterOutput; }

void RootGraph::populate(NodeGroupBuilder& builder) {
  if (graph_ != nullptr) graph_->requireMetaSize(MetaSlots::count());
  Settings& settings = *settings_;
  const RenderPlan& plan = settings.getRenderPlan();

  builder.add(MovementAnalyzer::create(settings.getMotionSensorSettings(),
                                       dynamic_cast<const Calibration*>(settings.getDeviceCalibration()),
                                       settings.isStabilizerReductionEnabled(),
                                       settings.getMovementAnalyzerFlag() != 0));
  // Built only when a stage reads image motion; its pyramids cost nothing until asked for.
  if (settings.needsImageMotion()) builder.add(PyramidNode::create(settings.getGeneralSettings()));
  auto [mainGraph, holder] = MainGraphHolder::create(settings_, warpStage_);
  mainGraphHolder_ = std::move(holder);
  builder.add(std::move(mainGraph));
  if (settings.getRenderOutputImage() != 0 && plan.locksGraphicBuffers) {
    builder.add(GraphicBufferLockFilter::create());
  }
  if (plan.fencesRender) builder.add(std::make_unique<FenceNode>());

  // A group without children would swallow every frame.
  if (builder.getLastChild() == nullptr) builder.add(std::make_unique<IdentityFilter>());
}

}  // namespace stelmar
