#include "graph/FrameTransform.h"

#include <cfloat>
#include <cmath>

#include "base/Format.h"

namespace stelmar {

namespace {

bool nearlyEqual(float a, float b) { return std::fabs(a - b) <= FLT_EPSILON; }

}  // namespace

FrameTransform FrameTransform::centred(int32_t width, int32_t height) {
  const FloatVector2D offset = centreOffset(IntVector2D{width, height});
  return FrameTransform{offset.x, offset.y, 1.0f, 1.0f, false, false};
}

FloatVector2D FrameTransform::centreOffset(FloatVector2D size) { return FloatVector2D{size.x * -0.5f, size.y * -0.5f}; }

FloatVector2D FrameTransform::centreOffset(IntVector2D size) {
  return FloatVector2D{static_cast<float>(size.x) * -0.5f, static_cast<float>(size.y) * -0.5f};
}

FrameTransform FrameTransform::fromSignedScale(float offsetX, float offsetY, float scaleX, float scaleY, bool flipX,
                                               bool flipY, float factorX, float factorY) {
  return FrameTransform{offsetX,
                        offsetY,
                        std::fabs(factorX) * scaleX,
                        std::fabs(factorY) * scaleY,
                        flipX != (factorX < 0.0f),
                        flipY != (factorY < 0.0f)};
}

FloatTransform2D FrameTransform::toFloatTransform2D(const FrameTransform& t) {
  return FloatTransform2D::createScaling(t.flipX ? -1.0f : 1.0f, t.flipY ? -1.0f : 1.0f) *
         FloatTransform2D::createScaling(1.0f / t.scaleX, 1.0f / t.scaleY) *
         FloatTransform2D::createTranslation(t.offsetX * t.scaleX, t.offsetY * t.scaleY);
}

bool FrameTransform::equals(const FrameTransform& a, const FrameTransform& b) {
  return nearlyEqual(a.offsetX, b.offsetX) && nearlyEqual(a.offsetY, b.offsetY) && nearlyEqual(a.scaleX, b.scaleX) &&
         nearlyEqual(a.scaleY, b.scaleY) && a.flipX == b.flipX && a.flipY == b.flipY;
}

std::string FrameTransform::toString(const FrameTransform& transform) {
  std::string text;
  if (transform.flipX) text += "flipX ";
  if (transform.flipY) text += "flipY ";
  text += format("offset %f, %f, scale %f, %f", static_cast<double>(transform.offsetX),
                 static_cast<double>(transform.offsetY), static_cast<double>(transform.scaleX),
                 static_cast<double>(transform.scaleY));
  return text;
}

}  // namespace stelmar
