#pragma once

#include <memory>

#include "camera/Calibration.h"
#include "graph/Node.h"

namespace stelmar {

class MotionSensor;
class Settings;

// The first node of the root graph: lets the device calibration adjust every frame's
// header before any other node sees it, and keeps the registered sensors calibrated.
// Neither the settings nor the calibration are owned (the settings own the calibration).
class CalibrationNode : public FilterNode {
 public:
  // Uses the settings' calibration, or else the one registered for the settings' device
  // name, which the settings then own. None when there is neither, or when the settings
  // hold a calibration of no known kind.
  static std::unique_ptr<CalibrationNode> create(Settings* settings);

  Frame apply(Frame frame) override;

  Calibration* calibration() const { return calibration_; }

  // Hands the calibration values a sensor kind uses to the sensor; a gyroscope-based
  // orientation provider passes them to its gyroscope. Other kinds are left alone.
  static void calibrateSensor(MotionSensor* sensor, const Calibration& calibration);
  // As calibrateSensor for a lens-position sensor, with a transform given per 1920
  // pixels of width scaled to the frame's width.
  static void calibrateLensPositionForFrame(MotionSensor* sensor, const Calibration& calibration, const Frame& frame);

 private:
  CalibrationNode(Settings* settings, Calibration* calibration);

  Settings* settings_;
  Calibration* calibration_;
};

// Makes the node the root graph's calibration stage. Not done at load: a context then
// reports on the device name of every graph it builds, which its hosts do not expect yet.
void registerCalibrationStage();

}  // namespace stelmar
