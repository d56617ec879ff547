/*
 * Registers sensors through the C export and checks the outcome on the C++ registry behind the
 * same settings handle. Sensors go in as opaque handles; roles, list entries and logging state are
 * read back directly. A registered sensor belongs to the settings, so these reads come before the
 * handle is freed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "settings/Settings.h"
#include "sensors/BufferedSensors.h"
#include "sensors/OrientationProviders.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// Takes the base pointer so that a derived sensor is converted to MotionSensor first;
// reinterpret_cast adjusts nothing, and casting from the derived type could pass another address.
stelmar_motion_sensor* handleOf(MotionSensor* sensor) { return reinterpret_cast<stelmar_motion_sensor*>(sensor); }

TEST(SensorRegistration, SensorsTakeTheirRoles) {
  stelmar_settings* handle = stelmar_settings_new();
  MotionSensorSettings& registry = reinterpret_cast<Settings*>(handle)->getMotionSensorSettings();
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(50000));
  auto* acc = new BufferedAccelerationSensor(TimeSpan::fromTicks(50000));
  auto* lens = new BufferedLensPositionSensor(TimeSpan::fromTicks(50000));
  stelmar_settings_register_motion_sensor(handle, handleOf(gyro));
  stelmar_settings_register_motion_sensor(handle, handleOf(acc));
  stelmar_settings_register_motion_sensor(handle, handleOf(lens));

  auto* provider = dynamic_cast<GyroOrientationProvider*>(registry.getRotationProvider());
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(&provider->sensor(), gyro);
  EXPECT_EQ(registry.getAccelerationSensor(), acc);
  EXPECT_EQ(registry.getLensPositionSensor(), lens);
  // Three registrations give three entries: the provider stands in the gyroscope's place rather
  // than beside it, which would make four.
  ASSERT_EQ(registry.getSensors().size(), 3u);
  EXPECT_EQ(registry.getSensors()[0], provider);

  // Logging switched on through the settings reaches the wrapped gyroscope.
  registry.enableLogging();
  EXPECT_TRUE(gyro->isLogging());
  EXPECT_TRUE(acc->isLogging());
  stelmar_settings_free(handle);
}

TEST(SensorRegistration, RegisteringAGyroscopeTwiceWrapsItOnce) {
  stelmar_settings* handle = stelmar_settings_new();
  MotionSensorSettings& registry = reinterpret_cast<Settings*>(handle)->getMotionSensorSettings();
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(50000));
  stelmar_settings_register_motion_sensor(handle, handleOf(gyro));
  stelmar_settings_register_motion_sensor(handle, handleOf(gyro));
  // The list keeps one entry per registration, so the same provider appears twice and freeing the
  // settings must cope with the duplicate.
  ASSERT_EQ(registry.getSensors().size(), 2u);
  EXPECT_EQ(registry.getSensors()[0], registry.getSensors()[1]);
  // An explicitly registered provider is taken as it is.
  std::unique_ptr<RelativeOrientationProvider> provider =
      RelativeOrientationProvider::forSensor(new BufferedGyroSensor(TimeSpan::fromTicks(1)));
  // Kept for the comparison below, because release() empties the unique_ptr.
  RelativeOrientationProvider* raw = provider.get();
  stelmar_settings_register_motion_sensor(handle, handleOf(provider.release()));
  EXPECT_EQ(registry.getRotationProvider(), raw);
  stelmar_settings_free(handle);  // each sensor freed once: the leak and double-free checks tell
}

TEST(SensorRegistration, OtherKindsAreRefusedAndNullIsIgnored) {
  class Odd final : public MotionSensorBase {
   public:
    Odd() : MotionSensorBase(TimeSpan::fromTicks(1), TimeSpan::zero()) {}
    MotionSensorKind kind() const override { return MotionSensorKind::other; }
  };
  LogCapture log;
  stelmar_settings* handle = stelmar_settings_new();
  Odd odd;
  // The export is noexcept: the refusal ends the process with its message.
  EXPECT_DEATH((printToStderr(), stelmar_settings_register_motion_sensor(handle, handleOf(&odd))),
               "Invalid sensor type input to stelmar_settings_register_motion_sensor");
  // EXPECT_DEATH runs its statement in a child process, so the refused sensor and the switched
  // printer leave this process's registry and log capture untouched.
  stelmar_settings_register_motion_sensor(handle, nullptr);
  EXPECT_TRUE(reinterpret_cast<Settings*>(handle)->getMotionSensorSettings().getSensors().empty());
  EXPECT_TRUE(log.contains("stelmar_settings_register_motion_sensor: sensor is NULL, nothing registered"));
  stelmar_settings_free(handle);
  // Both arguments are null and the message names the settings: that check is fatal, while a null
  // sensor with valid settings is only logged.
  EXPECT_DEATH((printToStderr(), stelmar_settings_register_motion_sensor(nullptr, nullptr)),
               "stelmar_settings_register_motion_sensor: settings is NULL");
}

}  // namespace
}  // namespace stelmar
