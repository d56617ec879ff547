#pragma once

#include "graph/Node.h"

namespace stelmar {

// Passes every frame on unchanged.
class IdentityFilter : public FilterNode {
 public:
  Frame apply(Frame frame) override { return frame; }
};

}  // namespace stelmar
