#include "graph/ToRasterMonochrome.h"

#include "base/Debug.h"
#include "draw/RasterImage.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

Frame ToRasterMonochrome::apply(Frame frame) {
  Image* content = frame.getContent();
  // Held until converted: a read-back raster is released with it.
  const Ref<RasterImage> raster = content == nullptr ? Ref<RasterImage>() : content->toRaster();
  if (raster == nullptr) Debug::error("Invalid image type in ToRasterMonochrome filter");
  Frame result = frame;
  result.setContent(adoptContent(RasterMonochrome::convertFrom(raster.get())));
  return result;
}

}  // namespace stelmar
