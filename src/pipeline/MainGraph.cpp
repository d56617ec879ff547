#include "pipeline/MainGraph.h"

#include "analysis/OpticalFlowAnalyzer.h"

#include <algorithm>

#include "settings/Settings.h"
#include "camera/CameraWarp.h"
#include "settings/MetaSlots.h"
#include "base/Debug.h"
#include "graph/DelayFilter.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "graph/IdentityFilter.h"
#include "graph/MergeNode.h"
#include "camera/Calibration.h"
#include "stabilizer/BlurAnalyzerNode.h"
#include "stabilizer/GyroOrientationNode.h"
#include "stabilizer/LensCorrectionNode.h"
#include "stabilizer/MotionCsvNode.h"
#include "stabilizer/RollingShutterRowNodes.h"
#include "stabilizer/StabilizerNode.h"
#include "stabilizer/StabilizerStepTwoNode.h"
#include "stabilizer/TranslationRegulator.h"
#include "pipeline/ProxyFilter.h"
#include "pipeline/WarpNode.h"
#include "debug/DebugOverlays.h"
#include "debug/FeatureControls.h"
#include "debug/InactiveFeatures.h"

namespace stelmar {
namespace {

// The monitor's own port into the sink: the sink's input port already belongs to the
// wrapper's chain, and a switch owns the ports it is given.
void forwardToSink(Frame frame, void* context) {
  static_cast<SinkNode*>(context)->consume(frame);
  frame.release();
}

Meta* allocateSlotMeta(void* context) {
  const Graph* graph = static_cast<const Graph*>(context);
  return MetaSlots::createMeta(graph->getMetaSize(), &newIdentityCameraWarp);
}

}  // namespace

Frame DelayMonitor::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  const bool flushing = header != nullptr && header->isFlushed() && sink_ != nullptr;
  if (flushing != flushing_) {
    flushing_ = flushing;
    selectOutput(flushing ? 1 : 0);
  }
  return frame;
}

void DelayMonitor::bindSink(SinkNode* sink) {
  if (sink == nullptr) return;
  sink_ = sink;
  setOutput(0, new Port(0, &forwardToSink, sink, Owner::Unknown));
}

MainGraph::MainGraph(MainGraphHolder* holder, Settings* settings, StageMaker warpStage)
    : holder_(holder), settings_(settings), warpStage_(std::move(warpStage)) {
  sideNodes_.reserve(32);
  chainNodes_.reserve(32);
  overlayNodes_.reserve(32);
  delayMonitors_.reserve(10);
}

MainGraph::~MainGraph() = default;

Node* MainGraph::getTrackerNode() const { return dynamic_cast<Node*>(trackerControl_); }

Node* MainGraph::getAutoZoomNode() const { return dynamic_cast<Node*>(autoZoomControl_); }

int32_t MainGraph::getLatency() const { return settings_->getLatency(); }

void MainGraph::onGraphSet() {
  NodeGroup::onGraphSet();
  if (graph_ != nullptr) {
    graph_->setMetaAllocator(&allocateSlotMeta, graph_, Owner::Unknown);
  }
}

Node* MainGraph::keep(NodeList& list, std::unique_ptr<Node> node) {
  if (node == nullptr) return nullptr;
  Node* raw = node.get();
  pending_.push_back(std::move(node));
  list.push_back(raw);
  return raw;
}

LookAheadFilter* MainGraph::addDelay(int32_t frames) {
  std::unique_ptr<DelayFilter> delay = DelayFilter::create(frames);
  if (delay == nullptr) return nullptr;
  LookAheadFilter* raw = delay.get();
  delays_.push_back(raw);
  keep(chainNodes_, std::move(delay));
  if (settings_->getDelayMonitorsEnabled() == 1) {
    auto monitor = std::make_unique<DelayMonitor>();
    delayMonitors_.push_back(monitor.get());
    keep(chainNodes_, std::move(monitor));
  }
  return raw;
}

Node* MainGraph::newMerge(int32_t inputs) {
  auto merge = std::make_unique<MergeNode>(inputs, getMergeDepth());
  Node* raw = merge.get();
  mergeNodes_.push_back(raw);
  pending_.push_back(std::move(merge));
  return raw;
}

void MainGraph::populate(NodeGroupBuilder& builder) {
  Settings& settings = *settings_;
  // Moves a node this graph made out of the pending list (and into the caller's hands).
  auto take = [this](Node* node) -> std::unique_ptr<Node> {
    auto found = std::find_if(pending_.begin(), pending_.end(),
                              [node](const std::unique_ptr<Node>& held) { return held.get() == node; });
    if (found == pending_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*found);
    pending_.erase(found);
    return owned;
  };
  auto add = [&builder](std::unique_ptr<Node> node) -> Node* {
    if (node == nullptr) return nullptr;
    Node* raw = node.get();
    builder.add(std::move(node));
    return raw;
  };

  if (settings.getSensorLoggerEnabled() == 1) {
    add(GyroOrientationNode::create(settings.getStabilizerSettings(), settings.getMotionSensorSettings()));
    if (builder.getLastChild() == nullptr) add(std::make_unique<IdentityFilter>());
    return;
  }

  StabilizerSettings& stabilizer = settings.getStabilizerSettings();
  MotionSensorSettings& sensors = settings.getMotionSensorSettings();
  const MeshSize mesh = settings.getMeshSize();
  // The optional features are asked for at their places; what they build (nothing)
  // goes where it would run.
  std::unique_ptr<Node> feature;
  TrackerNode::create(&feature, &trackerControl_, settings);
  keep(sideNodes_, std::move(feature));
  keep(sideNodes_, FocusObjectNode::create(settings));

  // A proxy target takes the source's entries before anything of the delayed chain
  // reads them; it may wait for the source for twice the latency.
  if (settings.getProxyTarget() != 0) {
    auto target = std::make_unique<ProxyFilter>(2 * getLatency());
    target->addAcceptedTags(settings.getProxyTarget());
    proxyNode_ = target.get();
    keep(chainNodes_, std::move(target));
  }
  // The delays are built from the same rule as the result latency, so the context's
  // placeholder count always matches what the graph holds back.
  keep(chainNodes_, TranslationRegulatorNode::create(stabilizer, sensors));
  LookAheadFilter* lookAhead = addDelay(settings.lookAheadDelay());
  // Again behind the look-ahead delay, for the frame the stabilizer then sees.
  keep(chainNodes_, LensShiftRowsNode::create(settings.getGeneralSettings(), sensors, mesh.rows));
  // The group's child list is the stabilizer node's one owner; this is a view of it.
  stabilizerNode_ = keep(chainNodes_, StabilizerNode::create(settings, lookAhead));
  keep(chainNodes_, BlurAnalyzerNode::create(&settings));
  LookAheadFilter* post = addDelay(settings.postDelay());
  keep(chainNodes_, StabilizerStepTwoNode::create(settings, post));
  keep(chainNodes_, MotionCsvNode::create(settings.getGeneralSettings()));
  TrackerLinkedNode::create(&feature, &trackerLinkedNode_, settings.getTrackerLinkedSettings(), trackerControl_);
  keep(chainNodes_, std::move(feature));
  AutoZoomNode::create(&feature, &autoZoomControl_, settings);
  keep(chainNodes_, std::move(feature));
  LookAheadFilter* autoZoomDelay = addDelay(settings.autoZoomDelay());
  keep(chainNodes_, PlaceholderStage1::create(settings, autoZoomDelay));
  keep(chainNodes_, PlaceholderStage2::create(settings));
  if (settings.getRenderOutputImage() != 0) {
    keep(overlayNodes_, StabilizerOverlayNode::create(stabilizer.getOverlay() == 1 && stabilizer.getMode() != 0,
                                                      MetaSlots::lensCameraWarp, MetaSlots::frameFlags));
    const int32_t differenceSlot =
        settings.getParallelBranchSettings().getFlag() == 1 ? MetaSlots::frameDifference : 0;
    keep(overlayNodes_, FrameDifferenceFilter::create(differenceSlot, MetaSlots::lensCameraWarp));
  }
  std::unique_ptr<Node> parallelBranch;
  ParallelBranchNode::create(&parallelBranch, &parallelBranchNode_, settings.getParallelBranchSettings());

  // The undelayed chain completes every frame's camera model.
  add(LensCorrectionNode::create(dynamic_cast<const Calibration*>(settings.getDeviceCalibration()),
                                 {mesh.columns, mesh.rows}, settings.getLensDistortionCorrectionFactor()));
  add(GyroOrientationNode::create(stabilizer, sensors));
  add(GyroRowsNode::create(stabilizer, settings.getGeneralSettings(), sensors, mesh.rows));
  add(LensShiftRowsNode::create(settings.getGeneralSettings(), sensors, mesh.rows));

  // Last of the undelayed chain: the image motion of the frame as it entered.
  add(OpticalFlowAnalyzer::create(settings_));

  // A parallel branch takes the entering frame merged with the main chain's, and its
  // result is merged back into the main chain's frame.
  if (Node* mainChain = builder.getLastChild(); mainChain != nullptr && parallelBranch != nullptr) {
    Node* entering = builder.addChild(take(newMerge(2)));
    builder.linkInput(entering, 0);
    mainChain->connectTo(entering, 1);
    Node* branch = builder.addChild(std::move(parallelBranch));
    entering->connectTo(branch, 0);
    Node* joined = builder.addChild(take(newMerge(2)));
    mainChain->connectTo(joined, 0);
    branch->connectTo(joined, 1);
    builder.setLastChild(joined);
  }
  // Side nodes each take the chain's frame, and their results are merged.
  if (Node* last = builder.getLastChild(); last != nullptr && !sideNodes_.empty()) {
    Node* merge = builder.addChild(take(newMerge(static_cast<int32_t>(sideNodes_.size()))));
    for (size_t i = 0; i < sideNodes_.size(); ++i) {
      Node* side = builder.addChild(take(sideNodes_[i]));
      last->connectTo(side, 0);
      side->connectTo(merge, static_cast<int32_t>(i));
    }
    builder.setLastChild(merge);
  }

  // The delayed chain runs beside the entering frame and is merged back into it.
  if (!chainNodes_.empty()) {
    for (Node* node : chainNodes_) builder.add(take(node));
    Node* delayed = builder.getLastChild();
    Node* merge = builder.addChild(take(newMerge(2)));
    builder.linkInput(merge, 0);
    if (delayed != nullptr) delayed->connectTo(merge, 1);
    builder.setLastChild(merge);
  }

  std::unique_ptr<BoxStartFilter> boxStart = BoxStartFilter::create(settings, trackerControl_);
  boxStartNode_ = boxStart.get();
  add(std::move(boxStart));

  // The debug boxes have no producer in this system; the track overlay is asked for as
  // the settings wire it, with the slot that makes none.
  const GeneralSettings& general = settings.getGeneralSettings();
  const bool boxes = settings.getTrackerSettings().getDrawFeatures() != 0 || general.getDebugTracksFlag() != 0 ||
                     general.getDebugBoxesFlag() != 0;
  add(TrackOverlayNode::create(boxes ? MetaSlots::debugBoxes : 0));
  add(PointOverlayNode::create(general.getDebugTracksFlag() == 1 ? MetaSlots::debugPolylines : 0));
  keep(overlayNodes_, PlaceholderStage3::create(settings));
  const AutoZoomSettings& autoZoom = settings.getAutoZoomSettings();
  keep(overlayNodes_, PlaceholderStage4::create(autoZoom));
  keep(overlayNodes_, PlaceholderStage5::create(autoZoom));
  keep(overlayNodes_, PlaceholderStage6::create(autoZoom));
  // A proxy source shares the entries the warp node is about to render with.
  if (settings.getProxySource() == 1) {
    auto source = std::make_unique<ProxyFilter>(getLatency());
    proxyNode_ = source.get();
    add(std::move(source));
  }
  add(warpStage_ ? warpStage_() : WarpNode::create(settings));
  for (Node* node : overlayNodes_) builder.add(take(node));

  // A group without children would swallow every frame.
  if (builder.getLastChild() == nullptr) add(std::make_unique<IdentityFilter>());
}

std::pair<std::unique_ptr<MainGraph>, std::unique_ptr<MainGraphHolder>> MainGraphHolder::create(
    Settings* settings, StageMaker warpStage) {
  if (settings->getGeneralSettings().getFeatureFlags() == 0) return {nullptr, nullptr};
  if (stabilizeModeRequiresGyro(settings->getStabilizerSettings().getMode()) &&
      settings->getMotionSensorSettings().getRotationProvider() == nullptr) {
    Debug::print("Using a stabilize mode requiring gyro but no rotation sensor set", 4);
  }
  auto holder = std::make_unique<MainGraphHolder>();
  auto mainGraph = std::make_unique<MainGraph>(holder.get(), settings, std::move(warpStage));
  holder->mainGraph_ = mainGraph.get();
  return {std::move(mainGraph), std::move(holder)};
}

void MainGraphHolder::bindDelayMonitors(SinkNode* sink) {
  if (mainGraph_ == nullptr) return;
  for (DelayMonitor* monitor : mainGraph_->getDelayMonitors()) monitor->bindSink(sink);
}

}  // namespace stelmar
