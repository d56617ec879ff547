#pragma once

#include <cstddef>
#include <cstdint>

#include "camera/Calibration.h"

namespace stelmar {

// The calibrations of the device models this library knows. Each sets its values when it
// is built; the kinds whose values depend on the camera and sensor mode of a frame set
// them in applyToFrame before the common header adjustment, and keep them for later
// frames until another camera or mode overwrites them.

class Tarvik2QCalibration : public Calibration {
 public:
  Tarvik2QCalibration();
};

// One row of per-frame values of a main camera module.
struct CameraModeValues {
  int32_t cameraId;
  int32_t sensorModeIndex;
  double readoutTimeMs;
  double gyroTimeOffsetMs;
  float focalLength;
};

// A main module with one lens per camera (0 and 21) and values per camera and sensor
// mode. The camera's lens is set before the mode is looked at; a pair without values is
// reported and changes nothing more.
class CameraModeCalibration : public Calibration {
 public:
  Frame applyToFrame(Frame frame) override;

 protected:
  CameraModeCalibration(const CameraModeValues* rows, size_t rowCount) : rows_(rows), rowCount_(rowCount) {}
  const LensDistortion* lens0_ = nullptr;
  const LensDistortion* lens21_ = nullptr;

 private:
  const CameraModeValues* rows_;
  size_t rowCount_;
};

class WendleMainCalibration : public CameraModeCalibration {
 public:
  WendleMainCalibration();
};

class WendleAeblurACalibration : public Calibration {
 public:
  WendleAeblurACalibration();
};

class WendleAeblurBCalibration : public Calibration {
 public:
  WendleAeblurBCalibration();
};

class OrrinMainCalibration : public CameraModeCalibration {
 public:
  OrrinMainCalibration();
};

// The three orrin blur-reduction modules share their values but stay distinct kinds.
class OrrinAeblurCalibration : public Calibration {
 public:
  OrrinAeblurCalibration();
};

class LoxleyCalibration : public Calibration {
 public:
  LoxleyCalibration();
};

class QuenbyCalibration : public Calibration {
 public:
  QuenbyCalibration();
};

class BellorTamskCalibration : public Calibration {
 public:
  BellorTamskCalibration();
  Frame applyToFrame(Frame frame) override;

 private:
  // Built at the first frame of camera 21 and set again at every later one.
  const LensDistortion* lens21_ = nullptr;
  const ExposureGainSchedule* schedule21_ = nullptr;
};

class TestCalibration : public Calibration {
 public:
  TestCalibration();
  // Shifts the timestamp by the difference between the nominal 10 ms gyroscope offset
  // and the calibration's own, then adjusts the header as every calibration does.
  Frame applyToFrame(Frame frame) override;
};

// Registers every kind above with the device-name registry; the module's load step runs
// it, and it may be run again to restore the kinds after they were withdrawn.
void registerDeviceCalibrations();

Module& deviceCalibrationsModule();

}  // namespace stelmar
