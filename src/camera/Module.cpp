#include "camera/CameraModule.h"
#include "camera/Calibration.h"
#include "camera/CameraWarp.h"
#include "camera/DeviceCalibrations.h"
#include "sensors/SensorsModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& cameraModule() {
  static Module module("camera", {&sensorsModule, &cameraWarpModule, &calibrationModule,
                                   &deviceCalibrationsModule});
  return module;
}

}  // namespace stelmar
