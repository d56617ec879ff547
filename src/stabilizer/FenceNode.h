#pragma once

#include <memory>

#include "base/Module.h"
#include "graph/Frame.h"
#include "graph/Node.h"

namespace stelmar {

class Settings;

// The last node of the root graph when the GPU renders straight into YUV graphic
// buffers: it stores in each frame's render-fence slot a promise of the GPU work issued
// so far, which the processing context hands to the frame's result.
class FenceNode : public FilterNode {
 public:
  // A node only for the YUV-optimised GPU render mode, else none.
  static std::unique_ptr<FenceNode> create(Settings* settings);

  Frame apply(Frame frame) override;

  virtual Settings* settings() const { return settings_; }

 private:
  explicit FenceNode(Settings* settings) : settings_(settings) {}

  Settings* settings_;
};

// Registers this node as the root graph's fence stage when the library loads.
Module& fenceNodeModule();

}  // namespace stelmar
