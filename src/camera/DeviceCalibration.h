#pragma once

namespace stelmar {

// The per-device calibration that the settings own once the pipeline (or the motion
// blur reduction context) has stored one. It lives here, below the camera layer,
// because the settings release it; the camera layer derives the calibration kinds
// from it and supplies their values. The settings need nothing of it but its release.
class DeviceCalibration {
 public:
  DeviceCalibration() = default;
  DeviceCalibration(const DeviceCalibration&) = delete;
  DeviceCalibration& operator=(const DeviceCalibration&) = delete;
  virtual ~DeviceCalibration() = default;
};

}  // namespace stelmar
