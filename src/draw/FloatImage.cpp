/*
 * Builds a width by height float array, zero-filled or left null, through two factories that share
 * one constructor, which rejects a negative size before it allocates.
 */
#include "draw/FloatImage.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

FloatImage::FloatImage(int32_t width, int32_t height, bool allocate) : width_(width), height_(height) {
  if (width < 0 || height < 0) {
    Debug::error(format("FloatImage: invalid size %d x %d", width, height));
  }
  if (allocate) {
    // Each factor is widened before the multiplication, so the element count is not computed in 32
    // bits.
    data_ = std::make_unique<float[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
  }
}

std::unique_ptr<FloatImage> FloatImage::create(int32_t width, int32_t height) {
  return std::unique_ptr<FloatImage>(new FloatImage(width, height, true));
}

std::unique_ptr<FloatImage> FloatImage::createEmpty(int32_t width, int32_t height) {
  return std::unique_ptr<FloatImage>(new FloatImage(width, height, false));
}

}  // namespace stelmar
