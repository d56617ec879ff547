/*
 * Converts between pixel coordinates and the normalised ones a DrawState stores, and forwards
 * finished states to their target. The pixel setters divide by a size and end in the plain setters
 * of the header, which return a changed copy. The getLocal methods go the other way, scaling or
 * shifting stored values by the current size of the target or input image. Methods that take their
 * size from an image need that image set earlier in the builder chain.
 */
#include "draw/DrawState.h"

#include <cmath>

#include "base/Debug.h"
#include "draw/Image.h"

namespace stelmar {

namespace {

// Pixels to fractions: a box at (50, 20) of size (100, 40) in a 200 x 80 image becomes (0.25,
// 0.25) with size (0.5, 0.5). Both components of size must be nonzero.
FloatBox2D divideBox(FloatBox2D box, FloatVector2D size) {
  return FloatBox2D::createFromValues(box.leftTop.x / size.x, box.leftTop.y / size.y, box.size.x / size.x,
                                      box.size.y / size.y);
}

FloatVector2D toFloat(IntVector2D v) { return FloatVector2D{static_cast<float>(v.x), static_cast<float>(v.y)}; }

}  // namespace

void DrawState::draw() const {
  if (target_ == nullptr) {
    Debug::error("Can't draw without a target.");
  }
  target_->draw(*this);
}

void DrawState::write(std::string_view text) const {
  if (target_ == nullptr) {
    Debug::error("Can't write without a target.");
  }
  if (inputImage_ == nullptr) {
    Debug::error("Can't write without a font atlas.");
  }
  const FloatPoint2D origin = getLocalOrigin();
  // Only the target, input image and origin count here; the state's own blend mode, transform and
  // viewport are not passed on.
  target_->write(text, inputImage_, FloatPoint2D::toIntPoint2D(origin), BlendMode::White);
}

DrawState DrawState::setPixelTransform(const FloatTransform3D& transform, IntVector2D size) const {
  return setTransform(FloatTransform3D::toNormalizedCoordinates(transform, size));
}

DrawState DrawState::setPixelTransform(const FloatTransform3D& transform, FloatVector2D size) const {
  return setTransform(FloatTransform3D::toNormalizedCoordinates(transform, size));
}

DrawState DrawState::setReferenceTransform(const FloatTransform3D& transform) const {
  if (target_ == nullptr) {
    Debug::error("Can't set reference transform relative to a target that does not exist.");
  }
  // The size is read now and the result stored normalised, so a later setTarget does not rescale
  // it.
  return setPixelTransform(transform, target_->size());
}

DrawState DrawState::setDestinationBox(FloatBox2D box, FloatVector2D size) const {
  return setDestination(divideBox(box, size));
}

DrawState DrawState::setDestinationBox(IntBox2D box, IntVector2D size) const {
  return setDestinationBox(IntBox2D::toFloatBox2D(box), toFloat(size));
}

DrawState DrawState::setLocalDestination(IntBox2D box) const {
  if (target_ == nullptr) {
    Debug::error("Can't set local destination relative to a target that does not exist.");
  }
  return setDestinationBox(box, target_->size());
}

DrawState DrawState::setSourceBox(FloatBox2D box, FloatVector2D size) const { return setSource(divideBox(box, size)); }

DrawState DrawState::setSourceBox(IntBox2D box, IntVector2D size) const {
  return setSourceBox(IntBox2D::toFloatBox2D(box), toFloat(size));
}

DrawState DrawState::setFocalLengthPixels(float pixels, IntVector2D size) const {
  // Focal length is stored as a fraction of the width; the height plays no part. 500 pixels at
  // width 1000 give 0.5.
  return setFocalLength(pixels / static_cast<float>(size.x));
}

DrawState DrawState::setFocalLengthPixels(float pixels, float width) const { return setFocalLength(pixels / width); }

DrawState DrawState::setPixelTextureTransform(const FloatTransform2D& transform, IntVector2D size) const {
  return setTextureTransform(FloatTransform2D::toNormalizedCoordinates(transform, size));
}

DrawState DrawState::setPixelTextureTransform(const FloatTransform2D& transform, FloatVector2D size) const {
  return setTextureTransform(FloatTransform2D::toNormalizedCoordinates(transform, size));
}

IntBox2D DrawState::getLocalViewport() const {
  // The product is formed in 64 bits, since two large 32-bit sides could overflow. A viewport with
  // area is returned as it is, without needing a target.
  if (static_cast<int64_t>(viewport_.size.x) * viewport_.size.y != 0) {
    return viewport_;
  }
  if (target_ == nullptr) {
    Debug::error("Can't get local viewport relative to a target that does not exist.");
  }
  return IntBox2D::createWithSize(target_->size());
}

FloatBox2D DrawState::getLocalSource() const {
  if (inputImage_ == nullptr) {
    Debug::error("Can't get local source relative to an inputImage that does not exist.");
  }
  const FloatVector2D size = toFloat(inputImage_->size());
  // Undoes setSourceBox when that was given the input image's size. The default source on a 640 x
  // 480 image gives (0, 0) with size (640, 480).
  return FloatBox2D::createFromValues(source_.leftTop.x * size.x, source_.leftTop.y * size.y, source_.size.x * size.x,
                                      source_.size.y * size.y);
}

FloatPoint2D DrawState::getLocalOrigin() const {
  if (target_ == nullptr) {
    Debug::error("Can't get local origin relative to a target that does not exist.");
  }
  const IntVector2D size = target_->size();
  // The stored origin counts from the target's centre: on 640 x 480, (0, 0) maps to (320, 240).
  // Halving in float keeps the half pixel of odd sizes.
  return FloatPoint2D{origin_.x + static_cast<float>(size.x) / 2.0f, origin_.y + static_cast<float>(size.y) / 2.0f};
}

}  // namespace stelmar
