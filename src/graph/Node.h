#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Closure.h"
#include "base/RefCounted.h"
#include "draw/Image.h"
#include "graph/Frame.h"
#include "graph/Meta.h"

namespace stelmar {

class Graph;
class Node;

// The input of one node, kept in the output chain of the node that feeds it. Delivery
// calls the callback with the frame; the chain the port was appended to owns it (and
// the rest of the chain behind it).
class Port {
 public:
  using Callback = Closure<Frame>;

  Port(int32_t inputIndex, Callback::Function function, void* context, Owner owner)
      : callback_{function, context, owner}, inputIndex_(inputIndex) {}
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  // Frees the callback's context when the closure owns it, then the rest of the chain.
  virtual ~Port();

  const Callback& getCallback() const { return callback_; }
  int32_t getInputIndex() const { return inputIndex_; }
  Node* getSource() const { return source_; }
  void setSource(Node* source) { source_ = source; }
  Port* getNext() const { return next_; }

  // Appends the port behind the last port of the chain, which then owns it; answers the
  // chain (the port itself for an empty chain).
  static Port* append(Port* chain, Port* port);

  // Whether some chain (or a list that stands for one) owns the port.
  bool isChained() const { return chained_; }
  void markChained() { chained_ = true; }

  // A node that created the port for its own input points the port at the place where
  // it keeps it, so that whichever of the two goes first leaves the other no dangling
  // pointer: the port clears the place when it is freed.
  void setCreatorSlot(Port** slot) { creatorSlot_ = slot; }

 private:
  Callback callback_;
  int32_t inputIndex_;
  Node* source_ = nullptr;
  Port* next_ = nullptr;
  bool chained_ = false;
  Port** creatorSlot_ = nullptr;
};

// Releases an input port the node created: frees it when no chain took it, otherwise
// only forgets it (the chain frees it).
void releaseCreatedPort(Port*& port);

// The node base of the push-model graph: a node is placed in a graph, connected through
// ports, and then handed frames synchronously on the graph's thread.
class Node {
 public:
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node() = default;

  // Composite nodes build their children here.
  virtual void onGraphSet() {}
  virtual Port* getInput(int32_t index);
  virtual bool setOutput(int32_t index, Port* port);
  virtual void flush() {}
  virtual Graph* getGraph() const { return graph_; }
  // Stores the graph, then runs onGraphSet.
  virtual void setGraph(Graph* graph);

  // Output 0 of this node to input 0 (or the given input) of the next one. Each answers
  // the next node, or null when the connection was refused.
  Node* connect(Node* next) { return connectPorts(0, next, 0); }
  Node* connectTo(Node* next, int32_t inputIndex) { return connectPorts(0, next, inputIndex); }
  Node* connectPorts(int32_t outputIndex, Node* next, int32_t inputIndex);

  // The graph-wide table. Without a graph a read answers the default and a stored value
  // is freed (it is consumed either way).
  template <typename T>
  T readGraphMeta(int32_t slot, const T& defaultValue) const {
    if (graph_ == nullptr) return defaultValue;
    return meta_access::read<T>(graphMetaEntry(slot), slot, defaultValue);
  }
  template <typename T>
  void setGraphMeta(int32_t slot, const T& value) {
    storeGraphMeta(slot, meta_access::entryFor<T>(value));
  }
  void clearGraphMeta(int32_t slot);

 protected:
  Graph* graph_ = nullptr;

 private:
  MetaValue* graphMetaEntry(int32_t slot) const;
  void storeGraphMeta(int32_t slot, MetaValue* entry);
};

// A node that only emits.
class SourceNode : public Node {
 public:
  ~SourceNode() override;

  bool setOutput(int32_t index, Port* port) override;
  // Takes a count on the frame and delivers it to the outputs.
  virtual void send(Frame frame);

  Port* getOutputs() const { return outputs_; }

 protected:
  Port* outputs_ = nullptr;
};

// A node with one input and one output. Its handler runs process (the input's table is
// writable while apply runs) and delivers the result to every port of its output chain.
class FilterNode : public Node {
 public:
  ~FilterNode() override;

  Port* getInput(int32_t index) override;
  bool setOutput(int32_t index, Port* port) override;

  // Moves the input's count to the result.
  virtual Frame process(Frame frame);
  virtual Frame apply(Frame frame) = 0;

  Port* getOutputs() const { return outputs_; }

 protected:
  static void inputHandler(Frame frame, void* context);

  // For an apply that makes a new image held by a Ref: parks the hold until process has
  // counted the result, so the image lives on with exactly the frame's count.
  Image* adoptContent(Ref<Image> image);

  Port* input_ = nullptr;
  Port* outputs_ = nullptr;

 private:
  std::vector<Ref<Image>> pendingContent_;
};

// A node that only receives; the handler gives the frame's count back after consume.
class SinkNode : public Node {
 public:
  ~SinkNode() override;

  // One port for whatever index is asked, made on the first request.
  Port* getInput(int32_t index) override;
  virtual void consume(Frame frame) = 0;

 protected:
  static void inputHandler(Frame frame, void* context);

  Port* input_ = nullptr;
};

// Appends a port to an output chain the way sources and filters accept outputs: only
// output 0 and a non-null port; the port's source becomes the node.
bool appendOutput(Port*& outputs, Node* node, int32_t index, Port* port);

}  // namespace stelmar
