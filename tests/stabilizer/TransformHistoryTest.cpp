#include "stabilizer/TransformHistory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stabilizer/MotionClassScores.h"

namespace stelmar {
namespace {

// Scores whose blur vector is this long (in image widths), pointing off both axes.
const MotionClassScores& blurOf(float widths) {
  static MotionClassScores s;
  s.blurVector = {widths * 0.6f, widths * 0.8f};
  return s;
}

TEST(TransformHistory, ExcessMapsLinearlyBetweenTheTwoThresholds) {
  struct Case {
    float blur;
    float virtualMotion;
    float expected;
  };
  // The virtual camera's own motion is subtracted from the blur before the mapping.
  for (const Case c : {Case{0.0025f, 0.0f, 0.0f}, Case{0.001f, 0.0f, 0.0f}, Case{0.02f, 0.0f, 1.0f},
                       Case{0.05f, 0.0f, 1.0f}, Case{0.01125f, 0.0f, 0.5f}, Case{0.03f, 0.02f, 0.4285714f},
                       Case{0.01f, 0.03f, 0.0f}, Case{NAN, 0.0f, 0.0f}}) {
    TransformHistory history(1.0f, 3);
    EXPECT_NEAR(history.update(blurOf(c.blur), {c.virtualMotion, 0.0f}), c.expected, 1e-5f)
        << c.blur << " " << c.virtualMotion;
  }
}

TEST(TransformHistory, AveragesTheLastThreeAndFallsSlowly) {
  TransformHistory history(1.0f, 3);
  EXPECT_FLOAT_EQ(history.update(blurOf(0.0f), {}), 0.0f);
  EXPECT_FLOAT_EQ(history.update(blurOf(0.0f), {}), 0.0f);
  EXPECT_FLOAT_EQ(history.update(blurOf(0.02f), {}), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(history.update(blurOf(0.02f), {}), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(history.update(blurOf(0.02f), {}), 1.0f);
  // The blur stops: the mean drops to 2/3 and later 0, the measure by 0.025 a frame.
  float last = 1.0f;
  for (int i = 0; i < 10; ++i) {
    const float x = history.update(blurOf(0.0f), {});
    EXPECT_NEAR(x, last - 0.025f, 1e-6f) << i;
    last = x;
  }
  history.reset();
  EXPECT_FLOAT_EQ(history.update(blurOf(0.0f), {}), 0.0f);
}

TEST(TransformHistory, MeasureAndSigmaRatioFollowTheReduction) {
  TransformHistory off(0.0f, 3);
  EXPECT_EQ(off.measure(blurOf(0.05f), {}), 0.0f);
  EXPECT_FLOAT_EQ(off.stepTwoSigmaRatio(blurOf(0.05f), {}), 1.0f / 3.0f);
  EXPECT_EQ(off.lastValue(), 0.0f) << "no update without a reduction";

  TransformHistory half(0.5f, 3);
  EXPECT_FLOAT_EQ(half.measure(blurOf(0.05f), {}), 0.5f);
  EXPECT_FLOAT_EQ(half.stepTwoSigmaRatio(blurOf(0.05f), {}), 1.0f / 9.0f);
  TransformHistory full(1.0f, 1);
  // A settled measure of 0.25 pulls the correction halfway to identity.
  EXPECT_FLOAT_EQ(full.measure(blurOf(0.0025f + 0.25f * 0.0175f), {}), 0.5f);
  EXPECT_EQ(full.measure(blurOf(0.0f), {}), std::sqrt(0.225f));
}

}  // namespace
}  // namespace stelmar
