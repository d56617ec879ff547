#pragma once

#include <memory>

#include "camera/CalibrationNode.h"

namespace stelmar {

class Settings;

// The root graph's calibration stage: a node over the settings' calibration, or else the
// one registered for the settings' device name, which the settings then own; it keeps
// the settings' rotation provider and lens-position sensor calibrated. None when there
// is neither calibration, or when the settings hold a calibration of no known kind.
std::unique_ptr<CalibrationNode> createCalibrationStage(Settings* settings);

}  // namespace stelmar
