#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graph/Node.h"

namespace stelmar {

// One group input: resolves to the input port of a linked child, chained with the
// ports of the children linked to the same input earlier.
class NodeGroupInputLink {
 public:
  NodeGroupInputLink(std::function<Port*()> resolver, std::unique_ptr<NodeGroupInputLink> next)
      : resolver_(std::move(resolver)), next_(std::move(next)) {}

  // The most recently linked child's port first, then the earlier links' ports.
  Port* resolve();

 private:
  std::function<Port*()> resolver_;
  std::unique_ptr<NodeGroupInputLink> next_;
  Port* resolved_ = nullptr;
};

// One group output: connects a port to the linked child's output.
class NodeGroupOutputLink {
 public:
  explicit NodeGroupOutputLink(std::function<bool(Port*)> connector) : connector_(std::move(connector)) {}

  bool connect(Port* port) const { return connector_(port); }

 private:
  std::function<bool(Port*)> connector_;
};

using NodeList = std::vector<std::unique_ptr<Node>>;
using InputLinkList = std::vector<std::unique_ptr<NodeGroupInputLink>>;
using OutputLinkList = std::vector<std::unique_ptr<NodeGroupOutputLink>>;

// Creates and wires a group's children; lives only during one populate.
class NodeGroupBuilder {
 public:
  NodeGroupBuilder(Graph* graph, NodeList& children, InputLinkList& inputLinks, OutputLinkList& outputLinks)
      : graph_(graph), children_(children), inputLinks_(inputLinks), outputLinks_(outputLinks) {}
  NodeGroupBuilder(const NodeGroupBuilder&) = delete;
  NodeGroupBuilder& operator=(const NodeGroupBuilder&) = delete;
  virtual ~NodeGroupBuilder() = default;

  // Chains the child behind the last child (or links group input 0 to it when it is the
  // first); a null child changes nothing. Answers null when the connection was refused;
  // the child then stays among the children without becoming the last child.
  NodeGroupBuilder* add(std::unique_ptr<Node> child);
  // Places the child in the graph (a group child populates now) and keeps it.
  Node* addChild(std::unique_ptr<Node> child);
  // The group input feeds input 0 of the child.
  void linkInput(Node* child, int32_t groupInput);
  // The group output is the child's output; a later link at the index replaces it.
  void linkOutput(int32_t groupOutput, Node* child, int32_t childOutput);

  virtual Node* getLastChild() const { return lastChild_; }
  virtual void setLastChild(Node* child) { lastChild_ = child; }

 private:
  Graph* graph_;
  NodeList& children_;
  InputLinkList& inputLinks_;
  OutputLinkList& outputLinks_;
  Node* lastChild_ = nullptr;
};

// A node made of child nodes, created and wired by populate when the group is placed in
// a graph, and presented to the outside with its own numbered inputs and outputs.
class NodeGroup : public Node {
 public:
  // Children go first (in the order added), then the links.
  ~NodeGroup() override;

  void onGraphSet() override;
  Port* getInput(int32_t index) override;
  bool setOutput(int32_t index, Port* port) override;
  // Flushes every child in the order they were added.
  void flush() override;

  virtual void populate(NodeGroupBuilder& builder) = 0;

  const NodeList& getChildren() const { return children_; }

 private:
  NodeList children_;
  InputLinkList inputLinks_;
  OutputLinkList outputLinks_;
};

}  // namespace stelmar
