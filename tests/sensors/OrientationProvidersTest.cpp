/*
 * Checks how providers turn gyro samples or recorded orientations into the rotation between two
 * instants. The gyro tests load a buffered sensor, query a window and compare the angle about z
 * with rate times duration. The orientation test keeps one provider and changes the records behind
 * its sensor's callback between queries. A final test covers the factory that chooses a provider
 * from the kind of sensor it is given and takes that sensor over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Exception.h"
#include "sensors/BufferedSensors.h"
#include "sensors/CallbackSensors.h"
#include "sensors/OrientationProviders.h"

namespace stelmar {
namespace {

constexpr int64_t kMs = TimeUnits::kTicksPerMillisecond;
// Instants lie a million milliseconds after tick zero, so the negative offsets used below still
// give a valid unsigned tick count.
const uint64_t kBase = 1000000 * kMs;

// A negative offset wraps in the cast to unsigned and the addition wraps it back: at(-20) is 20 ms
// before kBase.
DateTime at(double ms) { return DateTime::fromTicks(kBase + static_cast<uint64_t>(std::llround(ms * kMs))); }

// The angle about z of a rotation that is (close to) about z.
float angleAboutZ(Quaternion q) { return 2.0f * std::atan2(q.z, q.w); }

// Loads the samples in one update, then moves the sensor into the provider, which owns it from
// there. Times are milliseconds after kBase and rates are radians per second.
std::unique_ptr<GyroOrientationProvider> gyroProvider(const std::vector<std::pair<double, FloatVector3D>>& samples,
                                                      double intervalMs = 5.0) {
  auto sensor = std::make_unique<BufferedGyroSensor>(TimeSpan::fromTicks(static_cast<int64_t>(intervalMs * kMs)));
  AngularVelocityMeasurements set;
  for (const auto& [ms, v] : samples) set.add(AngularVelocityMeasurement::create(v, at(ms)));
  sensor->update(set);
  return std::make_unique<GyroOrientationProvider>(std::move(sensor));
}

// Quaternion components here are near 1 or near 0.003: a few float ulps of 1 suffice.
constexpr float kTolerance = 2e-6f;

// Two samples 10 ms apart meet at 5 ms, so the window from 2 to 8 takes 3 ms from each. At 1 rad/s
// that is 0.006 rad, and the quaternion holds half the angle, hence 0.003. A gap or an overlap at
// the boundary would change the sum.
TEST(OrientationProviders, TwoSamplesSplitTheWindowAtTheirMidpoint) {
  const auto provider = gyroProvider({{0.0, {0, 0, 1}}, {10.0, {0, 0, 1}}});
  const Quaternion q = provider->getRelativeOrientation(at(2.0), at(8.0));
  EXPECT_NEAR(q.w, std::cos(0.003f), kTolerance);
  EXPECT_NEAR(q.x, 0.0f, kTolerance);
  EXPECT_NEAR(q.y, 0.0f, kTolerance);
  EXPECT_NEAR(q.z, std::sin(0.003f), kTolerance);
}

TEST(OrientationProviders, ConstantRateGivesTheSameAngleWhateverThePhase) {
  const float omega = 0.8f;
  for (double phase : {0.0, 1.3, 2.5, 4.9}) {
    std::vector<std::pair<double, FloatVector3D>> samples;
    // The grid starts at least 15 ms before zero and runs on well past 73 ms, so the window is
    // covered on both sides whatever the phase.
    for (double t = phase - 20.0; t < 120.0; t += 5.0) samples.push_back({t, {0, 0, omega}});
    const auto provider = gyroProvider(samples);
    const Quaternion q = provider->getRelativeOrientation(at(10.0), at(73.0));
    // Float accumulation over ~13 products; 1e-5 rad of 0.05 rad is ample.
    EXPECT_NEAR(angleAboutZ(q), omega * 0.063f, 1e-5f) << phase;
    EXPECT_NEAR(q.x, 0.0f, kTolerance);
  }
}

TEST(OrientationProviders, SingleSampleReversedWindowAndEmptyWindow) {
  const auto one = gyroProvider({{5.0, {0, 0, 2.0f}}}, 20.0);
  // One sample has to account for the whole window: 2 rad/s over 10 ms is 0.02 rad.
  EXPECT_NEAR(angleAboutZ(one->getRelativeOrientation(at(0.0), at(10.0))), 0.02f, 1e-6f);
  const Quaternion forward = one->getRelativeOrientation(at(1.0), at(9.0));
  // Swapped ends must give the inverse rotation. 2 rad/s over 8 ms is 0.016 rad forward and -0.016
  // back, so the product is the identity.
  const Quaternion backward = one->getRelativeOrientation(at(9.0), at(1.0));
  const Quaternion product = forward * backward;
  EXPECT_NEAR(product.w, 1.0f, kTolerance);
  EXPECT_NEAR(product.z, 0.0f, kTolerance);
  EXPECT_NEAR(angleAboutZ(backward), -0.016f, 1e-6f);

  const auto none = gyroProvider({});
  EXPECT_TRUE(Quaternion::equals(none->getRelativeOrientation(at(0.0), at(10.0)), Quaternion::identity()));
}

TEST(OrientationProviders, AbsurdSamplingIntervalsStayDefined) {
  // Intervals of 0 and below are refused when a sensor is made.
  for (int64_t interval : {INT64_MAX, int64_t{1}}) {
    // The buffer stays empty, so what is exercised is the arithmetic on the interval itself:
    // INT64_MAX overflows as soon as something is added to it, and one tick splits the window into
    // a huge number of steps.
    GyroOrientationProvider provider(std::make_unique<BufferedGyroSensor>(TimeSpan::fromTicks(interval)));
    const Quaternion q = provider.getRelativeOrientation(at(0.0), at(10.0));
    EXPECT_TRUE(Quaternion::isNumber(q)) << interval;
    EXPECT_EQ(provider.getRelativeOrientations(at(0.0), at(0.0), at(10.0), 3).size(), 3u);
  }
}

TEST(OrientationProviders, BiasIsRemovedBeforeIntegrating) {
  auto provider = gyroProvider({{0.0, {0, 0, 1.5f}}, {5.0, {0, 0, 1.5f}}, {10.0, {0, 0, 1.5f}}});
  // Set after the samples were stored, so the correction has to happen when they are read. 1.5 -
  // 0.5 leaves 1 rad/s, which gives 0.01 rad over 10 ms instead of 0.015.
  provider->sensor().setBias({0, 0, 0.5f});
  EXPECT_NEAR(angleAboutZ(provider->getRelativeOrientation(at(0.0), at(10.0))), 0.01f, 1e-6f);
}

TEST(OrientationProviders, EvenlySpacedInstantsFromAReference) {
  const auto provider = gyroProvider({{0.0, {0, 0, 1}}, {5.0, {0, 0, 1}}, {10.0, {0, 0, 1}}, {15.0, {0, 0, 1}},
                                      {20.0, {0, 0, 1}}});
  // Five instants from 0 to 20 ms, both ends included, are 5 ms apart, so entry i is turned by
  // 0.005 * i from the reference at 0.
  const std::vector<Quaternion> qs = provider->getRelativeOrientations(at(0.0), at(0.0), at(20.0), 5);
  ASSERT_EQ(qs.size(), 5u);
  for (size_t i = 0; i < qs.size(); ++i) {
    EXPECT_NEAR(angleAboutZ(qs[i]), 0.005f * static_cast<float>(i), 1e-6f) << i;
  }
  // A single instant leaves no spacing to compute between first and last, so a count of 1 is
  // refused.
  EXPECT_THROW(provider->getRelativeOrientations(at(0.0), at(0.0), at(20.0), 1), Exception);
}

TEST(OrientationProviders, OrientationSensorInterpolatesAndExtrapolates) {
  // Captured by reference in the callback: assigning a new list changes what the next query sees.
  std::vector<OrientationMeasurement> records;
  CallbackOrientationSensor* raw = nullptr;
  auto sensor = std::make_unique<CallbackOrientationSensor>(
      [&records](DateTime, TimeSpan) {
        auto* set = new OrientationMeasurements();
        for (const auto& r : records) set->add(r);
        return set;
      },
      TimeSpan::fromTicks(10 * kMs));
  // Taken before the move. The provider keeps the sensor alive, so the pointer stays usable for
  // the static queries below.
  raw = sensor.get();
  SensorOrientationProvider provider(std::move(sensor));
  EXPECT_EQ(&provider.sensor(), raw);

  const Quaternion fixed = Quaternion::createRotationX(0.3f);
  records = {OrientationMeasurement::create(fixed, at(4.0))};
  // A lone record answers for instants before, at and after its own time.
  for (double t : {0.0, 4.0, 50.0}) {
    EXPECT_TRUE(Quaternion::equals(SensorOrientationProvider::orientationAt(*raw, at(t)), fixed));
  }
  EXPECT_NEAR(provider.getRelativeOrientation(at(0.0), at(9.0)).w, 1.0f, kTolerance);

  records = {OrientationMeasurement::create(Quaternion::identity(), at(0.0)),
             OrientationMeasurement::create(Quaternion::createRotationZ(0.1f), at(10.0)),
             OrientationMeasurement::create(Quaternion::createRotationZ(0.2f), at(20.0))};
  EXPECT_NEAR(angleAboutZ(SensorOrientationProvider::orientationAt(*raw, at(15.0))), 0.15f, 1e-5f);
  EXPECT_NEAR(angleAboutZ(SensorOrientationProvider::orientationAt(*raw, at(10.0))), 0.1f, 1e-5f);
  // Interpolation gives 0.05 rad at 5 ms and 0.15 at 15 ms, so the relative rotation is 0.1.
  EXPECT_NEAR(angleAboutZ(provider.getRelativeOrientation(at(5.0), at(15.0))), 0.1f, 1e-5f);
  const std::vector<Quaternion> qs = provider.getRelativeOrientations(at(0.0), at(0.0), at(20.0), 3);
  ASSERT_EQ(qs.size(), 3u);
  EXPECT_NEAR(angleAboutZ(qs[2]), 0.2f, 1e-5f);
}

TEST(OrientationProviders, ForSensorWrapsRotationKindsAndForwardsTheLog) {
  // The provider takes this sensor over, so the test doesn't delete it; the raw pointer is good
  // while the provider lives.
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(40));
  gyro->setTimeOffset(TimeSpan::fromTicks(3));
  std::unique_ptr<RelativeOrientationProvider> provider = RelativeOrientationProvider::forSensor(gyro);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->typeName(), "GyroOrientationProvider");
  EXPECT_EQ(provider->kind(), MotionSensorKind::relativeOrientationProvider);
  EXPECT_EQ(provider->samplingInterval().ticks(), 40);
  EXPECT_EQ(provider->timeOffset().ticks(), 3);
  provider->setLogging(true);
  EXPECT_TRUE(gyro->isLogging());
  EXPECT_TRUE(provider->isLogging());

  auto orientation = std::make_unique<CallbackOrientationSensor>(
      [](DateTime, TimeSpan) { return new OrientationMeasurements(); }, TimeSpan::fromTicks(1));
  std::unique_ptr<RelativeOrientationProvider> sensorProvider =
      RelativeOrientationProvider::forSensor(orientation.release());
  EXPECT_EQ(sensorProvider->typeName(), "SensorOrientationProvider");

  // Acceleration says nothing of rotation, so no provider is made and the sensor is not taken
  // over. It lives on the stack, where a delete would be undefined.
  BufferedAccelerationSensor acc(TimeSpan::fromTicks(1));
  EXPECT_EQ(RelativeOrientationProvider::forSensor(&acc), nullptr);
  EXPECT_EQ(RelativeOrientationProvider::forSensor(nullptr), nullptr);
}

}  // namespace
}  // namespace stelmar
