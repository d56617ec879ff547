/*
 * Checks how motion sensors are registered: a sensor takes the role of its kind, is listed in the
 * order of adding and is freed together with the settings. The fake sensor counts its destructor
 * calls, so a test can read the count once the settings have gone out of scope.
 */
#include "settings/MotionSensorSettings.h"

#include <gtest/gtest.h>

#include "Raises.h"

namespace stelmar {
namespace {

// Counts releases so the tests see who frees a registered sensor.
class FakeSensor : public MotionSensor {
 public:
  // The counter must outlive the sensor, whose destructor writes through this pointer.
  FakeSensor(MotionSensorKind kind, int* released) : kind_(kind), released_(released) {}
  ~FakeSensor() override { ++*released_; }

  MotionSensorKind kind() const override { return kind_; }
  bool isLogging() const override { return logging_; }
  void setLogging(bool on) override { logging_ = on; }
  void save(const std::string&) override {}

 private:
  MotionSensorKind kind_;
  int* released_;
  bool logging_ = false;
};

TEST(MotionSensorSettingsTest, SensorsTakeTheirRolesAndAreListedInOrder) {
  int released = 0;
  auto* provider = new FakeSensor(MotionSensorKind::relativeOrientationProvider, &released);
  auto* lens = new FakeSensor(MotionSensorKind::lensPosition, &released);
  auto* accel = new FakeSensor(MotionSensorKind::acceleration, &released);
  auto* second = new FakeSensor(MotionSensorKind::relativeOrientationProvider, &released);
  {
    MotionSensorSettings settings;
    EXPECT_EQ(settings.getRotationProvider(), nullptr);
    // Null is ignored: five calls to add leave four entries.
    settings.add(nullptr);
    settings.add(provider);
    settings.add(lens);
    settings.add(accel);
    // A later sensor of the same kind takes over the role, but the earlier one stays listed and
    // owned.
    settings.add(second);
    EXPECT_EQ(settings.getRotationProvider(), second);
    EXPECT_EQ(settings.getLensPositionSensor(), lens);
    EXPECT_EQ(settings.getAccelerationSensor(), accel);
    ASSERT_EQ(settings.getSensors().size(), 4u);
    EXPECT_EQ(settings.getSensors()[0], provider);
    EXPECT_EQ(settings.getSensors()[3], second);

    settings.enableLogging();
    // The replaced provider is switched on too, so logging follows the list and not the roles.
    EXPECT_TRUE(provider->isLogging());
    EXPECT_TRUE(accel->isLogging());
  }
  // The settings own what was registered, the replaced provider included.
  EXPECT_EQ(released, 4);
}

TEST(MotionSensorSettingsTest, SensorAddedTwiceIsListedTwiceAndReleasedOnce) {
  int released = 0;
  auto* lens = new FakeSensor(MotionSensorKind::lensPosition, &released);
  {
    MotionSensorSettings settings;
    settings.add(lens);
    settings.add(lens);
    EXPECT_EQ(settings.getSensors().size(), 2u);
  }
  // Ownership goes by object and not by list entry; deleting once per entry would free the sensor
  // twice.
  EXPECT_EQ(released, 1);
}

TEST(MotionSensorSettingsTest, UnwrappedRotationSensorIsRefused) {
  int released = 0;
  // On the stack, because a refused sensor stays with its caller. The refusal also has to come
  // before the list is changed.
  FakeSensor gyro(MotionSensorKind::angularVelocity, &released);
  MotionSensorSettings settings;
  EXPECT_RAISES(settings.add(&gyro), "Invalid sensor type input to MotionSensorSettings add: FakeSensor");
  EXPECT_TRUE(settings.getSensors().empty());
}

}  // namespace
}  // namespace stelmar
