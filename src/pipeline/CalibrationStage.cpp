/*
 * Picks the calibration for the settings' motion sensors and wraps it in a node, preferring one
 * the settings already hold over one looked up by device name.
 */
#include "pipeline/CalibrationStage.h"

#include <utility>

#include "settings/Settings.h"

namespace stelmar {

std::unique_ptr<CalibrationNode> createCalibrationStage(Settings* settings) {
  if (settings == nullptr) return nullptr;
  MotionSensorSettings& sensors = settings->getMotionSensorSettings();
  auto node = [&sensors](Calibration* calibration) {
    return std::make_unique<CalibrationNode>(calibration, sensors.getRotationProvider(),
                                             sensors.getLensPositionSensor());
  };
  if (DeviceCalibration* held = settings->getDeviceCalibration(); held != nullptr) {
    auto* calibration = dynamic_cast<Calibration*>(held);
    // A held calibration of another kind ends the search: the device name is not tried, and the
    // held one is not replaced.
    return calibration == nullptr ? nullptr : node(calibration);
  }
  const std::optional<std::string>& name = settings->getDeviceName();
  std::unique_ptr<Calibration> built = Calibration::fromDeviceName(name ? name->c_str() : nullptr);
  if (built == nullptr) return nullptr;
  // The node gets the bare pointer, so it must be made before the move empties `built`.
  std::unique_ptr<CalibrationNode> made = node(built.get());
  // Stored last, so that later readers find the calibration the sensors were given.
  settings->setDeviceCalibration(std::move(built));
  return made;
}

}  // namespace stelmar
