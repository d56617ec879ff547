#pragma once

#include <cstdint>

#include "draw/RasterPacked.h"
#include "geometry/Box2D.h"
#include "geometry/FloatTransform3D.h"

namespace stelmar {

// The resampler behind the packed kinds' draws: srcBox of source (already of the
// target's kind, first byte sourceData) into viewport of target, by one block copy when
// nothing changes, else by nearest-neighbour or bilinear sampling through the inverse
// of transform, taken in the source's pixel units. Pixels whose sample falls outside the
// source get background (pixelSize bytes). Only the part of the viewport that lies on
// the target is written, and no pixel outside the source is read.
void _resizePacked(RasterPacked& target, int32_t pixelSize, const uint8_t* sourceData, const RasterPacked& source,
                   IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform, bool interpolate,
                   bool flipX, bool flipY, const uint8_t* background);

}  // namespace stelmar
