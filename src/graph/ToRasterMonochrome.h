#pragma once

#include "graph/Node.h"

namespace stelmar {

// Converts each frame's content to a monochrome raster. GPU content is read back on the
// graph's thread, which owns the GPU context; content that has no raster raises
// "Invalid image type in ToRasterMonochrome filter".
class ToRasterMonochrome : public FilterNode {
 public:
  Frame apply(Frame frame) override;
};

}  // namespace stelmar
