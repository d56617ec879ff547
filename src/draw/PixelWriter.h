#pragma once

#include <cstdint>

#include "draw/RasterPacked.h"

namespace stelmar {

// Stores pixels one after another into a packed raster, moving to the next row start
// after width pixels, so rows land stride bytes apart whatever the padding. Pixels
// beyond the last row are dropped rather than written past the buffer.
class PixelWriter {
 public:
  PixelWriter(RasterPacked& raster, int32_t pixelSize)
      : pixelSize_(pixelSize),
        stride_(raster.stride()),
        rowBytes_(static_cast<int64_t>(raster.width()) * pixelSize),
        rowsLeft_(raster.height()),
        rowStart_(raster.data()),
        position_(0) {
    if (rowBytes_ == 0) rowsLeft_ = 0;
  }

  // The place of the next pixel, or null when the raster is full.
  uint8_t* next() {
    if (rowsLeft_ <= 0) return nullptr;
    uint8_t* p = rowStart_ + position_;
    position_ += pixelSize_;
    if (position_ >= rowBytes_) {
      position_ = 0;
      rowStart_ += stride_;
      --rowsLeft_;
    }
    return p;
  }

 private:
  int32_t pixelSize_;
  int32_t stride_;
  int64_t rowBytes_;
  int32_t rowsLeft_;
  uint8_t* rowStart_;
  int64_t position_;
};

// Walks the pixels of a packed raster row by row, calling visit(pointer) on each.
template <typename Visit>
void forEachPixelPointer(const RasterPacked& raster, int32_t pixelSize, Visit visit) {
  const int32_t w = raster.width();
  const int32_t h = raster.height();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p = raster.row(y);
    for (int32_t x = 0; x < w; ++x, p += pixelSize) visit(p);
  }
}

// Fills every pixel of every row with the given pixelSize bytes, padding untouched.
void fillPixels(RasterPacked& raster, const uint8_t* pixel, int32_t pixelSize);

// trunc((new - old) * alpha + old) per byte.
inline uint8_t blendByte(uint8_t old, uint8_t value, float alpha) {
  const float o = static_cast<float>(old);
  return static_cast<uint8_t>((static_cast<float>(value) - o) * alpha + o);
}

}  // namespace stelmar
