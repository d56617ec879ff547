#include "graph/NodeGroup.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

Port* NodeGroupInputLink::resolve() {
  if (resolved_ != nullptr) return resolved_;
  Port* port = resolver_();
  if (next_ == nullptr) return port;
  Port* earlier = next_->resolve();
  // A child without an input contributes nothing; the earlier children still get fed.
  port = port == nullptr ? earlier : Port::append(port, earlier);
  resolved_ = port;
  return port;
}

NodeGroupBuilder* NodeGroupBuilder::add(std::unique_ptr<Node> child) {
  if (child == nullptr) return this;
  Node* node = addChild(std::move(child));
  if (lastChild_ != nullptr) {
    if (lastChild_->connect(node) == nullptr) return nullptr;
  } else {
    linkInput(node, 0);
  }
  lastChild_ = node;
  return this;
}

Node* NodeGroupBuilder::addChild(std::unique_ptr<Node> child) {
  if (child == nullptr) return nullptr;
  Node* node = child.get();
  children_.push_back(std::move(child));
  if (graph_ != nullptr) node->setGraph(graph_);
  return node;
}

void NodeGroupBuilder::linkInput(Node* child, int32_t groupInput) {
  if (groupInput < 0) Debug::error(format("Group input index %d is negative", groupInput));
  const auto place = static_cast<size_t>(groupInput);
  auto resolver = [child]() { return child->getInput(0); };
  if (inputLinks_.size() < place + 1) {
    inputLinks_.resize(place + 1);
    inputLinks_[place] = std::make_unique<NodeGroupInputLink>(std::move(resolver), nullptr);
  } else {
    inputLinks_[place] = std::make_unique<NodeGroupInputLink>(std::move(resolver), std::move(inputLinks_[place]));
  }
}

void NodeGroupBuilder::linkOutput(int32_t groupOutput, Node* child, int32_t childOutput) {
  if (groupOutput < 0) Debug::error(format("Group output index %d is negative", groupOutput));
  const auto place = static_cast<size_t>(groupOutput);
  if (outputLinks_.size() < place + 1) outputLinks_.resize(place + 1);
  outputLinks_[place] =
      std::make_unique<NodeGroupOutputLink>([child, childOutput](Port* port) { return child->setOutput(childOutput, port); });
}

NodeGroup::~NodeGroup() {
  children_.clear();
  inputLinks_.clear();
  outputLinks_.clear();
}

void NodeGroup::onGraphSet() {
  NodeGroupBuilder builder(graph_, children_, inputLinks_, outputLinks_);
  populate(builder);
  if (Node* last = builder.getLastChild()) builder.linkOutput(0, last, 0);
}

Port* NodeGroup::getInput(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= inputLinks_.size()) return nullptr;
  NodeGroupInputLink* link = inputLinks_[static_cast<size_t>(index)].get();
  return link == nullptr ? nullptr : link->resolve();
}

bool NodeGroup::setOutput(int32_t index, Port* port) {
  if (port == nullptr) return false;
  bool connected = false;
  if (index >= 0 && static_cast<size_t>(index) < outputLinks_.size()) {
    if (const NodeGroupOutputLink* link = outputLinks_[static_cast<size_t>(index)].get()) {
      connected = link->connect(port);
    }
  }
  port->setSource(this);
  return connected;
}

void NodeGroup::flush() {
  for (const auto& child : children_) child->flush();
}

}  // namespace stelmar
