/*
 * Tests the stage that finds a device calibration and passes its values to sensors and frames.
 * Creation takes the calibration held by the settings, or builds one from the device name and
 * stores it there, and sets up the motion sensors already added. Applying a frame then updates the
 * frame header and the sensors with values that can depend on the camera, sensor mode and frame
 * width. Tests therefore add sensors and choose the device first, create the stage next and apply
 * frames last.
 */
#include "pipeline/CalibrationStage.h"

#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "settings/Settings.h"
#include "base/RefCounted.h"
#include "camera/DeviceCalibrations.h"
#include "graph/FrameHeader.h"
#include "sensors/BufferedSensors.h"
#include "sensors/OrientationProviders.h"

namespace stelmar {
namespace {

constexpr uint64_t kStart = 1000000000;

class CalibrationNodeTest : public ::testing::Test {
 protected:
  CalibrationNodeTest()
      : header_(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(kStart), TimeSpan::zero(), 1234.0f,
                                                         TimeSpan::zero(), 1.0f, 1.0f, 1.0f))) {
    // The registry has to be filled before a stage is created, or device names would not be found.
    registerDeviceCalibrations();
  }
  // Frames made here share one header, so a later call also changes the camera and mode seen
  // through earlier frames. Other header values, such as a focal length set by a test, carry over.
  Frame frame(int32_t cameraId, int32_t sensorModeIndex, float width = 1000.0f) {
    header_->setCameraId(cameraId);
    header_->setSensorModeIndex(sensorModeIndex);
    return Frame::create(header_.get(), nullptr, width, 750.0f, FrameTransform::identity(), nullptr);
  }
  // The provider and the lens sensor belong to the settings once added.
  AngularVelocitySensor& addGyro() {
    auto gyro = std::make_unique<BufferedGyroSensor>(TimeSpan::fromMilliseconds(5.0));
    // The reference is taken before gyro is moved into the provider, which then owns the sensor.
    // It stays valid as long as settings_ keeps the provider.
    AngularVelocitySensor& sensor = *gyro;
    settings_.getMotionSensorSettings().add(new GyroOrientationProvider(std::move(gyro)));
    return sensor;
  }
  LensPositionSensor& addLens() {
    auto* lens = new BufferedLensPositionSensor(TimeSpan::fromMilliseconds(5.0));
    settings_.getMotionSensorSettings().add(lens);
    return *lens;
  }

  Settings settings_;
  Ref<FrameHeader> header_;
};

TEST_F(CalibrationNodeTest, UnknownOrMissingDeviceNamesMakeNoNode) {
  EXPECT_EQ(createCalibrationStage(nullptr), nullptr);
  EXPECT_EQ(createCalibrationStage(&settings_), nullptr);
  settings_.setDeviceName("wendle_7");
  LogCapture log;
  EXPECT_EQ(createCalibrationStage(&settings_), nullptr);
  EXPECT_TRUE(log.contains("Device name wendle_7 not recognized"));
  // A failed lookup leaves the settings without a calibration.
  EXPECT_EQ(settings_.getDeviceCalibration(), nullptr);
}

TEST_F(CalibrationNodeTest, BuiltCalibrationGoesToTheSensorsAndTheSettings) {
  AngularVelocitySensor& gyro = addGyro();
  LensPositionSensor& lens = addLens();
  settings_.setDeviceName("Test");
  const auto node = createCalibrationStage(&settings_);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(settings_.getDeviceCalibration(), node->calibration());
  EXPECT_NE(dynamic_cast<TestCalibration*>(node->calibration()), nullptr);
  EXPECT_EQ(gyro.getBias().x, 10.0f);
  EXPECT_EQ(gyro.getBias().z, 2.0f);
  EXPECT_EQ(gyro.timeOffset(), TimeSpan::fromMilliseconds(10.0));
  // The test kind has no lens-position values: the sensor keeps its own.
  EXPECT_EQ(lens.timeOffset(), TimeSpan::zero());

  header_->setFocalLength(781.25f);
  const Frame result = node->apply(frame(0, 0));
  // The returned frame carries the same header object, so the results of apply can be read from
  // header_.
  EXPECT_EQ(result.getHeader(), header_.get());
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(28.0));
}

TEST_F(CalibrationNodeTest, HeldCalibrationIsUsedWithoutAskingTheRegistry) {
  settings_.setDeviceName("Tarvik2Q");
  settings_.setDeviceCalibration(std::make_unique<LoxleyCalibration>());
  Calibration* held = static_cast<Calibration*>(settings_.getDeviceCalibration());
  LogCapture log;
  const auto node = createCalibrationStage(&settings_);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->calibration(), held);
  EXPECT_EQ(settings_.getDeviceCalibration(), held);
  EXPECT_FALSE(log.contains("Using calibration"));
  node->apply(frame(0, 0));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 750.0f);

  // A calibration of no known kind gives no node rather than a wrong one.
  settings_.setDeviceCalibration(std::make_unique<DeviceCalibration>());
  EXPECT_EQ(createCalibrationStage(&settings_), nullptr);
}

TEST_F(CalibrationNodeTest, PerFrameGyroOffsetReachesTheProviderInTheSameFrame) {
  AngularVelocitySensor& gyro = addGyro();
  settings_.setDeviceName("wendle_21");
  const auto node = createCalibrationStage(&settings_);
  ASSERT_NE(node, nullptr);
  // No offset before the first frame names its camera.
  EXPECT_EQ(gyro.timeOffset(), TimeSpan::zero());
  node->apply(frame(21, 0));
  EXPECT_EQ(gyro.timeOffset(), TimeSpan::fromMilliseconds(0.6460333));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 491.242f);
  // The offset follows the camera and sensor mode, and the new one replaces the old: adding
  // -5.2227333 to 0.6460333 would give -4.5767 instead.
  node->apply(frame(0, 2));
  EXPECT_EQ(gyro.timeOffset(), TimeSpan::fromMilliseconds(-5.2227333));
}

// A calibration with lens-position values given per 1920 px of width.
class LensPositionCalibration : public Calibration {
 public:
  LensPositionCalibration() {
    setLensPositionTimeOffset(TimeSpan::fromMilliseconds(2.0));
    setLensPositionTransform(FloatTransform3D::createScaling(2.0f, 3.0f, 4.0f));
    setLensPositionTransformPerWidth(true);
  }
};

TEST_F(CalibrationNodeTest, LensPositionTransformIsScaledToTheFrameWidth) {
  LensPositionSensor& lens = addLens();
  settings_.setDeviceCalibration(std::make_unique<LensPositionCalibration>());
  const auto node = createCalibrationStage(&settings_);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(lens.timeOffset(), TimeSpan::fromMilliseconds(2.0));
  // Until a frame arrives there is no width to scale by, so the sensor holds the transform as
  // given.
  EXPECT_FLOAT_EQ(lens.getLensPositionTransform().a, 2.0f);

  node->apply(frame(0, 0, 960.0f));
  const FloatTransform3D scaled = lens.getLensPositionTransform();
  // The factor 960 / 1920 = 0.5 applies to the x and y scales only: 2 becomes 1 and 3 becomes 1.5,
  // while the z scale stays 4.
  EXPECT_FLOAT_EQ(scaled.a, 1.0f);
  EXPECT_FLOAT_EQ(scaled.f, 1.5f);
  EXPECT_FLOAT_EQ(scaled.k, 4.0f);
  // Each frame starts again from the calibration's transform, so the scale never piles up.
  node->apply(frame(0, 0, 960.0f));
  // Scaling the sensor's current transform again would give 0.5 here.
  EXPECT_FLOAT_EQ(lens.getLensPositionTransform().a, 1.0f);
}

}  // namespace
}  // namespace stelmar
