#include "stabilizer/LookAheadPathFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "NodeFrames.h"
#include "camera/CameraWarp.h"
#include "camera/LensDistortion.h"
#include "camera/TransformSequence.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/StabilizerFrameHistory.h"

namespace stelmar {
namespace {

constexpr float kW = 1920.0f;
constexpr float kH = 1080.0f;
constexpr float kF = 1500.0f;
const FloatBox2D kCrop = FloatBox2D::createAround({0.0f, 0.0f}, {0.8f * kW, 0.8f * kH});
const FloatBox2D kFullFrame = FloatBox2D::createAround({0.0f, 0.0f}, {kW, kH});

// Frames of a camera turning by the same step each frame: the step in the sensor model,
// the accumulated orientation in the orientation slot.
class TurningCamera {
 public:
  explicit TurningCamera(Quaternion step) : step_(step) {}
  const Frame& next() {
    orientation_ = step_ * orientation_;
    auto frame = std::make_unique<NodeFrame>(static_cast<int64_t>(frames_.size()), 1000 + frames_.size() * 333333);
    frame->set<CameraWarp*>(MetaSlots::sensorCameraWarp,
                            CameraWarp::fromSimilarity(FloatVector3D::zero(), step_, 1.0f).release());
    frame->set(MetaSlots::orientation, FloatSimilarityTransform3D::createRigid(FloatVector3D::zero(), orientation_));
    frames_.push_back(std::move(frame));
    current_ = frames_.back()->frame();
    return current_;
  }

 private:
  Quaternion step_;
  Quaternion orientation_ = Quaternion::identity();
  std::vector<std::unique_ptr<NodeFrame>> frames_;
  Frame current_;
};

FloatSimilarityTransform3D runFrame(LookAheadPathFilter& filter, const Frame& frame, FloatBox2D box) {
  const auto* sensor = frame.readMetaEntry<CameraWarp*>(MetaSlots::sensorCameraWarp, nullptr);
  CameraWarp lens;
  CameraWarp previous;
  filter.apply(*sensor, lens, previous, kW, kH, box, kF, TimeSpan::fromTicks(333333));
  return lens.getSimilarity();
}

TEST(LookAheadPathFilter, WindowSizesFromTheLatency) {
  struct Case {
    int32_t latency, h, n, fitHistoryLength, kernelSize, fitIndex, motionWindow;
  };
  for (const Case c : {Case{20, 17, 35, 17, 19, 25, 16}, Case{27, 24, 49, 19, 31, 33, 16},
                       Case{30, 27, 55, 25, 31, 39, 16}}) {
    StabilizerSettings settings;
    settings.setLatency(c.latency);
    ASSERT_EQ(settings.getLookAheadCount(), c.h);
    StabilizerFrameHistory history(settings.getLookAheadCount());
    EXPECT_EQ(history.windowSize(), c.n);
    LookAheadPathFilter filter(history);
    EXPECT_EQ(filter.fitHistoryLength(), c.fitHistoryLength) << c.latency;
    EXPECT_EQ(filter.kernelSize(), c.kernelSize) << c.latency;
    EXPECT_EQ(filter.fitHistoryLength() + filter.kernelSize(), c.n + 1);
    EXPECT_EQ(filter.fitIndex(), c.fitIndex) << c.latency;
    EXPECT_EQ(filter.motionWindow(), c.motionWindow);
  }
}

TEST(LookAheadPathFilter, StillCameraFitsTheWidestKernelAndHolds) {
  StabilizerFrameHistory history(17);
  LookAheadPathFilter filter(history);
  TurningCamera camera(Quaternion::identity());
  for (int i = 0; i < 35; ++i) history.push(camera.next());
  const FloatSimilarityTransform3D c = runFrame(filter, camera.next(), kCrop);
  ASSERT_EQ(filter.fitHistory().count(), 1);
  EXPECT_EQ(filter.fitHistory().get(0), 2.0f);
  // The first measurement becomes the ratio at once; no motion and a wide kernel give
  // following no reason to grow.
  EXPECT_EQ(filter.sigmaRatio(), 2.0f);
  EXPECT_EQ(filter.followWeight(), 0.0f);
  EXPECT_NEAR(Quaternion::angleBetween(c.rotation, Quaternion::identity()), 0.0f, 1e-5f);
}

TEST(LookAheadPathFilter, NothingFitsEndsTheSearchAtItsFloorAndForcesFollowing) {
  StabilizerFrameHistory history(17);
  LookAheadPathFilter filter(history);
  TurningCamera camera(Quaternion::identity());
  for (int i = 0; i < 35; ++i) history.push(camera.next());
  runFrame(filter, camera.next(), kFullFrame);
  ASSERT_EQ(filter.fitHistory().count(), 1);
  // 1.0 - 0.5 - 0.25 - ... - 0.0078125
  EXPECT_EQ(filter.fitHistory().get(0), 0.0078125f);
  // A ratio below 1.8 asks for full following: the weight rises by 8 % of the gap.
  EXPECT_NEAR(filter.followWeight(), 0.08f, 1e-6f);

  // A wide fit next narrows by half the gap at once; after a reset it is taken whole.
  runFrame(filter, camera.next(), kCrop);
  EXPECT_NEAR(filter.sigmaRatio(), 0.0078125f, 1e-6f);  // the tight frame is still the minimum
  filter.reset();
  EXPECT_EQ(filter.followWeight(), 0.0f);
  runFrame(filter, camera.next(), kCrop);
  EXPECT_EQ(filter.sigmaRatio(), 2.0f);
}

TEST(LookAheadPathFilter, SteadyTurnAsksForFollowing) {
  StabilizerFrameHistory history(17);
  LookAheadPathFilter filter(history);
  TurningCamera camera(Quaternion::createRotationY(0.01f));  // above 0.008 rad per frame
  for (int i = 0; i < 35; ++i) history.push(camera.next());
  runFrame(filter, camera.next(), kCrop);
  EXPECT_NEAR(filter.followWeight(), 0.08f, 1e-6f);
}

// Near the start of a stream or after a reset the history holds fewer entries than the
// fit and hold indices reach; the filter reads the entries present.
TEST(LookAheadPathFilter, ShortHistoryIsReadWithinItsEntries) {
  for (int32_t entries : {1, 3, 20}) {
    StabilizerFrameHistory history(17);
    LookAheadPathFilter filter(history);
    TurningCamera camera(Quaternion::createRotationY(0.002f));
    for (int i = 0; i < entries; ++i) history.push(camera.next());
    FloatSimilarityTransform3D c;
    ASSERT_NO_THROW(c = runFrame(filter, camera.next(), kCrop)) << entries;
    EXPECT_TRUE(Quaternion::isNumber(c.rotation));
    EXPECT_NEAR(Quaternion::norm(c.rotation), 1.0f, 1e-4f);
  }
}

// The filter tests rotations against the history's inverted rows, made once per
// frame; each test must give the bits of a fresh model with those rows, that rotation
// and that lens, whatever was tried on the same rows before. Lenses: none, a whole lens
// (distorted back in each pass) and a partial one (undistorted first).
TEST(LookAheadPathFilter, InvertedRowsMapAsAFreshModelForEveryRotationAndLens) {
  const auto whole = LensDistortion::create(0.12f, -0.02f, 0.0f, 0.0f, false);
  const auto partial = LensDistortion::create(0.08f, 0.0f, 0.0f, 0.0f, true);
  const LensCorrection lenses[] = {LensCorrection::none(), LensCorrection::forLens(whole.get()),
                                   LensCorrection::create(partial.get(), 0.6f, 1.0f)};
  CameraWarp sensor;
  sensor.setRotationRows(TransformSequence::fromRotations(
      {Quaternion::fromEulerAngles(-0.006f, 0.01f, 0.001f), Quaternion::fromEulerAngles(0.002f, 0.0f, -0.003f),
       Quaternion::fromEulerAngles(0.007f, -0.012f, 0.002f)}, kW, kH));
  sensor.setTranslationRows(TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {3.0f, -1.5f, 0.0f}}, kW, kH));
  const std::vector<FloatPoint2D> points = {{-768.0f, 432.0f}, {0.0f, 0.0f}, {768.0f, -432.0f}, {0.0f, 440.0f}};
  const Quaternion rotations[] = {Quaternion::fromEulerAngles(0.01f, -0.02f, 0.005f), Quaternion::identity(),
                                  Quaternion::fromEulerAngles(-0.03f, 0.01f, -0.01f)};
  InvertedRowsModel rows(sensor);
  for (const LensCorrection& lens : lenses) {
    for (const Quaternion& q : rotations) {
      CameraWarp fresh;
      fresh.setRotationRows(TransformSequence::inverse(sensor.getRotationRows()));
      fresh.setTranslationRows(TransformSequence::inverse(sensor.getTranslationRows()));
      fresh.setLensCorrection(lens);
      fresh.setRotation(q);
      const std::vector<FloatPoint2D> expected = fresh.inverseMapPoints(points, kF);
      const std::vector<FloatPoint2D> mapped = rows.inverseMapPoints(points, q, lens, kF);
      ASSERT_EQ(mapped.size(), expected.size());
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(std::memcmp(&mapped[i], &expected[i], sizeof(FloatPoint2D)), 0)
            << "point " << i << ": " << mapped[i].x << ", " << mapped[i].y << " against " << expected[i].x << ", "
            << expected[i].y;
      }
    }
  }
}

}  // namespace
}  // namespace stelmar
