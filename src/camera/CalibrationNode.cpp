/*
 * Applies the device calibration to each frame's header and copies its sensor values into the
 * motion sensors. Sensors are calibrated once at construction and again after every frame, because
 * the calibration's values may change while it handles a frame. The static helpers find the
 * sensor's kind by dynamic_cast and set only values that are present, so a missing one leaves the
 * sensor's setting as it was.
 */
#include "camera/CalibrationNode.h"

#include <utility>

#include "sensors/OrientationProviders.h"
#include "sensors/SensorKinds.h"

namespace stelmar {
namespace {

// The frame width a per-width lens-position transform is given for.
constexpr float kReferenceWidth = 1920.0f;

// Returns whether the calibration's transform was taken.
bool calibrateLensPosition(LensPositionSensor& sensor, const Calibration& calibration) {
  // Set before the transform check, so the offset is applied even when there is no transform.
  if (calibration.hasLensPositionTimeOffset()) sensor.setTimeOffset(calibration.lensPositionTimeOffset());
  if (!calibration.hasLensPositionTransform()) return false;
  sensor.setLensPositionTransform(calibration.lensPositionTransform());
  return true;
}

}  // namespace

CalibrationNode::CalibrationNode(Calibration* calibration, MotionSensor* rotationProvider,
                                 MotionSensor* lensPositionSensor)
    : calibration_(calibration), rotationProvider_(rotationProvider), lensPositionSensor_(lensPositionSensor) {
  // The calibration is dereferenced here, so it must not be null when a sensor is given.
  if (rotationProvider_ != nullptr) calibrateSensor(rotationProvider_, *calibration_);
  if (lensPositionSensor_ != nullptr) calibrateSensor(lensPositionSensor_, *calibration_);
}

Frame CalibrationNode::apply(Frame frame) {
  // Runs before the sensor updates so that they pick up values changed for this frame.
  Frame result = calibration_->applyToFrame(frame);
  if (lensPositionSensor_ != nullptr) calibrateLensPositionForFrame(lensPositionSensor_, *calibration_, frame);
  // The calibration may have changed its gyroscope offset for this frame's camera.
  if (rotationProvider_ != nullptr) calibrateSensor(rotationProvider_, *calibration_);
  return result;
}

void CalibrationNode::calibrateSensor(MotionSensor* sensor, const Calibration& calibration) {
  // Unwraps the provider first, so its inner sensor goes through the kind checks below. A null
  // sensor fails every cast and nothing happens.
  if (auto* provider = dynamic_cast<GyroOrientationProvider*>(sensor); provider != nullptr) {
    sensor = &provider->sensor();
  }
  if (auto* gyro = dynamic_cast<AngularVelocitySensor*>(sensor); gyro != nullptr) {
    if (calibration.hasGyroBias()) gyro->setBias(calibration.gyroBias());
    if (calibration.hasGyroTimeOffset()) gyro->setTimeOffset(calibration.gyroTimeOffset());
  } else if (auto* accelerometer = dynamic_cast<AccelerationSensor*>(sensor); accelerometer != nullptr) {
    if (calibration.hasAccelerometerTimeOffset()) accelerometer->setTimeOffset(calibration.accelerometerTimeOffset());
  } else if (auto* lens = dynamic_cast<LensPositionSensor*>(sensor); lens != nullptr) {
    calibrateLensPosition(*lens, calibration);
  }
}

void CalibrationNode::calibrateLensPositionForFrame(MotionSensor* sensor, const Calibration& calibration,
                                                    const Frame& frame) {
  auto* lens = dynamic_cast<LensPositionSensor*>(sensor);
  if (lens == nullptr || !calibrateLensPosition(*lens, calibration)) return;
  if (calibration.hasLensPositionTransformPerWidth() && calibration.lensPositionTransformPerWidth()) {
    const float ratio = frame.getSize().x / kReferenceWidth;
    // Starts from the calibration's transform, not the sensor's current one, so scaling does not
    // build up over frames. A 3840-pixel frame gives a ratio of 2, which scales x and y and leaves
    // z alone.
    lens->setLensPositionTransform(FloatTransform3D::createScaling(ratio, ratio, 1.0f) *
                                   calibration.lensPositionTransform());
  }
}

}  // namespace stelmar
