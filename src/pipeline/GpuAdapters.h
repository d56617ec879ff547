#pragma once

#include "graph/Node.h"

namespace stelmar {

// The adapters at the GPU edges of the chain. The header, the meta table and the frame
// transform pass unchanged; only the content is replaced.

// Uploads raster content through the graph's image context; GPU content is kept as it
// is. Any other content raises "Invalid input format in ToGpu!".
class ToGpu : public FilterNode {
 public:
  Frame apply(Frame frame) override;
};

// Reads the GPU content back into the header's output raster, which becomes the
// content. Anything else raises naming both kinds ("none" for a missing image).
class ToRasterOutput : public FilterNode {
 public:
  Frame apply(Frame frame) override;
};

// Replaces GPU content by a new raster holding its pixels.
class ToRaster : public FilterNode {
 public:
  Frame apply(Frame frame) override;
};

}  // namespace stelmar
