#pragma once

#include <cstdint>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// The auto zoom region of a frame, as a proxy target receives it in its meta slots.
// The warp node turns it into the crop box it shows; the type one and type two boxes
// are only what the result's auto zoom getters would report. The spare fields keep the
// record's layout for the values the proxy clones.
struct AutoZoomBounds {
  FloatVector2D size{};
  float spare[2] = {0.0f, 0.0f};
  FloatVector2D firstOffset{};
  FloatVector2D secondOffset{};
  FloatPoint2D referencePoint{};
  FloatPoint2D centre{};
  FloatPoint2D firstPoint{};
  FloatPoint2D secondPoint{};
  float scale = 0.0f;
  float firstFactor = 0.0f;
  float secondFactor = 0.0f;
  float spareValue = 0.0f;
  float factor = 0.999f;
  float lastFactor = 1.0f;
  uint8_t spareFlag = 0;
  uint8_t firstFlag = 0;
  uint8_t secondFlag = 0;
  uint8_t lastSpareFlag = 0;

  // Every field but the factor and the last factor, in record order; those two keep
  // their defaults.
  static AutoZoomBounds create(FloatVector2D size, FloatVector2D firstOffset, FloatVector2D secondOffset,
                               FloatPoint2D referencePoint, FloatPoint2D centre, FloatPoint2D firstPoint,
                               FloatPoint2D secondPoint, float scale, float firstFactor, float secondFactor,
                               uint8_t firstFlag, uint8_t secondFlag);
  // What the warp node shows when a frame carries no bounds: the output size at scale
  // 1, centred on the origin.
  static AutoZoomBounds forOutput(FloatVector2D outputSize);

  static void setDefaults(AutoZoomBounds& bounds) {
    bounds.factor = 0.999f;
    bounds.lastFactor = 1.0f;
  }
  static FloatBox2D toCropBox(const AutoZoomBounds& bounds, bool alternate);
  static FloatBox2D typeOneBox(const AutoZoomBounds& bounds, bool alternate);
  static FloatBox2D typeTwoBox(const AutoZoomBounds& bounds, bool alternate);
};

// The auto zoom flags as a bit set: 2 and 8 are one opposite pair, 4 and 16 the other;
// 1 and 32 take part in none of the operations.
struct AutoZoomFlags {
  static constexpr uint32_t none = 0;
  static constexpr uint32_t first = 1;
  static constexpr uint32_t pairALow = 2;
  static constexpr uint32_t pairBLow = 4;
  static constexpr uint32_t pairAHigh = 8;
  static constexpr uint32_t pairBHigh = 16;
  static constexpr uint32_t last = 32;
  static constexpr uint32_t pairs = pairALow | pairBLow | pairAHigh | pairBHigh;

  static constexpr int32_t count() { return 7; }
  static constexpr bool hasAll(uint32_t flags) { return (flags & pairs) == pairs; }
  static constexpr bool isNone(uint32_t flags) { return (flags & pairs) == 0; }
  static constexpr uint32_t clearPairs(uint32_t flags) { return flags & ~pairs; }
  static constexpr uint32_t cancelOpposites(uint32_t flags) {
    if ((flags & (pairALow | pairAHigh)) == (pairALow | pairAHigh)) flags &= ~(pairALow | pairAHigh);
    if ((flags & (pairBLow | pairBHigh)) == (pairBLow | pairBHigh)) flags &= ~(pairBLow | pairBHigh);
    return flags;
  }
};

// One element of the tracked-object list a frame carries, as the proxy rebuilds it
// with rescaled boxes.
struct ClonedMetaValue {
  int32_t id = 0;
  uint8_t firstFlag = 0;
  uint8_t secondFlag = 0;
  int32_t pair[2] = {0, 0};
  FloatBox2D box{};
  float weight = 1.0f;
  int32_t lastValue = 0;

  // The weight and the last value keep their defaults.
  static ClonedMetaValue create(int32_t id, uint8_t firstFlag, float left, float top, float width, float height,
                                uint8_t secondFlag, int32_t pairFirst, int32_t pairSecond);
};

}  // namespace stelmar
