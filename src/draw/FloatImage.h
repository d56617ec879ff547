#pragma once

#include <cstdint>
#include <memory>

#include "geometry/Point2D.h"

namespace stelmar {

// A plain row-major array of floats with a size: the destination of the monochrome
// raster's derivatives. Not an Image; owned outright by whoever creates it.
class FloatImage {
 public:
  // width x height zeros.
  static std::unique_ptr<FloatImage> create(int32_t width, int32_t height);
  // The size without a data array.
  static std::unique_ptr<FloatImage> createEmpty(int32_t width, int32_t height);

  IntVector2D size() const { return IntVector2D{width_, height_}; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Null for an empty image. Value (x, y) at index x + width * y.
  float* data() const { return data_.get(); }
  // Unchecked: the caller keeps (x, y) inside.
  float get(int32_t x, int32_t y) const { return data_[static_cast<size_t>(x) + static_cast<size_t>(width_) * y]; }

 private:
  FloatImage(int32_t width, int32_t height, bool allocate);

  int32_t width_;
  int32_t height_;
  std::unique_ptr<float[]> data_;
};

}  // namespace stelmar
