#include "stabilizer/CropLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"

namespace stelmar {
namespace {

constexpr float kW = 1920.0f;
constexpr float kH = 1080.0f;
constexpr float kF = 1500.0f;

TEST(BorderPoints, CountOrderAndCorners) {
  struct Case {
    int32_t columns, rows, count;
  };
  const FloatBox2D box = FloatBox2D::createFromValues(-100.0f, -50.0f, 200.0f, 100.0f);
  for (const Case c : {Case{11, 21, 60}, Case{9, 33, 80}}) {
    const std::vector<FloatPoint2D> points = borderPoints(c.columns, c.rows, box);
    ASSERT_EQ(static_cast<int32_t>(points.size()), c.count);
    // Left-top first, down the left edge, along the bottom, up the right, back along the top.
    EXPECT_EQ(points[0].x, -100.0f);
    EXPECT_EQ(points[0].y, -50.0f);
    const FloatPoint2D leftBottom = points[static_cast<size_t>(c.rows - 1)];
    EXPECT_NEAR(leftBottom.x, -100.0f, 1e-4f);
    EXPECT_NEAR(leftBottom.y, 50.0f, 1e-4f);
    const FloatPoint2D rightBottom = points[static_cast<size_t>(c.rows + c.columns - 2)];
    EXPECT_NEAR(rightBottom.x, 100.0f, 1e-4f);
    EXPECT_NEAR(rightBottom.y, 50.0f, 1e-4f);
    const FloatPoint2D rightTop = points[static_cast<size_t>(2 * c.rows + c.columns - 3)];
    EXPECT_NEAR(rightTop.x, 100.0f, 1e-4f);
    EXPECT_NEAR(rightTop.y, -50.0f, 1e-4f);
    // The last point is one mesh step right of the first: each corner occurs once.
    EXPECT_NEAR(points.back().x, -100.0f + 200.0f / static_cast<float>(c.columns - 1), 1e-4f);
    EXPECT_NEAR(points.back().y, -50.0f, 1e-4f);
  }
  // A mesh without spacing still gives the outline, not a division by zero.
  EXPECT_EQ(borderPoints(1, 21, box).size(), 4u);
}

TEST(PolygonContainsBox, OutlineAroundInsideAndCrossing) {
  const FloatBox2D box = FloatBox2D::createFromValues(-10.0f, -10.0f, 20.0f, 20.0f);
  const std::vector<FloatPoint2D> around = borderPoints(3, 3, FloatBox2D::scaleAroundCenter(box, 2.0f));
  EXPECT_TRUE(polygonContainsBox(around, box));
  EXPECT_FALSE(polygonContainsBox({}, box));
  std::vector<FloatPoint2D> dented = around;
  dented[1] = {0.0f, 0.0f};  // a vertex inside the box
  EXPECT_FALSE(polygonContainsBox(dented, box));
  // An outline shifted so that its left edge crosses the box, no vertex inside.
  std::vector<FloatPoint2D> shifted = around;
  for (FloatPoint2D& p : shifted) p.x += 25.0f;
  EXPECT_FALSE(polygonContainsBox(shifted, box));
}

// Fits while the model's x translation stays within 0.3 of the original correction,
// recording every trial factor.
class RecordingLimiter : public CropLimiter {
 public:
  explicit RecordingLimiter(float full) : CropLimiter(9, 33), full_(full) {}
  bool fits(const CameraWarp& model, float, float, float, FloatBox2D) const override {
    const float t = model.getTranslation().x / full_;
    trials.push_back(t);
    return t <= 0.3f + 1e-6f;
  }
  mutable std::vector<float> trials;

 private:
  float full_;
};

TEST(CropLimiter, BisectionTrialsAndFactor) {
  RecordingLimiter limiter(100.0f);
  CameraWarp model;
  model.setTranslation({100.0f, 0.0f, 0.0f});
  const float factor = limiter.limit(model, kW, kH, FloatBox2D{}, kF);
  const std::vector<float> expected = {1.0f, 0.5f, 0.25f, 0.375f, 0.3125f, 0.28125f, 0.296875f, 0.3046875f};
  ASSERT_EQ(limiter.trials.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(limiter.trials[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(factor, 0.296875f);
  EXPECT_NEAR(model.getTranslation().x, 29.6875f, 1e-4f);
}

TEST(CropLimiter, IdentityFitsAndAFrameSizedCropNeverDoes) {
  // More than 3 pixels inside on every side, at the frame's aspect ratio (the CPU kind
  // measures the crop by its width).
  const FloatBox2D inner = FloatBox2D::createAround({0.0f, 0.0f}, {0.99f * kW, 0.99f * kH});
  const FloatBox2D full = FloatBox2D::createAround({0.0f, 0.0f}, {kW, kH});
  for (bool gpu : {true, false}) {
    SCOPED_TRACE(gpu ? "gpu" : "cpu");
    const std::unique_ptr<CropLimiter> limiter = CropLimiter::create(gpu, gpu ? 11 : 9, gpu ? 21 : 33);
    CameraWarp identity;
    EXPECT_EQ(limiter->limit(identity, kW, kH, inner, kF), 1.0f);

    // The 3-pixel border leaves a frame-sized crop no room at all: no correction, and
    // the rolling-shutter rows go too.
    CameraWarp model;
    model.setRotation(Quaternion::createRotationY(0.01f));
    model.setTranslation({5.0f, 0.0f, 0.0f});
    model.setRotationRows(TransformSequence::fromRotations(
        {Quaternion::createRotationX(0.002f), Quaternion::identity(), Quaternion::createRotationX(-0.002f)}, kW, kH));
    EXPECT_EQ(limiter->limit(model, kW, kH, full, kF), 0.0f);
    EXPECT_TRUE(Quaternion::isIdentity(Quaternion::normalized(model.getRotation())));
    EXPECT_EQ(model.getTranslation().x, 0.0f);
    for (const FloatSimilarityTransform3D& s : model.getRotationRows().samples()) {
      EXPECT_TRUE(Quaternion::isIdentity(s.rotation));
    }
  }
}

TEST(CropLimiter, LimitedCorrectionFitsAndOneStepMoreDoesNot) {
  const FloatBox2D crop = FloatBox2D::createAround({0.0f, 0.0f}, {0.8f * kW, 0.8f * kH});
  for (bool gpu : {true, false}) {
    SCOPED_TRACE(gpu ? "gpu" : "cpu");
    const std::unique_ptr<CropLimiter> limiter = CropLimiter::create(gpu, gpu ? 11 : 9, gpu ? 21 : 33);
    CameraWarp model;
    model.setRotation(Quaternion::fromEulerAngles(0.05f, 0.2f, 0.03f));
    const std::unique_ptr<CameraWarp> original = CameraWarp::clone(model);
    const float factor = limiter->limit(model, kW, kH, crop, kF);
    EXPECT_GT(factor, 0.0f);
    EXPECT_LT(factor, 1.0f);
    EXPECT_TRUE(limiter->fits(model, kW, kH, kF, crop));
    const std::unique_ptr<CameraWarp> more = CameraWarp::clone(*original);
    CropLimiter::interpolate(*more, factor + 1.0f / 128.0f);
    EXPECT_FALSE(limiter->fits(*more, kW, kH, kF, crop));
  }
}

TEST(CropLimiter, InterpolateEnds) {
  CameraWarp model;
  model.setRotation(Quaternion::createRotationZ(0.1f));
  model.setTranslation({4.0f, -6.0f, 0.0f});
  model.setScaling(1.1f);
  model.setTranslationRows(TransformSequence::fromTranslations({{2.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}}, kW, kH));
  model.setRotationRows(TransformSequence::fromRotations({Quaternion::createRotationX(0.01f)}, kW, kH));
  const std::unique_ptr<CameraWarp> same = CameraWarp::clone(model);
  CropLimiter::interpolate(*same, 1.0f);
  EXPECT_NEAR(Quaternion::angleBetween(same->getRotation(), model.getRotation()), 0.0f, 1e-5f);
  EXPECT_EQ(same->getTranslation().x, 4.0f);
  EXPECT_EQ(same->getTranslationRows().sample(0).translation.x, 2.0f);

  CropLimiter::interpolate(model, 0.0f);
  EXPECT_TRUE(Quaternion::isIdentity(Quaternion::normalized(model.getRotation())));
  EXPECT_EQ(model.getTranslation().x, 0.0f);
  EXPECT_EQ(model.getTranslationRows().sample(0).translation.x, 0.0f);
  // Scaling and the rotation rows are not the limiter's to scale.
  EXPECT_EQ(model.getScaling(), 1.1f);
  EXPECT_NEAR(Quaternion::getAngleX(model.getRotationRows().sample(0).rotation), 0.01f, 1e-6f);
}

}  // namespace
}  // namespace stelmar
