#include "stabilizer/GyroOrientationNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "NodeFrames.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "sensors/CallbackSensors.h"
#include "sensors/OrientationProviders.h"
#include "settings/MotionSensorSettings.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/MotionClassScores.h"

namespace stelmar {
namespace {

constexpr uint64_t kStart = 1000 * TimeUnits::kTicksPerSecond;
constexpr uint64_t kFrame = 333333;
constexpr float kRate = 0.5f;  // rad/s about z

class GyroOrientationNodeTest : public ::testing::Test {
 protected:
  GyroOrientationNodeTest() : gyro_(new BufferedGyroSensor(TimeSpan::fromTicks(50000))),
                              provider_(std::unique_ptr<AngularVelocitySensor>(gyro_)), node_(provider_) {
    pushGyro(*gyro_, kStart - 100 * kMs, kStart + 2000 * kMs, 50000, [](double) { return FloatVector3D{0, 0, kRate}; });
  }
  Frame run(NodeFrame& f) { return node_.apply(f.frame()); }
  float rotationOf(const Frame& out, const NodeFrame& f) const { return angleBetween(f.warp(out).getRotation(), Quaternion::identity()); }

  BufferedGyroSensor* gyro_;
  GyroOrientationProvider provider_;
  GyroOrientationNode node_;
};

TEST_F(GyroOrientationNodeTest, MeasuresEachFrameFromThePreviousCentreAndSkipsTripodFrames) {
  NodeFrame first(0, kStart, 100000, 200000);
  const Frame out1 = run(first);
  EXPECT_EQ(rotationOf(out1, first), 0.0f);
  EXPECT_EQ(out1.readMetaEntry<int32_t>(MetaSlots::frameFlags, 0), 1);
  EXPECT_EQ(angleBetween(out1.readMetaEntry(MetaSlots::orientation, FloatSimilarityTransform3D{}).rotation,
                         Quaternion::identity()),
            0.0f);

  // One frame interval at 0.5 rad/s is 0.1667 rad; the warp holds its inverse.
  NodeFrame second(1, kStart + kFrame, 100000, 200000);
  const Frame out2 = run(second);
  EXPECT_NEAR(rotationOf(out2, second), kRate * 0.0333333f, 1e-4f);
  EXPECT_LT(second.warp(out2).getRotation().z, 0.0f) << "the inverse of a positive turn about z";

  NodeFrame tripod(2, kStart + 2 * kFrame, 100000, 200000);
  auto* still = new MotionClassScores();
  still->set(MotionClass::tripod, 1.0f);
  tripod.set(MetaSlots::motionClassScores, still);
  tripod.set<int32_t>(MetaSlots::frameFlags, 4);
  const Frame out3 = run(tripod);
  EXPECT_EQ(rotationOf(out3, tripod), 0.0f);
  EXPECT_EQ(out3.readMetaEntry<int32_t>(MetaSlots::frameFlags, 0), 5);

  // The next moving frame measures only its own interval, not the tripod frame's too.
  NodeFrame fourth(3, kStart + 3 * kFrame, 100000, 200000);
  const Frame out4 = run(fourth);
  EXPECT_NEAR(rotationOf(out4, fourth), kRate * 0.0333333f, 1e-4f);
  // The orientation accumulates the moving frames only.
  const Quaternion total = out4.readMetaEntry(MetaSlots::orientation, FloatSimilarityTransform3D{}).rotation;
  EXPECT_NEAR(angleBetween(total, Quaternion::identity()), 2 * kRate * 0.0333333f, 2e-4f);
  EXPECT_NEAR(angleBetween(total, node_.orientation()), 0.0f, 1e-6f);

  // A reset restarts the orientation but still measures from the last frame.
  node_.reset();
  NodeFrame fifth(4, kStart + 4 * kFrame, 100000, 200000);
  const Frame out5 = run(fifth);
  EXPECT_NEAR(rotationOf(out5, fifth), kRate * 0.0333333f, 1e-4f);
  EXPECT_NEAR(angleBetween(node_.orientation(), fifth.warp(out5).getRotation()), 0.0f, 1e-6f);
}

TEST_F(GyroOrientationNodeTest, TheFirstFrameSeenIsMeasuredOverAnEmptyInterval) {
  // A context whose first frame the node sees is not serial 0 (a proxy or a restart)
  // must not integrate from tick 0.
  NodeFrame late(7, kStart + kFrame);
  const Frame out = run(late);
  EXPECT_EQ(rotationOf(out, late), 0.0f);
}

TEST(GyroOrientationNode, AskTheHostForTheWindowBetweenFrameCentres) {
  std::vector<std::pair<uint64_t, int64_t>> windows;
  auto* gyro = new GyroSensor(
      [&windows](DateTime start, TimeSpan length) {
        windows.emplace_back(start.ticks(), length.ticks());
        return new AngularVelocityMeasurements();
      },
      TimeSpan::fromTicks(50000));
  GyroOrientationProvider provider{std::unique_ptr<AngularVelocitySensor>(gyro)};
  GyroOrientationNode node(provider);
  // Centres half an exposure and half a readout after the timestamps: 10.5 M and 11.5 M.
  NodeFrame first(0, 10000000, 500000, 500000), second(1, 11000000, 500000, 500000);
  node.apply(first.frame());
  node.apply(second.frame());
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1], std::make_pair(uint64_t{10475000}, int64_t{1050000}));

  // A frame at tick 16: the window starts at tick 0 instead of wrapping around.
  windows.clear();
  GyroOrientationNode early(provider);
  NodeFrame atStart(0, 16);
  early.apply(atStart.frame());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], std::make_pair(uint64_t{0}, int64_t{16 + 25000}));
}

TEST(GyroOrientationNode, IsMadeOnlyInGyroModesWithARotationProvider) {
  MotionSensorSettings none;
  MotionSensorSettings withGyro;
  withGyro.add(RelativeOrientationProvider::forSensor(new BufferedGyroSensor(TimeSpan::fromTicks(50000))).release());
  StabilizerSettings stabilizer;
  for (int32_t mode = 0; mode < StabilizeMode::count; ++mode) {
    stabilizer.setMode(mode);
    EXPECT_EQ(GyroOrientationNode::create(stabilizer, withGyro) != nullptr, stabilizeModeRequiresGyro(mode)) << mode;
    EXPECT_EQ(GyroOrientationNode::create(stabilizer, none), nullptr) << mode;
  }
}

}  // namespace
}  // namespace stelmar
