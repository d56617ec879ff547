#include "graph/Node.h"

#include "draw/Image.h"
#include "graph/Graph.h"

namespace stelmar {

Port::~Port() {
  callback_.releaseContext();
  if (creatorSlot_ != nullptr) *creatorSlot_ = nullptr;
  // Unlinked one by one so that a long chain does not recurse.
  Port* next = next_;
  next_ = nullptr;
  while (next != nullptr) {
    Port* after = next->next_;
    next->next_ = nullptr;
    delete next;
    next = after;
  }
}

Port* Port::append(Port* chain, Port* port) {
  if (port != nullptr) port->markChained();
  if (chain == nullptr) return port;
  Port* last = chain;
  while (last->next_ != nullptr) last = last->next_;
  last->next_ = port;
  return chain;
}

void releaseCreatedPort(Port*& port) {
  if (port == nullptr) return;
  if (port->isChained()) {
    port->setCreatorSlot(nullptr);
    port = nullptr;
  } else {
    Port* unowned = port;
    port = nullptr;
    unowned->setCreatorSlot(nullptr);
    delete unowned;
  }
}

Port* Node::getInput(int32_t) { return nullptr; }

bool Node::setOutput(int32_t, Port*) { return false; }

void Node::setGraph(Graph* graph) {
  graph_ = graph;
  onGraphSet();
}

Node* Node::connectPorts(int32_t outputIndex, Node* next, int32_t inputIndex) {
  if (next == nullptr) return nullptr;
  return setOutput(outputIndex, next->getInput(inputIndex)) ? next : nullptr;
}

MetaValue* Node::graphMetaEntry(int32_t slot) const { return graph_->graphMetaEntry(slot); }

void Node::storeGraphMeta(int32_t slot, MetaValue* entry) {
  if (graph_ != nullptr) {
    graph_->storeGraphMeta(slot, entry);
  } else {
    delete entry;
  }
}

void Node::clearGraphMeta(int32_t slot) {
  if (graph_ != nullptr) graph_->clearGraphMeta(slot);
}

bool appendOutput(Port*& outputs, Node* node, int32_t index, Port* port) {
  if (index != 0 || port == nullptr) return false;
  outputs = Port::append(outputs, port);
  port->setSource(node);
  return true;
}

SourceNode::~SourceNode() { delete outputs_; }

bool SourceNode::setOutput(int32_t index, Port* port) { return appendOutput(outputs_, this, index, port); }

void SourceNode::send(Frame frame) {
  frame.retain();
  Graph::deliver(graph_, outputs_, frame);
}

FilterNode::~FilterNode() {
  delete outputs_;
  releaseCreatedPort(input_);
}

Port* FilterNode::getInput(int32_t index) {
  if (index != 0) return nullptr;
  if (input_ == nullptr) {
    // The port refers to the filter but never owns it.
    input_ = new Port(0, &FilterNode::inputHandler, this, Owner::Unknown);
    input_->setCreatorSlot(&input_);
  }
  return input_;
}

bool FilterNode::setOutput(int32_t index, Port* port) { return appendOutput(outputs_, this, index, port); }

Frame FilterNode::process(Frame frame) {
  Meta* table = frame.getMeta();
  if (table != nullptr) table->setWritable();
  Frame result = apply(frame);
  if (table != nullptr) table->clearWritable();
  result.retain();
  pendingContent_.clear();
  frame.release();
  return result;
}

Image* FilterNode::adoptContent(Ref<Image> image) {
  Image* raw = image.get();
  pendingContent_.push_back(std::move(image));
  return raw;
}

void FilterNode::inputHandler(Frame frame, void* context) {
  auto* filter = static_cast<FilterNode*>(context);
  const Frame result = filter->process(frame);
  Graph::deliver(filter->graph_, filter->outputs_, result);
}

SinkNode::~SinkNode() { releaseCreatedPort(input_); }

Port* SinkNode::getInput(int32_t index) {
  if (input_ == nullptr) {
    input_ = new Port(index, &SinkNode::inputHandler, this, Owner::Unknown);
    input_->setCreatorSlot(&input_);
  }
  return input_;
}

void SinkNode::inputHandler(Frame frame, void* context) {
  static_cast<SinkNode*>(context)->consume(frame);
  frame.release();
}

}  // namespace stelmar
