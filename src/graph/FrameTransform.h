#pragma once

#include <cstdint>
#include <string>

#include "geometry/FloatTransform2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// Where a frame's content sits in the frame's coordinate system: a point p of the
// content maps to the flip of (p / scale + offset).
struct FrameTransform {
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  bool flipX = false;
  bool flipY = false;

  static FrameTransform identity() { return FrameTransform{}; }
  static FrameTransform centred(int32_t width, int32_t height);
  static FloatVector2D centreOffset(FloatVector2D size);
  static FloatVector2D centreOffset(IntVector2D size);
  static FrameTransform create(float offsetX, float offsetY, float scaleX, float scaleY, bool flipX, bool flipY) {
    return FrameTransform{offsetX, offsetY, scaleX, scaleY, flipX, flipY};
  }
  // Scales by the factors' magnitudes; a negative factor toggles that axis's flip.
  static FrameTransform fromSignedScale(float offsetX, float offsetY, float scaleX, float scaleY, bool flipX,
                                        bool flipY, float factorX, float factorY);
  static FrameTransform fromSignedScale(const FrameTransform& transform, float factorX, float factorY) {
    return fromSignedScale(transform.offsetX, transform.offsetY, transform.scaleX, transform.scaleY,
                           transform.flipX, transform.flipY, factorX, factorY);
  }
  static FrameTransform fromUniformSignedScale(float offsetX, float offsetY, float scaleX, float scaleY, bool flipX,
                                               bool flipY, float factor) {
    return fromSignedScale(offsetX, offsetY, scaleX, scaleY, flipX, flipY, factor, factor);
  }

  // scaling(flips) * scaling(1 / scale) * translation(offset * scale): applied to a
  // point p it gives the flip of (p / scale + offset).
  static FloatTransform2D toFloatTransform2D(const FrameTransform& transform);
  static FloatTransform2D toInverseFloatTransform2D(const FrameTransform& transform) {
    return FloatTransform2D::inverse(toFloatTransform2D(transform));
  }

  // Floats compare within FLT_EPSILON, flips exactly.
  static bool equals(const FrameTransform& a, const FrameTransform& b);
  static bool notEquals(const FrameTransform& a, const FrameTransform& b) { return !equals(a, b); }
  static std::string toString(const FrameTransform& transform);
};

}  // namespace stelmar
