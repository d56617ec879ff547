#pragma once

#include <functional>
#include <utility>

#include "draw/RasterImage.h"
#include "graph/Node.h"

namespace stelmar {

// Converts each frame's content to a monochrome raster. Content that is no raster is
// read back with the reader the builder hands in (the GPU layer's GpuImage::rasterOf);
// content that neither is nor reads back raises "Invalid image type in
// ToRasterMonochrome filter".
class ToRasterMonochrome : public FilterNode {
 public:
  // The raster of an image that is no raster, or none.
  using RasterReader = std::function<Ref<RasterImage>(Image* image)>;

  ToRasterMonochrome() = default;
  explicit ToRasterMonochrome(RasterReader reader) : reader_(std::move(reader)) {}

  Frame apply(Frame frame) override;

 private:
  RasterReader reader_;
};

}  // namespace stelmar
