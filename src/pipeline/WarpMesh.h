#pragma once

#include <cstdint>

#include "base/Vector2D.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"

namespace stelmar {

// A grid of output vertices with the texture coordinates of the input they show: the
// input drawn as this textured mesh under a perspective projection of depth focalDepth
// is the warped frame. Positions are in output pixels from the left-top, z the depth.
struct WarpMesh {
  // Both arrays zero-filled.
  WarpMesh(int32_t columns, int32_t rows, float focalDepth, FloatTransform2D textureTransform, float farDistance)
      : columns(columns),
        rows(rows),
        focalDepth(focalDepth),
        farDistance(farDistance),
        textureTransform(textureTransform),
        positions(columns, rows),
        textureCoordinates(columns, rows) {}

  int32_t columns;
  int32_t rows;
  float focalDepth;
  float farDistance;
  FloatTransform2D textureTransform;
  Vector2D<FloatPoint3D> positions;
  Vector2D<FloatPoint2D> textureCoordinates;
};

}  // namespace stelmar
