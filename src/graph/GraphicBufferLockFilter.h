#pragma once

#include <memory>

#include "graph/Node.h"

namespace stelmar {

// A synchronisation point before the CPU works on a frame: content in a host graphic
// buffer is locked for writing and unlocked again at once. Frames pass unchanged.
class GraphicBufferLockFilter : public FilterNode {
 public:
  static std::unique_ptr<GraphicBufferLockFilter> create() { return std::make_unique<GraphicBufferLockFilter>(); }

  Frame apply(Frame frame) override;
};

}  // namespace stelmar
