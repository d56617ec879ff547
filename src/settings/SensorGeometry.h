#pragma once

#include <cstdint>

#include "geometry/Point2D.h"

namespace stelmar {

// The image sensor's pixel array and physical size. Nothing fills it with other values
// than its defaults; it exists because the settings carry it.
class SensorGeometry {
 public:
  int32_t mode = 0;
  IntVector2D activeArraySize{4000, 3000};
  IntVector2D pixelArraySize{4000, 3000};
  IntVector2D outputSize{4000, 3000};
  FloatVector2D physicalSize{4.0f, 3.0f};

  // The physical size of the active array (ratios in f32).
  FloatVector2D activePhysicalSize() const;
};

}  // namespace stelmar
