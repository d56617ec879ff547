#include "graph/GraphicBufferLockFilter.h"

#include "draw/GraphicBuffer.h"
#include "draw/Image.h"

namespace stelmar {

Frame GraphicBufferLockFilter::apply(Frame frame) {
  if (const auto* image = dynamic_cast<const GraphicBufferImage*>(frame.getContent())) {
    if (GraphicBuffer* buffer = image->graphicBuffer()) {
      buffer->lock(kGraphicBufferUsageWrite);
      buffer->unlock();
    }
  }
  return frame;
}

}  // namespace stelmar
