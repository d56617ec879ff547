#include "graph/ToRasterMonochrome.h"

#include "base/Debug.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

Frame ToRasterMonochrome::apply(Frame frame) {
  Image* content = frame.getContent();
  Ref<RasterImage> readBack;
  if (dynamic_cast<RasterImage*>(content) == nullptr) {
    if (reader_ && content != nullptr) readBack = reader_(content);
    if (readBack == nullptr) Debug::error("Invalid image type in ToRasterMonochrome filter");
    content = readBack.get();
  }
  Frame result = frame;
  result.setContent(adoptContent(RasterMonochrome::convertFrom(content)));
  return result;
}

}  // namespace stelmar
