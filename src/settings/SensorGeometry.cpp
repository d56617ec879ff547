/*
 * Scales the sensor's physical size, axis by axis, by the active share of the pixel array: 2000 of
 * 4000 pixels halves it.
 */
#include "settings/SensorGeometry.h"

namespace stelmar {

FloatVector2D SensorGeometry::activePhysicalSize() const {
  const float ratioX = static_cast<float>(activeArraySize.x) / static_cast<float>(pixelArraySize.x);
  const float ratioY = static_cast<float>(activeArraySize.y) / static_cast<float>(pixelArraySize.y);
  return FloatVector2D{ratioX * physicalSize.x, ratioY * physicalSize.y};
}

}  // namespace stelmar
