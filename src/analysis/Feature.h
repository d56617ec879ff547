#pragma once

#include <cstdint>

#include "geometry/Point2D.h"

namespace stelmar {

// One image point followed from frame to frame, in level-0 pixels of the frame's
// pyramid. The tracking kernel reads and writes these records in place.
struct Feature {
  FloatPoint2D previousPosition;
  FloatPoint2D position;
  // The starting guess of the next tracking step; after a step, the tracked position.
  FloatPoint2D predictedPosition;
  // Minimum eigenvalue of the patch gradient matrix at the last level that passed.
  float quality = 0.0f;
  float weight = 1.0f;
  int32_t age = 0;
  // -1 while tracking succeeds, else the first pyramid level at which it failed.
  int32_t lostLevel = -1;
  // Unique within the process; the first feature gets 1.
  uint64_t id = 0;

  static Feature create(float x, float y);
};

}  // namespace stelmar
