/*
 * Keeps the list of registered sensors, which owns them, and role pointers that only refer into
 * it.
 */
#include "settings/MotionSensorSettings.h"

#include <unordered_set>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

MotionSensorSettings::~MotionSensorSettings() {
  // The list may name a sensor more than once; each is released exactly once.
  std::unordered_set<MotionSensor*> released;
  for (MotionSensor* sensor : sensors_) {
    // insert reports true only for a pointer not seen before, which prevents a double delete.
    if (released.insert(sensor).second) {
      delete sensor;
    }
  }
}

void MotionSensorSettings::add(MotionSensor* sensor) {
  if (sensor == nullptr) {
    return;
  }
  // A replaced sensor loses its role but stays in the list, so it is still released.
  switch (sensor->kind()) {
    case MotionSensorKind::relativeOrientationProvider:
      rotationProvider_ = sensor;
      break;
    case MotionSensorKind::lensPosition:
      lensPositionSensor_ = sensor;
      break;
    case MotionSensorKind::acceleration:
      accelerationSensor_ = sensor;
      break;
    default:
      Debug::error(format("Invalid sensor type input to MotionSensorSettings add: %s", sensor->typeName().c_str()));
  }
  sensors_.push_back(sensor);
}

// Reaches only sensors already added; later ones are not switched on.
void MotionSensorSettings::enableLogging() {
  for (MotionSensor* sensor : sensors_) {
    sensor->setLogging(true);
  }
}

}  // namespace stelmar
