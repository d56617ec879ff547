/*
 * Builds the processing graph from the settings and passes the host's inputs through it. The
 * graph's root is a wrapper around either a sensor poll node or a RootGraph, and the accessors
 * walk down from that wrapper and answer null once a level is absent, so they can be called in any
 * configuration. The graph has to be set through init before frames go in through pushInput;
 * finished results go out through deliverResult. The result callback is the state shared between
 * threads, and a mutex guards it.
 */
#include "context/StelmarContext.h"

#include "context/CommandScript.h"
#include "settings/Settings.h"
#include "pipeline/MainGraph.h"
#include "pipeline/ProxyNode.h"
#include "pipeline/RootGraph.h"
#include "pipeline/SensorPollFilter.h"
#include "stabilizer/StabilizerCore.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "base/Debug.h"
#include "draw/Image.h"
#include "draw/Pen.h"
#include "graph/Graph.h"

namespace stelmar {

StelmarContext::StelmarContext(std::unique_ptr<Settings> settings) : settings_(std::move(settings)) {}

StelmarContext::~StelmarContext() {
  if (ownsGraph_) delete getGraph();
  // GraphHost still holds the pointer just deleted, and its destructor runs after this body, so
  // the pointer is cleared first.
  GraphHost::init(nullptr, false);
  commandScript_.reset();
  settings_.reset();
}

void StelmarContext::init(Graph* graph, bool ownsGraph) {
  // The host's view of ownership is kept here, so the graph goes before the settings.
  GraphHost::init(graph, false);
  ownsGraph_ = ownsGraph;
  // Without a path commandScript_ stays null, and pushInput hands that null on to the input.
  if (const auto& path = settings_->getInputDataPath()) {
    commandScript_ = CommandScript::create(*path);
  }
}

Graph* StelmarContext::buildGraph(Settings& settings, ImageContext* imageContext, const StageMaker& warpStage) {
  // Auto zoom with the tracker in mode 0 moves the tracker to mode 1, in the caller's settings
  // themselves, so the change outlasts the build. A nonzero tracker mode is kept: mode 2 stays 2.
  if (settings.getAutoZoomSettings().getMode() != 0 && settings.getTrackerSettings().getMode() == 0) {
    settings.getTrackerSettings().setMode(1);
  }
  auto graph = std::make_unique<Graph>(imageContext);
  // This graph holds no RootGraph, so rootGraph() and the accessors built on it answer null for
  // it.
  if (settings.getSensorLoggerEnabled() == 1) {
    auto poll = std::make_unique<SensorPollFilter>(settings.getMotionSensorSettings());
    graph->setRoot(std::make_unique<GraphIoWrapper>(std::move(poll)));
    return graph.release();
  }
  auto root = std::make_unique<RootGraph>(&settings, warpStage);
  // The raw pointers are taken before the moves, because the unique_ptrs are empty afterwards and
  // both objects are still needed to bind the delay monitors.
  RootGraph* rootGraph = root.get();
  auto wrapper = std::make_unique<GraphIoWrapper>(std::move(root));
  GraphIoWrapper* io = wrapper.get();
  graph->setRoot(std::move(wrapper));
  if (MainGraphHolder* holder = rootGraph->getMainGraphHolder()) holder->bindDelayMonitors(io->getOutputSink());
  // The caller receives ownership; initFromSettings passes it on to the context with ownsGraph
  // true.
  return graph.release();
}

RootGraph* StelmarContext::rootGraph() const {
  // dynamic_cast of a null root gives null, so this one test covers both a context without a root
  // and a root of another type.
  auto* wrapper = dynamic_cast<GraphIoWrapper*>(getRoot());
  return wrapper == nullptr ? nullptr : dynamic_cast<RootGraph*>(wrapper->getNode());
}

MainGraphHolder* StelmarContext::mainGraphHolder() const {
  RootGraph* root = rootGraph();
  return root == nullptr ? nullptr : root->getMainGraphHolder();
}

Node* StelmarContext::trackerNode() const {
  MainGraphHolder* holder = mainGraphHolder();
  return holder == nullptr ? nullptr : holder->getTrackerNode();
}

Node* StelmarContext::autoZoomNode() const {
  MainGraphHolder* holder = mainGraphHolder();
  return holder == nullptr ? nullptr : holder->getAutoZoomNode();
}

ProxyNode* StelmarContext::proxyNode() const {
  MainGraphHolder* holder = mainGraphHolder();
  MainGraph* mainGraph = holder == nullptr ? nullptr : holder->getMainGraph();
  return mainGraph == nullptr ? nullptr : mainGraph->getProxyNode();
}

CommandTargets StelmarContext::commandTargets() const {
  // Each target may be null: when its node is absent, and also when the node does not implement
  // the control interface.
  CommandTargets targets;
  targets.tracker = dynamic_cast<TrackerControl*>(trackerNode());
  targets.autoZoom = dynamic_cast<AutoZoomControl*>(autoZoomNode());
  MainGraphHolder* holder = mainGraphHolder();
  targets.boxStart = holder == nullptr ? nullptr : dynamic_cast<BoxStartControl*>(holder->getBoxStartNode());
  return targets;
}

void StelmarContext::start() {
  if (ProxyNode* proxy = proxyNode()) proxy->setRunning(true);
}

void StelmarContext::flush() {
  if (ProxyNode* proxy = proxyNode()) {
    proxy->closeChannel();
    // flushGraph is virtual and does nothing in this class, so the flushing itself comes from the
    // override. The channel opens again only after it has returned.
    flushGraph();
    proxy->reopenChannel();
  } else {
    flushGraph();
  }
}

Ref<Result> StelmarContext::process(std::unique_ptr<InputHandle> input) {
  input.reset();
  return Result::createPlaceholder(1);
}

void StelmarContext::send(std::unique_ptr<InputHandle>) { Debug::error("StelmarContext::send unimplemented!"); }

void StelmarContext::pushInput(std::unique_ptr<InputHandle> input) {
  const Frame frame = input->getFrame();
  // This hold is paired with the release after the push, so the frame has its own count while the
  // commands and the graph work with it.
  frame.retain();
  // The commands run before the push, so what they change on the tracker, auto zoom or box start
  // is in place when this frame passes through.
  input->runCommands(commandScript(), commandTargets());
  push(frame);
  frame.release();
  input.reset();
}

void StelmarContext::preregisterInput(Image* image) { image->decrement(); }

void StelmarContext::preregisterOutput(Image* image) { image->decrement(); }

void StelmarContext::setResultCallback(ResultCallback callback) {
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    resultCallback_ = std::move(callback);
  }
  // The flag records that a callback was set at some time, an empty one included; deliverResult
  // tests the function itself.
  hasResultCallback_.store(true);
}

void StelmarContext::registerCallback(stelmar_result_callback callback) {
  // A null pointer wrapped in the lambda below would make a callback that looks set and fails when
  // called, so null is stored as an empty function.
  if (callback == nullptr) {
    setResultCallback(nullptr);
    return;
  }
  setResultCallback([callback](Result* result) { callback(reinterpret_cast<stelmar_result*>(result), nullptr); });
}

void StelmarContext::deliverResult(Ref<Result> result, bool fromSend) {
  ResultCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    // The copy lets the callback run outside the lock. It may then set another callback itself,
    // which would deadlock on this non-recursive mutex otherwise.
    callback = resultCallback_;
  }
  if (callback) {
    callback(result.get());
  } else if (fromSend && !warnedUnheldResult_.exchange(true)) {
    Debug::print("stelmar_context_send: no result callback is registered, so its results are dropped", 4);
  }
}

void StelmarContext::drawCropMarks(Image* image, int32_t width, int32_t height, bool withCross, float factor,
                                  FloatVector2D outputSize) const {
  // The stabilizer's own crop box, so the marks stand exactly where it crops, also when
  // the output's shape is not the frame's. Drawing coordinates have their origin at the
  // image centre, as the box has.
  const float w = static_cast<float>(width);
  const FloatBox2D box = stabilizerCropBox(settings_->getStabilizerSettings().getCropFactor(), factor,
                                           {w, static_cast<float>(height)}, outputSize);
  const float left = FloatBox2D::left(box);
  const float right = FloatBox2D::right(box);
  const float top = FloatBox2D::top(box);
  const float bottom = FloatBox2D::bottom(box);
  // Both arms of a mark take their length from the width, so they are equal whatever the frame's
  // shape: a width of 1000 gives arms of 50 and a cross 100 across.
  const float arm = 0.05f * w;
  const Pen pen(ColorRgb::white());
  auto corner = [image, &pen](FloatPoint2D a, FloatPoint2D corner, FloatPoint2D b) {
    VectorList<FloatPoint2D> points;
    points.add(a);
    points.add(corner);
    points.add(b);
    image->drawLines(points, pen);
  };
  // Each mark is one line through three points, with both arms running inward along the box's
  // edges; the order is left top, right top, right bottom, left bottom.
  corner({left, top + arm}, {left, top}, {left + arm, top});
  corner({right - arm, top}, {right, top}, {right, top + arm});
  corner({right, bottom - arm}, {right, bottom}, {right - arm, bottom});
  corner({left + arm, bottom}, {left, bottom}, {left, bottom - arm});
  if (withCross) {
    image->drawLine({-arm, 0.0f}, {arm, 0.0f}, pen);
    image->drawLine({0.0f, -arm}, {0.0f, arm}, pen);
  }
}

void StelmarContext::setProxy(StelmarContext& target, StelmarContext& source) {
  ProxyNode* sourceNode = source.proxyNode();
  ProxyNode* targetNode = target.proxyNode();
  // This check does not return yet, so that a call with both nodes absent prints both messages.
  if (sourceNode == nullptr) {
    Debug::print("Context should be configured as proxy source before setting up connection!", 3);
  }
  if (targetNode == nullptr) {
    Debug::print("Context should be configured as proxy target before setting up connection!", 3);
    return;
  }
  if (sourceNode == nullptr) return;
  sourceNode->connect(targetNode);
}

}  // namespace stelmar
