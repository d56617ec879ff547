#pragma once

#include <memory>

#include "camera/Calibration.h"
#include "graph/Node.h"

namespace stelmar {

class MotionSensor;

// The first node of the root graph: lets the device calibration adjust every frame's
// header before any other node sees it, and keeps the given sensors calibrated. Neither
// the calibration nor the sensors are owned (the settings own them); either sensor may
// be none.
class CalibrationNode : public FilterNode {
 public:
  // Calibrates the sensors at once.
  CalibrationNode(Calibration* calibration, MotionSensor* rotationProvider, MotionSensor* lensPositionSensor);

  Frame apply(Frame frame) override;

  Calibration* calibration() const { return calibration_; }

  // Hands the calibration values a sensor kind uses to the sensor; a gyroscope-based
  // orientation provider passes them to its gyroscope. Other kinds are left alone.
  static void calibrateSensor(MotionSensor* sensor, const Calibration& calibration);
  // As calibrateSensor for a lens-position sensor, with a transform given per 1920
  // pixels of width scaled to the frame's width.
  static void calibrateLensPositionForFrame(MotionSensor* sensor, const Calibration& calibration, const Frame& frame);

 private:
  Calibration* calibration_;
  MotionSensor* rotationProvider_;
  MotionSensor* lensPositionSensor_;
};

}  // namespace stelmar
