#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "graph/NodeGroup.h"
#include "graph/SwitchFilter.h"

namespace stelmar {

class AutoZoomControl;
class LookAheadFilter;
class MainGraphHolder;
class ProxyNode;
class Settings;
class SinkNode;
class TrackerControl;

// Makes a stage in place of the one the recipe would build there. The code that builds
// a graph may hand one in (tests stand in for the warp with nodes of their own).
using StageMaker = std::function<std::unique_ptr<Node>()>;

// Sends frames down the delayed chain, or, while a flush drains the delays, straight to
// the graph's output sink (its second output once bound).
class DelayMonitor : public SwitchFilter {
 public:
  Frame apply(Frame frame) override;
  // Connects output 1 to the sink through a port of the monitor's own.
  void bindSink(SinkNode* sink);

 private:
  SinkNode* sink_ = nullptr;
  bool flushing_ = false;
};

// The stabilization chain of the root graph: motion nodes, the stabilizer with its
// delays, the proxy link and the warp node, in the order the settings fix. Frames that
// were delayed leave it merged with the frame that entered, so they carry the entering
// header and content with every meta entry the delayed chain wrote.
class MainGraph : public NodeGroup {
 public:
  MainGraph(MainGraphHolder* holder, Settings* settings, StageMaker warpStage = {});
  ~MainGraph() override;

  // Builds the chain, then installs the per-frame meta allocator of the slots.
  void onGraphSet() override;
  void populate(NodeGroupBuilder& builder) override;

  // The nodes behind the tracker's and the auto zoom's controls, and the box-start
  // node: the optional features build none, so each is null.
  Node* getTrackerNode() const;
  Node* getBoxStartNode() const { return boxStartNode_; }
  Node* getAutoZoomNode() const;
  Node* getStabilizerNode() const { return stabilizerNode_; }
  ProxyNode* getProxyNode() const { return proxyNode_; }
  // Frames the chain delays by: the one latency rule of the settings.
  int32_t getLatency() const;
  // Rows each merge node keeps: the latency plus 4.
  int32_t getMergeDepth() const { return getLatency() + 4; }

  const std::vector<DelayMonitor*>& getDelayMonitors() const { return delayMonitors_; }
  // The delays built, in chain order (for inspection).
  const std::vector<LookAheadFilter*>& getDelays() const { return delays_; }
  const std::vector<Node*>& getMergeNodes() const { return mergeNodes_; }

 private:
  using NodeList = std::vector<Node*>;

  // Appends a delay of n frames (none for 0) to the delayed chain, with a monitor when
  // the settings ask for one.
  LookAheadFilter* addDelay(int32_t frames);
  // The node goes into the list (kept by the group once placed) when it exists.
  Node* keep(NodeList& list, std::unique_ptr<Node> node);
  Node* newMerge(int32_t inputs);

  MainGraphHolder* holder_;
  Settings* settings_;
  StageMaker warpStage_;
  // Nodes that will be placed in the group, held until populate places them.
  std::vector<std::unique_ptr<Node>> pending_;
  // What the optional features' factories leave (always null).
  TrackerControl* trackerControl_ = nullptr;
  AutoZoomControl* autoZoomControl_ = nullptr;
  Node* trackerLinkedNode_ = nullptr;
  Node* parallelBranchNode_ = nullptr;
  Node* boxStartNode_ = nullptr;
  Node* stabilizerNode_ = nullptr;
  // Nodes that would run beside the main chain, merged after it.
  NodeList sideNodes_;
  NodeList chainNodes_;
  NodeList overlayNodes_;
  ProxyNode* proxyNode_ = nullptr;
  std::vector<DelayMonitor*> delayMonitors_;
  std::vector<LookAheadFilter*> delays_;
  std::vector<Node*> mergeNodes_;
};

// How the root graph and the context reach the main graph and its command nodes.
class MainGraphHolder {
 public:
  // No main graph and no holder when the feature flag word is 0. A gyro stabilize mode
  // without rotation sensor is reported at level 4 and built anyway.
  static std::pair<std::unique_ptr<MainGraph>, std::unique_ptr<MainGraphHolder>> create(
      Settings* settings, StageMaker warpStage = {});

  MainGraph* getMainGraph() const { return mainGraph_; }
  Node* getTrackerNode() const { return mainGraph_ == nullptr ? nullptr : mainGraph_->getTrackerNode(); }
  Node* getBoxStartNode() const { return mainGraph_ == nullptr ? nullptr : mainGraph_->getBoxStartNode(); }
  Node* getAutoZoomNode() const { return mainGraph_ == nullptr ? nullptr : mainGraph_->getAutoZoomNode(); }
  // Gives every delay monitor the wrapper's output sink.
  void bindDelayMonitors(SinkNode* sink);

 private:
  MainGraph* mainGraph_ = nullptr;  // the root graph's child list holds it
};

}  // namespace stelmar
