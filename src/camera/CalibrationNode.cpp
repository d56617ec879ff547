#include "camera/CalibrationNode.h"

#include <utility>

#include "api/Settings.h"
#include "api/assembly/StageFactories.h"
#include "sensors/OrientationProviders.h"
#include "sensors/SensorKinds.h"

namespace stelmar {
namespace {

// The frame width a per-width lens-position transform is given for.
constexpr float kReferenceWidth = 1920.0f;

// Returns whether the calibration's transform was taken.
bool calibrateLensPosition(LensPositionSensor& sensor, const Calibration& calibration) {
  if (calibration.hasLensPositionTimeOffset()) sensor.setTimeOffset(calibration.lensPositionTimeOffset());
  if (!calibration.hasLensPositionTransform()) return false;
  sensor.setLensPositionTransform(calibration.lensPositionTransform());
  return true;
}

}  // namespace

CalibrationNode::CalibrationNode(Settings* settings, Calibration* calibration)
    : settings_(settings), calibration_(calibration) {
  MotionSensorSettings& sensors = settings_->getMotionSensorSettings();
  if (sensors.getRotationProvider() != nullptr) calibrateSensor(sensors.getRotationProvider(), *calibration_);
  if (sensors.getLensPositionSensor() != nullptr) calibrateSensor(sensors.getLensPositionSensor(), *calibration_);
}

std::unique_ptr<CalibrationNode> CalibrationNode::create(Settings* settings) {
  if (settings == nullptr) return nullptr;
  if (DeviceCalibration* held = settings->getDeviceCalibration(); held != nullptr) {
    auto* calibration = dynamic_cast<Calibration*>(held);
    if (calibration == nullptr) return nullptr;
    return std::unique_ptr<CalibrationNode>(new CalibrationNode(settings, calibration));
  }
  const std::optional<std::string>& name = settings->getDeviceName();
  std::unique_ptr<Calibration> built = Calibration::fromDeviceName(name ? name->c_str() : nullptr);
  if (built == nullptr) return nullptr;
  Calibration* calibration = built.get();
  auto node = std::unique_ptr<CalibrationNode>(new CalibrationNode(settings, calibration));
  // Stored last, so that later readers find the calibration the sensors were given.
  settings->setDeviceCalibration(std::move(built));
  return node;
}

Frame CalibrationNode::apply(Frame frame) {
  Frame result = calibration_->applyToFrame(frame);
  MotionSensorSettings& sensors = settings_->getMotionSensorSettings();
  if (sensors.getLensPositionSensor() != nullptr) {
    calibrateLensPositionForFrame(sensors.getLensPositionSensor(), *calibration_, frame);
  }
  // The calibration may have changed its gyroscope offset for this frame's camera.
  if (sensors.getRotationProvider() != nullptr) calibrateSensor(sensors.getRotationProvider(), *calibration_);
  return result;
}

void CalibrationNode::calibrateSensor(MotionSensor* sensor, const Calibration& calibration) {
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
    lens->setLensPositionTransform(FloatTransform3D::createScaling(ratio, ratio, 1.0f) *
                                   calibration.lensPositionTransform());
  }
}

void registerCalibrationStage() {
  StageFactories::set(Stage::calibration, [](const StageRequest& request) -> std::unique_ptr<Node> {
    return CalibrationNode::create(request.settings);
  });
}

}  // namespace stelmar
