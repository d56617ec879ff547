#pragma once

#include <memory>

#include "base/Closure.h"
#include "graph/CallbackSink.h"
#include "graph/Graph.h"
#include "graph/InputSource.h"
#include "graph/NodeGroup.h"

namespace stelmar {

// The root every processing context uses: an input source, the processing node and a
// callback sink in a row (the source feeds the sink directly without a node).
class GraphIoWrapper : public NodeGroup {
 public:
  using ImageFunction = Closure<Image*>::Function;

  GraphIoWrapper() : GraphIoWrapper(nullptr) {}
  explicit GraphIoWrapper(std::unique_ptr<Node> node);

  void populate(NodeGroupBuilder& builder) override;

  // Calls the function with each output frame's content image and the context. The
  // context is freed with the callback when its owner tag says the closure owns it.
  void addImageCallback(ImageFunction function, void* context, Owner owner);
  void addFrameCallback(FrameCallback::Function function, void* context, Owner owner, bool ownsContext);
  // Enters the frame through the input source, which stamps it.
  void push(Frame frame) { input_->send(frame); }
  Node* getNode() const { return node_; }
  InputSource* getInputSource() const { return input_; }
  CallbackSink* getOutputSink() const { return output_; }

 private:
  // Held here until populate hands them to the group's children.
  std::unique_ptr<InputSource> pendingInput_;
  std::unique_ptr<CallbackSink> pendingOutput_;
  std::unique_ptr<Node> pendingNode_;
  InputSource* input_;
  CallbackSink* output_;
  Node* node_;
};

// Drives a graph whose root is a GraphIoWrapper: pushes frames in, registers output
// callbacks and flushes at the end of the input.
class GraphHost {
 public:
  GraphHost() = default;
  GraphHost(const GraphHost&) = delete;
  GraphHost& operator=(const GraphHost&) = delete;
  // Releases the graph when it owns it.
  virtual ~GraphHost();

  void init(Graph* graph, bool ownsGraph);
  void push(Frame frame) { wrapper()->push(frame); }
  void addOutputCallback(FrameCallback::Function function, void* context, Owner owner, bool ownsContext) {
    wrapper()->addFrameCallback(function, context, owner, ownsContext);
  }
  void addImageCallback(GraphIoWrapper::ImageFunction function, void* context, Owner owner) {
    wrapper()->addImageCallback(function, context, owner);
  }
  // Flushes every node, then restarts the serials at 0.
  void flush();
  virtual int32_t getMetaSize() const { return graph_->getMetaSize(); }

  Graph* getGraph() const { return graph_; }
  Node* getRoot() const { return root_; }

 private:
  GraphIoWrapper* wrapper() const;

  Node* root_ = nullptr;
  GraphIoWrapper* wrapper_ = nullptr;
  Graph* graph_ = nullptr;
  bool ownsGraph_ = false;
};

}  // namespace stelmar
