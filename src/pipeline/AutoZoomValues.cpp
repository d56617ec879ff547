/*
 * Builds auto zoom records and turns them into boxes given by a centre and a size. The crop box
 * and the two typed boxes each have a plain and an alternate form, picked by the caller's flag;
 * the alternate forms divide by the scale. Both typed boxes go through one helper, which is handed
 * the fields that differ.
 */
#include "pipeline/AutoZoomValues.h"

namespace stelmar {
namespace {

FloatPoint2D scaled(FloatPoint2D p, FloatVector2D by) { return {p.x * by.x, p.y * by.y}; }

// The type one and type two boxes differ only in the point, offset, factor and flag
// they read.
FloatBox2D typedBox(const AutoZoomBounds& b, FloatPoint2D point, FloatVector2D offset, float typeFactor,
                    uint8_t flag, bool alternate) {
  const FloatPoint2D target = FloatPoint2D::addVector(point, offset);
  if (!alternate) {
    // With the flag at 0 the point and offset have no effect on the box, in either form.
    const FloatPoint2D centre = flag != 0 ? target : b.referencePoint;
    return FloatBox2D::createAround(centre, b.size * typeFactor * b.factor);
  }
  // Both types divide by the first factor's distance to the last one.
  const float weight = (b.scale - typeFactor) / (b.lastFactor - b.firstFactor);
  // The weight slides the centre from the reference point towards the target: with scale 0.8, type
  // factor 0.6, first factor 0.6 and last factor 1.0 it is 0.2 / 0.4 = 0.5, so half way. A type
  // factor equal to the scale gives 0.
  const FloatPoint2D shift = (target - b.referencePoint) * weight;
  const FloatPoint2D centre = flag != 0 ? b.referencePoint + shift : b.referencePoint;
  return FloatBox2D::createAround(centre, b.size * typeFactor * b.factor / b.scale);
}

}  // namespace

AutoZoomBounds AutoZoomBounds::create(FloatVector2D size, FloatVector2D firstOffset, FloatVector2D secondOffset,
                                      FloatPoint2D referencePoint, FloatPoint2D centre, FloatPoint2D firstPoint,
                                      FloatPoint2D secondPoint, float scale, float firstFactor, float secondFactor,
                                      uint8_t firstFlag, uint8_t secondFlag) {
  AutoZoomBounds b;
  b.size = size;
  b.firstOffset = firstOffset;
  b.secondOffset = secondOffset;
  b.referencePoint = referencePoint;
  b.centre = centre;
  b.firstPoint = firstPoint;
  b.secondPoint = secondPoint;
  b.scale = scale;
  b.firstFactor = firstFactor;
  b.secondFactor = secondFactor;
  b.firstFlag = firstFlag;
  b.secondFlag = secondFlag;
  return b;
}

AutoZoomBounds AutoZoomBounds::forOutput(FloatVector2D outputSize) {
  AutoZoomBounds b;
  b.size = outputSize;
  // The default scale of 0 would give an empty crop box, and a zero divisor in the alternate form.
  b.scale = 1.0f;
  setDefaults(b);
  return b;
}

FloatBox2D AutoZoomBounds::toCropBox(const AutoZoomBounds& b, bool alternate) {
  if (alternate) {
    const FloatPoint2D centre = scaled(b.referencePoint, FloatVector2D{1.0f / b.scale, 1.0f / b.scale});
    return FloatBox2D::createAround(centre, b.size * b.factor);
  }
  // A width of 1000 at scale 0.5 gives 499.5 here; the alternate form gives 999 and moves the
  // centre instead.
  return FloatBox2D::createAround(b.centre, b.size * b.scale * b.factor);
}

FloatBox2D AutoZoomBounds::typeOneBox(const AutoZoomBounds& b, bool alternate) {
  return typedBox(b, b.firstPoint, b.firstOffset, b.firstFactor, b.firstFlag, alternate);
}

FloatBox2D AutoZoomBounds::typeTwoBox(const AutoZoomBounds& b, bool alternate) {
  return typedBox(b, b.secondPoint, b.secondOffset, b.secondFactor, b.secondFlag, alternate);
}

ClonedMetaValue ClonedMetaValue::create(int32_t id, uint8_t firstFlag, float left, float top, float width,
                                        float height, uint8_t secondFlag, int32_t pairFirst, int32_t pairSecond) {
  ClonedMetaValue v;
  v.id = id;
  v.firstFlag = firstFlag;
  v.box = FloatBox2D::createFromValues(left, top, width, height);
  v.secondFlag = secondFlag;
  v.pair[0] = pairFirst;
  v.pair[1] = pairSecond;
  return v;
}

}  // namespace stelmar
