#include <gtest/gtest.h>

#include <memory>

#include "Raises.h"
#include "sensors/BufferedSensors.h"
#include "sensors/CallbackSensors.h"

namespace stelmar {
namespace {

// Window sizes, resampling and sample spacing all divide by a sensor's interval, so a
// host's interval of 0 or below is refused where the sensor is made.
TEST(SamplingInterval, SensorsRefuseAnIntervalThatIsNotPositive) {
  for (int64_t ticks : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    const TimeSpan interval = TimeSpan::fromTicks(ticks);
    const std::string got = " sampling interval must be positive, got " + std::to_string(ticks) + " ticks";
    EXPECT_RAISES(BufferedGyroSensor{interval}, "BufferedGyroSensor:" + got);
    EXPECT_RAISES(BufferedAccelerationSensor{interval}, "BufferedAccelerationSensor:" + got);
    EXPECT_RAISES(BufferedLensPositionSensor{interval}, "BufferedLensPositionSensor:" + got);
    EXPECT_RAISES(GyroSensor([](DateTime, TimeSpan) { return new AngularVelocityMeasurements(); }, interval),
                  "GyroSensor:" + got);
    EXPECT_RAISES(Accelerometer([](DateTime, TimeSpan) { return new AccelerationMeasurements(); }, interval),
                  "Accelerometer:" + got);
    EXPECT_RAISES(
        CallbackOrientationSensor([](DateTime, TimeSpan) { return new OrientationMeasurements(); }, interval),
        "CallbackOrientationSensor:" + got);
  }
  EXPECT_EQ(BufferedGyroSensor(TimeSpan::fromTicks(1)).samplingInterval().ticks(), 1);
}

}  // namespace
}  // namespace stelmar
