#pragma once

#include <memory>

#include "graph/NodeGroup.h"

namespace stelmar {

// Two nodes in a row, as one group.
class SequenceNode : public NodeGroup {
 public:
  SequenceNode(std::unique_ptr<Node> first, std::unique_ptr<Node> second)
      : first_(std::move(first)), second_(std::move(second)) {}

  // The other node alone when one of them is null, otherwise a sequence of the two.
  static std::unique_ptr<Node> create(std::unique_ptr<Node> first, std::unique_ptr<Node> second);

  void populate(NodeGroupBuilder& builder) override {
    builder.add(std::move(first_));
    builder.add(std::move(second_));
  }

 private:
  std::unique_ptr<Node> first_;
  std::unique_ptr<Node> second_;
};

inline std::unique_ptr<Node> SequenceNode::create(std::unique_ptr<Node> first, std::unique_ptr<Node> second) {
  if (first == nullptr) return second;
  if (second == nullptr) return first;
  return std::make_unique<SequenceNode>(std::move(first), std::move(second));
}

}  // namespace stelmar
