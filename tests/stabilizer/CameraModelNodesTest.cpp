// The nodes that complete each frame's camera model: lens correction, the rolling-shutter
// rows of the gyroscope and of the lens position, and the translation regulator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LogCapture.h"
#include "NodeFrames.h"
#include "camera/Calibration.h"
#include "camera/LensDistortion.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "sensors/OrientationProviders.h"
#include "settings/GeneralSettings.h"
#include "settings/MotionSensorSettings.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/LensCorrectionNode.h"
#include "stabilizer/RollingShutterRowNodes.h"
#include "stabilizer/TranslationRegulator.h"

namespace stelmar {
namespace {

// Far enough from zero that unsigned subtractions such as kStart - 100 * kMs cannot wrap.
constexpr uint64_t kStart = 1000 * TimeUnits::kTicksPerSecond;

TEST(GyroRowsNode, OneRotationPerMeshRowAcrossTheReadout) {
  MotionSensorSettings sensors;
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(50000));
  sensors.add(RelativeOrientationProvider::forSensor(gyro).release());
  // The samples reach from 100 ms before the frame to 200 ms after it, so they cover its 10 ms
  // exposure and 32 ms readout with room to spare.
  pushGyro(*gyro, kStart - 100 * kMs, kStart + 200 * kMs, 50000, [](double) { return FloatVector3D{0, 0.5f, 0}; });
  StabilizerSettings stabilizer;
  GeneralSettings general;
  general.setGyroRowsEnabled(1);
  // The node needs both a mode that uses the gyroscope and the general switch; each is turned off
  // alone to show that it suffices to prevent creation.
  stabilizer.setMode(StabilizeMode::off);
  EXPECT_EQ(GyroRowsNode::create(stabilizer, general, sensors, 33), nullptr);
  stabilizer.setMode(StabilizeMode::gyro);
  general.setGyroRowsEnabled(0);
  EXPECT_EQ(GyroRowsNode::create(stabilizer, general, sensors, 33), nullptr);
  general.setGyroRowsEnabled(1);
  const auto node = GyroRowsNode::create(stabilizer, general, sensors, 33);
  ASSERT_NE(node, nullptr);
  // 33 mesh points down the image enclose 32 rows, which is why the sequence below has 33 samples,
  // one per point.
  EXPECT_EQ(node->rows(), 32);

  // A 32 ms readout: rows 0 and 32 lie 16 ms before and after the centre, 8 mrad at
  // 0.5 rad/s; row 16 is the centre itself.
  NodeFrame f(0, kStart, 100000, 320000);
  const Frame out = node->apply(f.frame());
  const TransformSequence& rows = f.warp(out).getRotationRows();
  ASSERT_EQ(rows.count(), 33u);
  // The angle carries no sign, so both ends read 0.008; the y components below tell the two
  // directions apart.
  EXPECT_NEAR(angleBetween(rows.sample(0).rotation, Quaternion::identity()), 0.008f, 1e-4f);
  EXPECT_NEAR(angleBetween(rows.sample(16).rotation, Quaternion::identity()), 0.0f, 1e-5f);
  EXPECT_NEAR(angleBetween(rows.sample(32).rotation, Quaternion::identity()), 0.008f, 1e-4f);
  // Inverted: the first row's rotation undoes the turn from it to the centre.
  EXPECT_GT(rows.sample(0).rotation.y, 0.0f);
  EXPECT_LT(rows.sample(32).rotation.y, 0.0f);
  EXPECT_EQ(rows.size().x, 1920.0f);
}

// A lens that stays where a test puts it, with its own timeline of positions.
class RampLens final : public LensPositionSensor {
 public:
  RampLens() : LensPositionSensor(TimeSpan::fromTicks(10000), TimeSpan()) {}
  std::unique_ptr<LensPositionMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override {
    auto set = std::make_unique<LensPositionMeasurements>();
    // Starts at the whole millisecond at or before the request and runs one step past its end, so
    // that requested times have a neighbour on both sides. From 3.4 ms after kStart for 2 ms, it
    // yields 3, 4, 5 and 6 ms.
    for (uint64_t t = from.ticks() - from.ticks() % 10000; t <= from.ticks() + length.ticks() + 10000; t += 10000) {
      // The x position equals the milliseconds since kStart, so a test can read the sampling time
      // off the translation. The subtraction is unsigned, so this holds from kStart on.
      set->add(LensPositionMeasurement::create({static_cast<float>(t - kStart) / 1e4f, 2.0f, 0.0f},
                                               DateTime::fromTicks(t)));
    }
    return set;
  }
};

TEST(LensShiftRowsNode, ZoomThatIsNotAPositiveNumberCountsAsOne) {
  MotionSensorSettings sensors;
  sensors.add(new RampLens());
  GeneralSettings general;
  general.setLensShiftRowsEnabled(1);
  const auto node = LensShiftRowsNode::create(general, sensors, 33);
  ASSERT_NE(node, nullptr);
  auto rowsAt = [&node](float zoom) {
    NodeFrame f(0, kStart, 0, 320000);
    f.header().setZoom(zoom);
    const Frame out = node->apply(f.frame());
    // The rows are cloned because the frame and its output end with this lambda.
    return TransformSequence::clone(f.warp(out).getTranslationRows());
  };
  const auto unzoomed = rowsAt(1.0f);
  ASSERT_EQ(unzoomed->count(), 33u);
  // With no exposure time the last row is read 32 ms after kStart, where the ramp stands at 32;
  // zoom 2 halves that to 16.
  EXPECT_NEAR(unzoomed->sample(32).translation.x, 32.0f, 1e-3f);
  EXPECT_NEAR(rowsAt(2.0f)->sample(32).translation.x, 16.0f, 1e-3f);
  LogCapture log(4);
  // Infinity is positive but is refused as well: dividing by it would turn the shift into 0.
  for (float zoom : {0.0f, -2.0f, NAN, INFINITY}) {
    const auto rows = rowsAt(zoom);
    for (uint32_t i = 0; i < rows->count(); ++i) {
      EXPECT_EQ(rows->sample(i).translation.x, unzoomed->sample(i).translation.x) << zoom << " row " << i;
      EXPECT_EQ(rows->sample(i).translation.y, 2.0f) << zoom;
    }
  }
  EXPECT_EQ(log.countContaining("LensShiftRowsNode: zoom"), 1) << "reported once, not per frame";
}

TEST(LensCorrectionNode, PutsTheLensIntoTheModelAndScalesTheFocalLength) {
  Calibration calibration;
  // A calibration without lens distortion gives no node, just like no calibration at all.
  EXPECT_EQ(LensCorrectionNode::create(&calibration, {33, 33}, 1.0f), nullptr);
  EXPECT_EQ(LensCorrectionNode::create(nullptr, {33, 33}, 1.0f), nullptr);
  calibration.setLensDistortion(LensDistortion::createWithScale(-0.1f, 0.0f, 0.0f, 0.0f, false, 1.0f));
  {
    LogCapture log(1);
    EXPECT_NE(LensCorrectionNode::create(&calibration, {33, 33}, 0.7f), nullptr);
    EXPECT_EQ(log.countOf(LensCorrectionNode::kSparseGridMessage), 0);
    const auto sparse = LensCorrectionNode::create(&calibration, {4, 33}, 0.7f);
    // A frame is run through the sparse node so that a message repeated per frame would raise the
    // count above 1.
    NodeFrame f(0, kStart);
    sparse->apply(f.frame());
    EXPECT_EQ(log.countOf(LensCorrectionNode::kSparseGridMessage), 1) << "once, when the node is built";
  }
  const auto fixed = LensCorrectionNode::create(&calibration, {33, 33}, 0.7f);
  NodeFrame f(0, kStart);
  const Frame out = fixed->apply(f.frame());
  EXPECT_EQ(f.header().getFocalLength(), 1500.0f) << "a fixed scale of 1.0";
  const LensCorrection c = f.warp(out, MetaSlots::lensCameraWarp).getLensCorrection();
  // The correction refers to the calibration's own lens object, so the calibration has to keep it
  // while the warp is in use.
  EXPECT_EQ(c.lens, calibration.lensDistortion());
  EXPECT_EQ(c.amount, 0.7f);
  EXPECT_EQ(c.scale, 1.0f);

  // An automatic scale shrinks the focal length by the border's undistortion ratio,
  // computed once per lens.
  calibration.setLensDistortion(LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, false));
  const auto automatic = LensCorrectionNode::create(&calibration, {33, 33}, 1.0f);
  NodeFrame g(0, kStart);
  automatic->apply(g.frame());
  const float scale = automatic->cachedScale();
  EXPECT_GT(scale, 0.5f);
  EXPECT_LT(scale, 1.0f);
  // The focal length is divided by the scale, so a scale below 1 makes it longer: 0.8 would turn
  // 1500 into 1875.
  EXPECT_FLOAT_EQ(g.header().getFocalLength(), 1500.0f / scale);
  NodeFrame h(1, kStart, 0, 0, 640.0f, 480.0f);
  automatic->apply(h.frame());
  EXPECT_EQ(automatic->cachedScale(), scale) << "a new frame size alone does not recompute it";
  // No border to measure: one column, or a focal length that is not positive.
  for (const IntVector2D mesh : {IntVector2D{1, 33}, IntVector2D{33, 1}}) {
    // A mesh with a single column or row spans no area, so the neutral scale 1 is returned.
    EXPECT_EQ(LensCorrectionNode::autoScale(*calibration.lensDistortion(), {1920, 1080}, mesh, 1500.0f), 1.0f);
  }
  // Zero and NaN also fall back to 1, which leaves the focal length as it was.
  EXPECT_EQ(LensCorrectionNode::autoScale(*calibration.lensDistortion(), {1920, 1080}, {33, 33}, 0.0f), 1.0f);
  EXPECT_EQ(LensCorrectionNode::autoScale(*calibration.lensDistortion(), {1920, 1080}, {33, 33}, NAN), 1.0f);
}

TEST(TranslationRegulatorNode, AccumulatesTheSensorModelIntoTheOrientation) {
  MotionSensorSettings sensors;
  StabilizerSettings stabilizer;
  // Of all modes only 3 and 5 regulate translation, in agreement with the predicate table of the
  // settings test.
  for (int32_t mode = 0; mode < StabilizeMode::count; ++mode) {
    stabilizer.setMode(mode);
    EXPECT_EQ(TranslationRegulatorNode::create(stabilizer, sensors) != nullptr,
              mode == StabilizeMode::gyroTranslation || mode == StabilizeMode::translation)
        << mode;
  }
  const Quaternion q1 = Quaternion::createRotationZ(0.01f), q2 = Quaternion::createRotationX(0.02f);
  auto frameWith = [](int64_t serial, Quaternion q, FloatVector3D t, Quaternion orientation) {
    auto f = std::make_unique<NodeFrame>(serial, kStart + static_cast<uint64_t>(serial) * 333333);
    // The release hands the warp over to the frame, and the cast picks the overload of set that
    // takes a MetaValue pointer.
    f->set(MetaSlots::sensorCameraWarp, static_cast<MetaValue*>(CameraWarp::fromSimilarity(t, q, 1.0f).release()));
    f->set(MetaSlots::orientation, FloatSimilarityTransform3D::createRigid({}, orientation));
    return f;
  };
  for (const int32_t mode : {StabilizeMode::translation, StabilizeMode::gyroTranslation}) {
    stabilizer.setMode(mode);
    // A new node per mode, so the pose accumulated in the previous round does not leak into this
    // one.
    const auto node = TranslationRegulatorNode::create(stabilizer, sensors);
    // A turn of 0.3 about Y is far from q2 * q1, which turns by little more than 0.02, so the
    // rotation check below shows clearly which source was used.
    const Quaternion gyroOrientation = Quaternion::createRotationY(0.3f);
    auto a = frameWith(0, q1, {1, 2, 0}, gyroOrientation);
    // The output is not looked at, but this call puts the first translation into the pose that the
    // second frame adds to.
    node->apply(a->frame());
    auto b = frameWith(1, q2, {3, -1, 0}, gyroOrientation);
    const Frame out = node->apply(b->frame());
    const auto o = out.readMetaEntry(MetaSlots::orientation, FloatSimilarityTransform3D{});
    // 1 + 3 = 4 and 2 - 1 = 1. The exact comparison shows that the translations are summed without
    // being turned by q1 or q2.
    EXPECT_EQ(o.translation.x, 4.0f) << mode;
    EXPECT_EQ(o.translation.y, 1.0f) << mode;
    // Mode 5 has no gyroscope: the pose's rotation, the later warp on the left. Mode 3
    // keeps the gyro orientation node's rotation.
    const Quaternion expected = mode == StabilizeMode::translation ? q2 * q1 : gyroOrientation;
    EXPECT_NEAR(angleBetween(o.rotation, expected), 0.0f, 1e-6f) << mode;
    // No accelerometer: the correlation is taken as 1 from the second frame on.
    EXPECT_EQ(node->regulator().correlationFactor(), 1.0f);
    node->reset();
    EXPECT_EQ(node->pose().translation.x, 0.0f);
    // The empty pose has scaling 1, not 0, since it must leave the next frame's motion unchanged.
    EXPECT_EQ(node->pose().scaling, 1.0f);
  }
}

}  // namespace
}  // namespace stelmar
