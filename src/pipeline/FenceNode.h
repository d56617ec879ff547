#pragma once

#include <memory>

#include "graph/Frame.h"
#include "graph/Node.h"

namespace stelmar {

// The last node of the root graph when the GPU renders straight into YUV graphic
// buffers: it stores in each frame's render-fence slot a promise of the GPU work issued
// so far, which the processing context hands to the frame's result.
class FenceNode : public FilterNode {
 public:
  Frame apply(Frame frame) override;
};

}  // namespace stelmar
