/*
 * Builds the main processing graph from the settings. populate first creates most of the optional
 * nodes, which pending_ owns while the side, chain and overlay lists record their order by raw
 * pointer; it then wires the graph from input to output, moving each node into the builder when
 * its place is reached. Creation order matters apart from wiring order, because some stages
 * receive pointers to a tracker or delay made before them. The delay monitors created on the way
 * need a sink, which MainGraphHolder::bindDelayMonitors supplies afterwards.
 */
#include "api/assembly/MainGraph.h"

#include <algorithm>

#include "api/Settings.h"
#include "api/assembly/ProxyNode.h"
#include "api/assembly/StageFactories.h"
#include "api/settings/MetaSlots.h"
#include "base/Debug.h"
#include "graph/DelayFilter.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "graph/IdentityFilter.h"
#include "graph/MergeNode.h"

namespace stelmar {
namespace {

// The monitor's own port into the sink: the sink's input port already belongs to the
// wrapper's chain, and a switch owns the ports it is given.
void forwardToSink(Frame frame, void* context) {
  static_cast<SinkNode*>(context)->consume(frame);
  frame.release();
}

// The context must be the graph registered in onGraphSet. Its meta size and the factory are read
// at each call, not at registration.
Meta* allocateSlotMeta(void* context) {
  const Graph* graph = static_cast<const Graph*>(context);
  return MetaSlots::createMeta(graph->getMetaSize(), StageFactories::cameraWarpFactory());
}

}  // namespace

Frame DelayMonitor::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  const bool flushing = header != nullptr && header->isFlushed() && sink_ != nullptr;
  // The output is switched only when the state changes, so a run of flushed frames causes one
  // switch at its start and one at the first frame after it. Without a sink no frame counts as
  // flushing.
  if (flushing != flushing_) {
    flushing_ = flushing;
    selectOutput(flushing ? 1 : 0);
  }
  return frame;
}

// A null sink leaves an earlier binding in place.
void DelayMonitor::bindSink(SinkNode* sink) {
  if (sink == nullptr) return;
  sink_ = sink;
  setOutput(0, new Port(0, &forwardToSink, sink, Owner::Unknown));
}

// The settings are held by pointer and read again by getLatency and populate, so they must outlive
// the graph. The reserved sizes are no limits.
MainGraph::MainGraph(MainGraphHolder* holder, Settings* settings) : holder_(holder), settings_(settings) {
  sideNodes_.reserve(32);
  chainNodes_.reserve(32);
  overlayNodes_.reserve(32);
  delayMonitors_.reserve(10);
}

MainGraph::~MainGraph() = default;

int32_t MainGraph::getLatency() const { return settings_->getLatency(); }

void MainGraph::onGraphSet() {
  NodeGroup::onGraphSet();
  // Without a camera model the slots' defaults cannot be made; the graph's default
  // tables (every entry empty) serve until the camera model registers its factory.
  if (graph_ != nullptr && StageFactories::cameraWarpFactory() != nullptr) {
    graph_->setMetaAllocator(&allocateSlotMeta, graph_, Owner::Unknown);
  }
}

// A stage that was not made comes in as null and is left out, so callers can pass the result of
// make directly. Otherwise pending_ owns the node and the list holds only its place in the order.
Node* MainGraph::keep(NodeList& list, std::unique_ptr<Node> node) {
  if (node == nullptr) return nullptr;
  Node* raw = node.get();
  pending_.push_back(std::move(node));
  list.push_back(raw);
  return raw;
}

// Returns null, and adds no monitor either, when no delay filter is created. A monitor goes
// directly behind its delay in the chain.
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

// The merge enters no placement list; the caller must fetch it with take and wire its inputs
// itself.
Node* MainGraph::newMerge(int32_t inputs) {
  auto merge = std::make_unique<MergeNode>(inputs, getMergeDepth());
  Node* raw = merge.get();
  mergeNodes_.push_back(raw);
  pending_.push_back(std::move(merge));
  return raw;
}

void MainGraph::populate(NodeGroupBuilder& builder) {
  Settings& settings = *settings_;
  const StabilizerSettings& stabilizer = settings.getStabilizerSettings();
  GeneralSettings& general = settings.getGeneralSettings();
  StageRequest request;
  request.settings = settings_;
  request.graph = graph_;
  auto make = [](Stage stage, const StageRequest& r) { return StageFactories::make(stage, r); };
  // Changes a copy of the request, so a field set for one stage does not reach the next.
  auto with = [&request](auto change) {
    StageRequest r = request;
    change(r);
    return r;
  };
  // Moves a node this graph made out of the pending list (and into the caller's hands).
  auto take = [this](Node* node) -> std::unique_ptr<Node> {
    // Searches by address, as the lists hold raw pointers. A null or already taken node is not
    // found and gives null.
    auto found = std::find_if(pending_.begin(), pending_.end(),
                              [node](const std::unique_ptr<Node>& held) { return held.get() == node; });
    if (found == pending_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*found);
    pending_.erase(found);
    return owned;
  };
  // Leaving out a null stage lets the next one follow the last child that exists.
  auto add = [&builder](std::unique_ptr<Node> node) -> Node* {
    if (node == nullptr) return nullptr;
    Node* raw = node.get();
    builder.add(std::move(node));
    return raw;
  };

  // The logger needs only the orientation stage, so none of the nodes below are created.
  if (settings.getSensorLoggerEnabled() == 1) {
    add(make(Stage::gyroOrientation, request));
    if (builder.getLastChild() == nullptr) add(std::make_unique<IdentityFilter>());
    return;
  }

  const int32_t latency = getLatency();
  trackerNode_ = keep(sideNodes_, make(Stage::tracker, request));
  keep(sideNodes_, make(Stage::focusObject, request));

  if (settings.getProxyTarget() != 0) {
    // The target gets twice the latency as capacity and the source further down gets it once: 30
    // and 15 for a latency of 15.
    Node* proxy =
        keep(chainNodes_, make(Stage::proxyTarget, with([latency](StageRequest& r) { r.capacity = 2 * latency; })));
    proxyNode_ = dynamic_cast<ProxyNode*>(proxy);
  }
  if (stabilizeModeRegulatesTranslation(stabilizer.getMode())) {
    keep(chainNodes_, make(Stage::translationRegulator, request));
  }

  // The delays are built from the same rule as the result latency, so the context's
  // placeholder count always matches what the graph holds back.
  LookAheadFilter* lookAhead = addDelay(settings.lookAheadDelay());
  // This node sits in the delayed chain; another of the same stage is added below, ahead of the
  // delays.
  keep(chainNodes_, make(Stage::lensShiftRows, request));
  stabilizerNode_ =
      keep(chainNodes_, make(Stage::stabilizer, with([lookAhead](StageRequest& r) { r.delay = lookAhead; })));
  if (stabilizer.getMotionBlurReduction() == 1) keep(chainNodes_, make(Stage::blurAnalyzer, request));
  // Step two exists only if there is a post delay, unlike the first autoZoomFollower, which is
  // requested even when its delay is null.
  if (LookAheadFilter* post = addDelay(settings.postDelay())) {
    keep(chainNodes_, make(Stage::stabilizerStepTwo, with([post](StageRequest& r) { r.delay = post; })));
  }
  if (general.getMotionCsvEnabled() == 1) keep(chainNodes_, make(Stage::motionCsv, request));

  // The tracker must already exist here. It also runs first, since the side nodes are wired in
  // ahead of the chain.
  trackerLinkedNode_ = keep(chainNodes_, make(Stage::trackerLinked, with([this](StageRequest& r) {
                                              r.tracker = trackerNode_;
                                            })));
  autoZoomNode_ = keep(chainNodes_, make(Stage::autoZoom, request));
  LookAheadFilter* zoomDelay = addDelay(settings.autoZoomDelay());
  keep(chainNodes_, make(Stage::autoZoomFollower, with([zoomDelay](StageRequest& r) { r.delay = zoomDelay; })));
  keep(chainNodes_, make(Stage::autoZoomFollower, with([](StageRequest& r) { r.index = 1; })));

  // Overlays are only created here; they join the graph at the very end, behind the warp stage.
  if (settings.getRenderOutputImage() != 0) {
    if (stabilizer.getOverlay() == 1 && stabilizer.getMode() != StabilizeMode::off) {
      keep(overlayNodes_, make(Stage::stabilizerOverlay, with([](StageRequest& r) {
                                 r.metaSlot = MetaSlots::lensCameraWarp;
                                 r.secondMetaSlot = MetaSlots::frameFlags;
                               })));
    }
    const bool differences = settings.getParallelBranchSettings().getFlag() == 1;
    keep(overlayNodes_, make(Stage::frameDifference, with([differences](StageRequest& r) {
                               r.metaSlot = differences ? MetaSlots::frameDifference : 0;
                               r.secondMetaSlot = MetaSlots::lensCameraWarp;
                             })));
  }
  // keep needs a list, but the branch is wired by hand, so its entry goes into one that is
  // dropped. pending_ still owns the node.
  NodeList unlisted;
  parallelBranchNode_ = keep(unlisted, make(Stage::parallelBranch, request));

  add(make(Stage::lensCorrection, request));
  add(make(Stage::gyroOrientation, request));
  add(make(Stage::gyroRows, request));
  add(make(Stage::lensShiftRows, request));
  if (settings.needsImageMotion()) add(make(Stage::opticalFlowAnalyzer, request));

  // The first merge joins the group's input (0) with the last child (1) and feeds the branch; the
  // second joins the same last child (0) with the branch's output (1). The nodes are linked by
  // hand, so the last child must be set by hand too, or later stages would not follow the second
  // merge.
  if (Node* last = builder.getLastChild(); last != nullptr && parallelBranchNode_ != nullptr) {
    Node* first = builder.addChild(take(newMerge(2)));
    builder.linkInput(first, 0);
    last->connectTo(first, 1);
    Node* branch = builder.addChild(take(parallelBranchNode_));
    first->connect(branch);
    Node* second = builder.addChild(take(newMerge(2)));
    last->connectTo(second, 0);
    branch->connectTo(second, 1);
    builder.setLastChild(second);
  }

  // Side nodes run in parallel on the same input, each with its own merge input: with both present
  // the tracker takes 0 and focusObject 1. The merge is sized from the list, so the indices fit.
  if (!sideNodes_.empty()) {
    Node* last = builder.getLastChild();
    Node* merge = builder.addChild(take(newMerge(static_cast<int32_t>(sideNodes_.size()))));
    for (size_t i = 0; i < sideNodes_.size(); ++i) {
      Node* side = builder.addChild(take(sideNodes_[i]));
      if (last != nullptr) {
        last->connect(side);
      } else {
        builder.linkInput(side, 0);
      }
      side->connectTo(merge, static_cast<int32_t>(i));
    }
    builder.setLastChild(merge);
  }

  // The merge pairs the group's undelayed input (0) with the end of the delayed chain (1). With
  // side nodes but no chain, input 1 comes from the side merge.
  if (!chainNodes_.empty() || !sideNodes_.empty()) {
    for (Node* node : chainNodes_) builder.add(take(node));
    Node* delayed = builder.getLastChild();
    Node* merge = builder.addChild(take(newMerge(2)));
    builder.linkInput(merge, 0);
    if (delayed != nullptr) delayed->connectTo(merge, 1);
    builder.setLastChild(merge);
  }

  boxStartNode_ = add(make(Stage::boxStart, with([this](StageRequest& r) { r.tracker = trackerNode_; })));
  // Any nonzero tracks flag turns the boxes on, while the polylines below need exactly 1.
  const bool boxes = settings.getTrackerSettings().getDrawFeatures() != 0 || general.getDebugTracksFlag() != 0 ||
                     general.getDebugBoxesFlag() != 0;
  add(make(Stage::trackOverlay, with([boxes](StageRequest& r) { r.metaSlot = boxes ? MetaSlots::debugBoxes : 0; })));
  const bool tracks = general.getDebugTracksFlag() == 1;
  add(make(Stage::pointOverlay,
           with([tracks](StageRequest& r) { r.metaSlot = tracks ? MetaSlots::debugPolylines : 0; })));
  // These follow the stabilizer and difference overlays, because overlayNodes_ is emptied in the
  // order it was filled.
  for (int32_t i = 0; i < 4; ++i) {
    keep(overlayNodes_, make(Stage::overlayPlaceholder, with([i](StageRequest& r) { r.index = i; })));
  }
  if (settings.getProxySource() == 1) {
    Node* proxy = add(make(Stage::proxySource, with([latency](StageRequest& r) { r.capacity = latency; })));
    // With both proxies enabled this replaces the target stored earlier.
    proxyNode_ = dynamic_cast<ProxyNode*>(proxy);
  }
  add(make(Stage::warp, request));
  for (Node* node : overlayNodes_) builder.add(take(node));

  // A group without children would swallow every frame.
  if (builder.getLastChild() == nullptr) add(std::make_unique<IdentityFilter>());
}

std::pair<std::unique_ptr<MainGraph>, std::unique_ptr<MainGraphHolder>> MainGraphHolder::create(Settings* settings) {
  // Callers must expect a pair of null pointers when no feature is enabled.
  if (settings->getGeneralSettings().getFeatureFlags() == 0) return {nullptr, nullptr};
  if (stabilizeModeRequiresGyro(settings->getStabilizerSettings().getMode()) &&
      settings->getMotionSensorSettings().getRotationProvider() == nullptr) {
    // Only reported; the graph is still built without the sensor.
    Debug::print("Using a stabilize mode requiring gyro but no rotation sensor set", 4);
  }
  auto holder = std::make_unique<MainGraphHolder>();
  auto mainGraph = std::make_unique<MainGraph>(holder.get(), settings);
  // The two objects point at each other without owning, and the caller receives both.
  holder->mainGraph_ = mainGraph.get();
  return {std::move(mainGraph), std::move(holder)};
}

// Has an effect only after populate, which is what fills the monitor list.
void MainGraphHolder::bindDelayMonitors(SinkNode* sink) {
  if (mainGraph_ == nullptr) return;
  for (DelayMonitor* monitor : mainGraph_->getDelayMonitors()) monitor->bindSink(sink);
}

}  // namespace stelmar
