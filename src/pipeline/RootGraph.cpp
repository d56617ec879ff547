#include "pipeline/RootGraph.h"

#include "analysis/PyramidNode.h"

#include "settings/Settings.h"
#include "pipeline/CalibrationStage.h"
#include "pipeline/CoordinateSystemConverter.h"
#include "pipeline/FenceNode.h"
#include "camera/Calibration.h"
#include "debug/DebugImage.h"
#include "debug/InactiveFeatures.h"
#include "base/Version.h"
#include "stabilizer/MovementAnalyzer.h"
#include "pipeline/GpuAdapters.h"
#include "pipeline/OutputStage.h"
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

  builder.add(createCalibrationStage(settings_));
  builder.add(MovementAnalyzer::create(settings.getMotionSensorSettings(),
                                       dynamic_cast<const Calibration*>(settings.getDeviceCalibration()),
                                       settings.isStabilizerReductionEnabled(),
                                       settings.getMovementAnalyzerFlag() != 0));
  if (plan.uploadsToGpu) builder.add(std::make_unique<ToGpu>());
  builder.add(CoordinateSystemConverter::create(settings.getInputCoordinateSystem(), 0));

  // Built only when a stage reads image motion; its pyramids cost nothing until asked for.
  if (settings.needsImageMotion()) builder.add(PyramidNode::create(settings.getGeneralSettings()));
  auto [mainGraph, holder] = MainGraphHolder::create(settings_, warpStage_);
  mainGraphHolder_ = std::move(holder);
  builder.add(std::move(mainGraph));

  // The optional features are asked for at their places and build nothing; the
  // builder skips what they leave.
  std::unique_ptr<Node> feature;
  if (plan.uploadsToGpu) {
    LumaMappingNode::create(&feature, &lumaMappingHolder_, settings.getLumaMappingSettings());
    builder.add(std::move(feature));
    RegionOverlayNode::create(&feature, &regionOverlayHolder_, settings.getRegionOverlaySettings());
    builder.add(std::move(feature));
  }
  if (settings.getRenderOutputImage() != 0) {
    builder.add(InfoOverlayNode::create(settings.getInfoOverlaySettings(), Version::toString(false)));
  }

  std::unique_ptr<OutputStage> outputStage = OutputStage::create(settings);
  std::unique_ptr<CoordinateSystemConverter> outputConverter =
      CoordinateSystemConverter::create(0, settings.getOutputCoordinateSystem());
  // A stage that draws into the host's buffer mirrors its render itself: a converter
  // after it would draw into a new image, and the host would never see the flip.
  if (outputStage != nullptr && outputStage->drawsIntoHostBuffer() && outputConverter != nullptr) {
    outputStage->setOutputFlip(outputConverter->flipX(), outputConverter->flipY());
    outputConverter.reset();
  }
  const bool rendersOutput = outputStage != nullptr;
  builder.add(std::move(outputStage));
  builder.add(NotifyListenersFilter::create(settings));
  if (settings.getRenderOutputImage() != 0 && plan.locksGraphicBuffers) {
    builder.add(GraphicBufferLockFilter::create());
  }
  // The debug views' place; the library never fills it.
  if (plan.uploadsToGpu) builder.add(DebugImage::getNode());
  builder.add(std::move(outputConverter));
  // The read-back copies what the output stage drew; without one there is nothing of
  // the host's to read into.
  if (plan.readsBackRasterOutput && rendersOutput) builder.add(std::make_unique<ToRasterOutput>());
  // A post stage would follow the fence.
  std::unique_ptr<Node> postStage;
  PostStageNode::create(&postStage, &postStageHolder_, settings);
  if (plan.fencesRender) builder.add(std::make_unique<FenceNode>());
  builder.add(std::move(postStage));

  // A group without children would swallow every frame.
  if (builder.getLastChild() == nullptr) builder.add(std::make_unique<IdentityFilter>());
}

}  // namespace stelmar
