#include "graph/ToRasterMonochrome.h"

#include "base/Debug.h"
#include "draw/RasterImage.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

Frame ToRasterMonochrome::apply(Frame frame) {
  Image* content = frame.getContent();
  // GPU content is read back to a raster first; that branch arrives with the GPU images.
  if (dynamic_cast<RasterImage*>(content) == nullptr) Debug::error("Invalid image type in ToRasterMonochrome filter");
  Frame result = frame;
  result.setContent(adoptContent(RasterMonochrome::convertFrom(content)));
  return result;
}

}  // namespace stelmar
