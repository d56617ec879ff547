// Registering motion sensors with the settings.
#include <memory>

#include "settings/Settings.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "capi/Handles.h"
#include "sensors/OrientationProviders.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// The provider that already wraps the sensor, so that registering a rotation sensor
// twice does not give it two owners.
MotionSensor* providerWrapping(const MotionSensorSettings& registry, const MotionSensor* sensor) {
  for (MotionSensor* registered : registry.getSensors()) {
    if (auto* gyro = dynamic_cast<GyroOrientationProvider*>(registered); gyro != nullptr && &gyro->sensor() == sensor) {
      return registered;
    }
    if (auto* other = dynamic_cast<SensorOrientationProvider*>(registered);
        other != nullptr && &other->sensor() == sensor) {
      return registered;
    }
  }
  return nullptr;
}

}  // namespace
}  // namespace stelmar

using namespace stelmar;

extern "C" {

void stelmar_settings_register_motion_sensor(stelmar_settings* settings, stelmar_motion_sensor* sensor) noexcept {
  Settings& target = objectOf<Settings>(settings, __func__, "settings is NULL");
  if (sensor == nullptr) {
    Debug::print(format("%s: sensor is NULL, nothing registered", __func__), 4);
    return;
  }
  MotionSensorSettings& registry = target.getMotionSensorSettings();
  MotionSensor* given = reinterpret_cast<MotionSensor*>(sensor);
  switch (given->kind()) {
    case MotionSensorKind::relativeOrientationProvider:
    case MotionSensorKind::lensPosition:
    case MotionSensorKind::acceleration:
      registry.add(given);
      return;
    case MotionSensorKind::angularVelocity:
    case MotionSensorKind::orientation: {
      if (MotionSensor* existing = providerWrapping(registry, given)) {
        registry.add(existing);
        return;
      }
      std::unique_ptr<RelativeOrientationProvider> provider = RelativeOrientationProvider::forSensor(given);
      if (provider != nullptr) {
        registry.add(provider.release());
        return;
      }
      break;
    }
    default:
      break;
  }
  Debug::error("Invalid sensor type input to stelmar_settings_register_motion_sensor");
}

}  // extern "C"
