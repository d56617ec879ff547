/*
 * Checks how camera shake picks between a still and a motion exposure schedule. Variance and drift
 * become a blur probability, which sets a blend between the schedules; the blend and the light
 * amount then give gain and exposure time. The model remembers earlier shake through a hold level
 * and a decaying blend, so results depend on the order of calls and tests start with a fresh
 * model. Expected values come from evaluating the schedule directly with a known blend.
 */
#include "stabilizer/BlurModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "camera/ExposureGainSchedule.h"
#include "camera/LookupTable.h"

namespace stelmar {
namespace {

// The Tarvik 2Q schedule: both schedules hold 10, 20 and 30 ms; the still one reaches
// 30 ms from a light amount of 30000, the motion one only from 60000.
std::unique_ptr<ExposureGainSchedule> tarvikSchedule() {
  return ExposureGainSchedule::forFlickerUncapped(60, 4000, 1500, 3000, 200, 1500, 50);
}

// Both fields start at -1, which no expected result equals, so an output the model fails to write
// shows up.
struct Choice {
  float gain = -1.0f;
  TimeSpan exposure = TimeSpan::fromTicks(-1);
};

// Each call also advances the model's hold and decay, so a repeated call with the same arguments
// can return another choice.
Choice choose(BlurModel& model, float x, float variance, float drift) {
  Choice c;
  model.update(&c.gain, &c.exposure, x, variance, drift, x);
  return c;
}

// The stateless reference: blend 0 is the still schedule, 1 the motion schedule.
Choice evaluate(const ExposureGainSchedule& schedule, float x, float blend) {
  Choice c;
  schedule.evaluate(&c.gain, &c.exposure, x, blend);
  return c;
}

// The light amount is gain times milliseconds. Here the schedules differ in exposure time, so 20
// or 30 ms alone tells which one was used.
constexpr float kLongStill = 60000.0f;  // still 30 ms at gain 2000, motion 20 ms at 3000

TEST(BlurModelTest, ThresholdIsTheRateThatBlursTwoPixelsDuringTheStillExposure) {
  const float threshold = BlurModel::angularBlur(2.0f, 1605.0f, TimeSpan::fromMilliseconds(30.0));
  EXPECT_NEAR(threshold, std::asin(2.0 / 1605.0) / 0.030, 1e-6);
  EXPECT_NEAR(threshold, 0.0415f, 0.0001f);
  // Without exposure no finite rate can blur, so the threshold is infinite rather than a division
  // error.
  EXPECT_TRUE(std::isinf(BlurModel::angularBlur(2.0f, 1605.0f, TimeSpan::zero())));
}

TEST(BlurModelTest, ProbabilityOfTheHardThreshold) {
  const TimeSpan still = TimeSpan::fromMilliseconds(30.0);
  struct Case {
    float variance;
    float drift;
    float expected;
  };
  // v = 4 variance^2 is compared, not the variance: variance 0.05 gives v = 0.01.
  const Case cases[] = {
      {0.0f, 0.05f, 1.0f}, {0.05f, 0.03f, 0.0f}, {0.0f, 0.0415f, 0.0f},
      {0.11f, 0.0f, 1.0f}, {0.1f, 0.0f, 0.0f},   {NAN, NAN, 0.0f},
  };
  // The threshold is about 0.04154. Variance 0.11 gives v = 0.0484, above it, while 0.1 gives
  // 0.04, below it. NaN counts as no shake.
  for (const Case& c : cases) {
    EXPECT_EQ(BlurModel::blurProbability(2.0f, 0.0f, c.variance, c.drift, 1605.0f, still), c.expected)
        << c.variance << " " << c.drift;
  }
}

TEST(BlurModelTest, SoftTransitionRisesWithTheShake) {
  const TimeSpan still = TimeSpan::fromMilliseconds(30.0);
  // A width of 2 around 2 pixels makes a band from 1 to 3 pixels. Halfway through it the
  // probability is 0.25, not 0.5, so the rise is not linear.
  const float lo = BlurModel::angularBlur(1.0f, 1605.0f, still);
  const float hi = BlurModel::angularBlur(3.0f, 1605.0f, still);
  EXPECT_EQ(BlurModel::blurProbability(2.0f, 2.0f, 0.0f, 0.0f, 1605.0f, still), 0.0f);
  EXPECT_EQ(BlurModel::blurProbability(2.0f, 2.0f, 0.0f, lo, 1605.0f, still), 0.0f);
  EXPECT_NEAR(BlurModel::blurProbability(2.0f, 2.0f, 0.0f, (lo + hi) / 2.0f, 1605.0f, still), 0.25f, 1e-5f);
  EXPECT_EQ(BlurModel::blurProbability(2.0f, 2.0f, 0.0f, hi * 2.0f, 1605.0f, still), 1.0f);
}

TEST(BlurModelTest, DriftAboveTheThresholdSelectsTheMotionSchedule) {
  const auto schedule = tarvikSchedule();
  BlurModel model(schedule.get(), nullptr);
  const Choice c = choose(model, kLongStill, 0.0f, 0.05f);
  const Choice motion = evaluate(*schedule, kLongStill, 1.0f);
  EXPECT_EQ(c.exposure, TimeSpan::fromMilliseconds(20.0));
  EXPECT_EQ(c.exposure, motion.exposure);
  EXPECT_FLOAT_EQ(c.gain, 3000.0f);
  EXPECT_EQ(model.holdLevel(), 1.0f);
}

TEST(BlurModelTest, StillCameraEqualsTheStillSchedule) {
  const auto schedule = tarvikSchedule();
  BlurModel model(schedule.get(), nullptr);
  for (float x : {0.0f, 600.0f, 15000.0f, kLongStill, 1e9f}) {
    const Choice c = choose(model, x, 0.05f, 0.03f);
    const Choice still = evaluate(*schedule, x, 0.0f);
    EXPECT_EQ(c.exposure, still.exposure) << x;
    // The gains are compared exactly, so the blend has to be 0 and not merely close to it.
    EXPECT_EQ(c.gain, still.gain) << x;
  }
}

TEST(BlurModelTest, HoldKeepsTheMotionScheduleForTwentyNineStillCalls) {
  const auto schedule = tarvikSchedule();
  BlurModel model(schedule.get(), nullptr);
  choose(model, kLongStill, 0.0f, 0.05f);
  for (int call = 1; call <= 29; ++call) {
    EXPECT_EQ(choose(model, kLongStill, 0.0f, 0.0f).exposure, TimeSpan::fromMilliseconds(20.0)) << call;
  }
  for (int call = 30; call <= 32; ++call) {
    EXPECT_EQ(choose(model, kLongStill, 0.0f, 0.0f).exposure, TimeSpan::fromMilliseconds(30.0)) << call;
  }
  // The level may keep a rounding remainder near FLT_EPSILON instead of reaching 0, and the blend
  // must still treat the hold as over.
  EXPECT_LE(model.holdLevel(), 1.2e-7f);

  // A shake within the hold restarts it.
  choose(model, kLongStill, 0.0f, 0.05f);
  for (int call = 1; call <= 10; ++call) choose(model, kLongStill, 0.0f, 0.0f);
  choose(model, kLongStill, 0.0f, 0.05f);
  // Had the second shake not restarted the hold, the first one's would run out well before the
  // 29th of these calls.
  for (int call = 1; call <= 29; ++call) {
    EXPECT_EQ(choose(model, kLongStill, 0.0f, 0.0f).exposure, TimeSpan::fromMilliseconds(20.0)) << call;
  }
}

TEST(BlurModelTest, WithoutHoldOrWithDecayTheBlendFollowsTheParameters) {
  const auto schedule = tarvikSchedule();
  BlurModelParameters noHold;
  noHold.holdTime = 0.0f;
  BlurModel instant(schedule.get(), nullptr, noHold);
  EXPECT_EQ(choose(instant, kLongStill, 0.0f, 0.05f).exposure, TimeSpan::fromMilliseconds(20.0));
  EXPECT_EQ(choose(instant, kLongStill, 0.0f, 0.0f).exposure, TimeSpan::fromMilliseconds(30.0));
  EXPECT_EQ(instant.holdLevel(), 0.0f);

  // A decay of 0.1 s lets the blend fall by a third per call after the shake.
  BlurModelParameters decay = noHold;
  // A third per call means a call counts as 1/30 s: 0.1 s is three calls, and the blend goes 1,
  // 2/3, 1/3.
  decay.blendDecayTime = 0.1f;
  BlurModel decaying(schedule.get(), nullptr, decay);
  EXPECT_EQ(choose(decaying, kLongStill, 0.0f, 0.05f).exposure, TimeSpan::fromMilliseconds(20.0));
  const Choice first = choose(decaying, kLongStill, 0.0f, 0.0f);
  EXPECT_NEAR(decaying.lastBlend(), 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(first.exposure, evaluate(*schedule, kLongStill, decaying.lastBlend()).exposure);
  choose(decaying, kLongStill, 0.0f, 0.0f);
  EXPECT_NEAR(decaying.lastBlend(), 1.0f / 3.0f, 1e-6f);
}

TEST(BlurModelTest, ImageBrightnessScalesTheLightAmountByTheTable) {
  const auto schedule = tarvikSchedule();
  const LookupTable table({20.0f, 120.0f, 220.0f}, {1.0f, 2.0f, 3.0f});
  BlurModel withTable(schedule.get(), &table);
  BlurModel without(schedule.get(), nullptr);
  // 10 ms at gain 60 is 600, scaled by value(index(120)) / value(index(70)) = 2 / 1.5;
  // without a table the light amount is kept.
  Choice lit;
  withTable.chooseExposureFromImage(&lit.gain, &lit.exposure, 120, 70, 60.0f, TimeSpan::fromMilliseconds(10.0),
                                    0.0f, 0.0f);
  // Index(70) lies halfway between 20 and 120, so its value is 1.5, and the light amount rises
  // from 600 to 800.
  const Choice expected = evaluate(*schedule, 600.0f * 2.0f / 1.5f, 0.0f);
  EXPECT_EQ(lit.exposure, expected.exposure);
  EXPECT_FLOAT_EQ(lit.gain, expected.gain);

  Choice unlit;
  without.chooseExposureFromImage(&unlit.gain, &unlit.exposure, 120, 70, 60.0f, TimeSpan::fromMilliseconds(10.0),
                                  0.0f, 0.0f);
  EXPECT_EQ(unlit.exposure, TimeSpan::fromMilliseconds(10.0));
  EXPECT_FLOAT_EQ(unlit.gain, 60.0f);
}

}  // namespace
}  // namespace stelmar
