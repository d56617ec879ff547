#include "camera/ExposureGainSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Exception.h"

namespace stelmar {
namespace {

struct Result {
  float gain = -1.0f;
  TimeSpan exposure = TimeSpan::fromTicks(-1);
};

Result evaluate(const ExposureGainSchedule& schedule, float product, float blend) {
  Result result;
  schedule.evaluate(&result.gain, &result.exposure, product, blend);
  return result;
}

std::unique_ptr<ExposureGainSchedule> scheduleS1() {
  return ExposureGainSchedule::forFlickerUncapped(60, 4000, 1500, 3000, 200, 1500, 50);
}

TEST(ExposureGainScheduleTest, FlickerScheduleHoldsThePeriodsWhileTheGainRises) {
  const auto schedule = scheduleS1();
  const std::vector<float> times{0.0001f, 10.0f, 10.0f, 20.0f, 20.0f, 30.0f, 30.0f};
  EXPECT_EQ(schedule->motionTimes(), times);
  EXPECT_EQ(schedule->stillTimes(), times);
  EXPECT_FLOAT_EQ(schedule->motionProducts()[0], 0.006f);
  const std::vector<float> motion{600.0f, 15000.0f, 15000.0f, 60000.0f, 60000.0f, 120000.0f};
  const std::vector<float> still{600.0f, 2000.0f, 2000.0f, 30000.0f, 30000.0f, 120000.0f};
  for (size_t i = 0; i < motion.size(); ++i) {
    EXPECT_FLOAT_EQ(schedule->motionProducts()[i + 1], motion[i]) << i;
    EXPECT_FLOAT_EQ(schedule->stillProducts()[i + 1], still[i]) << i;
  }
  EXPECT_EQ(schedule->minGain(), 60.0f);
  EXPECT_EQ(schedule->maxGain(), 4000.0f);
  EXPECT_EQ(schedule->gainCap(), 2147483647.0f);
}

TEST(ExposureGainScheduleTest, EvaluateBlendsTheMotionAndStillSchedules) {
  const auto schedule = scheduleS1();
  struct Case {
    float product;
    float blend;
    float gain;
    double milliseconds;
  };
  const Case cases[] = {
      {600.0f, 0.0f, 60.0f, 10.0},     {600.0f, 0.5f, 60.0f, 10.0},    {600.0f, 1.0f, 60.0f, 10.0},
      {15000.0f, 1.0f, 1500.0f, 10.0}, {15000.0f, 0.0f, 750.0f, 20.0}, {1e9f, 0.3f, 4000.0f, 30.0},
      {std::numeric_limits<float>::infinity(), 1.0f, 4000.0f, 30.0},
  };
  for (const Case& c : cases) {
    const Result result = evaluate(*schedule, c.product, c.blend);
    EXPECT_FLOAT_EQ(result.gain, c.gain) << c.product << " " << c.blend;
    EXPECT_EQ(result.exposure, TimeSpan::fromMilliseconds(c.milliseconds)) << c.product << " " << c.blend;
  }
}

TEST(ExposureGainScheduleTest, ProductsBelowTheFirstPointGiveTheShortestExposure) {
  const auto schedule = scheduleS1();
  for (float product : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const Result result = evaluate(*schedule, product, 1.0f);
    EXPECT_FLOAT_EQ(result.gain, 60.0f) << product;
    EXPECT_EQ(result.exposure.ticks(), 1) << product;  // 0.0001 ms
  }
  // Either out-parameter may be left out.
  float gain = 0.0f;
  schedule->evaluate(&gain, nullptr, 600.0f, 1.0f);
  EXPECT_FLOAT_EQ(gain, 60.0f);
  TimeSpan exposure;
  schedule->evaluate(nullptr, &exposure, 600.0f, 1.0f);
  EXPECT_EQ(exposure, TimeSpan::fromMilliseconds(10.0));
  schedule->evaluate(nullptr, nullptr, 600.0f, 1.0f);
}

TEST(ExposureGainScheduleTest, GainAboveTheCapTakesTheStillExposureWhole) {
  // The motion schedule reaches 2000 at 2 ms (gain 1000), the still one at 10 ms.
  const auto schedule = ExposureGainSchedule::create({1.0f, 2.0f}, {1.0f, 10.0f}, {100, 1000}, {100, 200}, 500.0f);
  const Result still = evaluate(*schedule, 1500.0f, 0.0f);
  const Result capped = evaluate(*schedule, 1500.0f, 1.0f);
  EXPECT_EQ(capped.exposure, still.exposure);
  EXPECT_EQ(capped.gain, still.gain);
  EXPECT_LT(capped.gain, 500.0f);
  // Below the cap the blend stands.
  const auto uncapped = ExposureGainSchedule::create({1.0f, 2.0f}, {1.0f, 10.0f}, {100, 1000}, {100, 200}, 5000.0f);
  EXPECT_LT(evaluate(*uncapped, 1500.0f, 1.0f).exposure.ticks(), still.exposure.ticks());
  // A blend that is not a number follows the still schedule.
  EXPECT_EQ(evaluate(*uncapped, 1500.0f, std::numeric_limits<float>::quiet_NaN()).exposure, still.exposure);
}

TEST(ExposureGainScheduleTest, FlatStepsAndBadSchedulesStayDefined) {
  // The still products are 10, 10, 30: a product of 10 sits on the flat first step.
  const auto flat = ExposureGainSchedule::create({1.0f, 2.0f, 3.0f}, {2.0f, 2.0f, 3.0f}, {10, 10, 10}, {5, 5, 10},
                                                 std::numeric_limits<float>::max());
  const Result result = evaluate(*flat, 10.0f, 0.0f);
  EXPECT_EQ(result.exposure, TimeSpan::fromMilliseconds(2.0));
  EXPECT_EQ(result.gain, 5.0f);

  EXPECT_THROW(ExposureGainSchedule::forFlicker(60, 4000, 1500, 3000, 200, 1500, 0, 8000), Exception);
  EXPECT_THROW(ExposureGainSchedule::create({1.0f}, {1.0f}, {1}, {1}, 1.0f), Exception);
  EXPECT_THROW(ExposureGainSchedule::create({1.0f, 2.0f}, {1.0f, 2.0f}, {1, 2, 3}, {1, 2}, 1.0f), Exception);
  EXPECT_THROW(ExposureGainSchedule::create({0.0f, 2.0f}, {1.0f, 2.0f}, {1, 2}, {1, 2}, 1.0f), Exception);
  // Two thirds of a gain near the 32-bit limit does not overflow.
  const auto large = ExposureGainSchedule::forFlicker(1, 2147483647, 2, 2147483647, 2, 2147483647, 50, 8000);
  EXPECT_FLOAT_EQ(large->motionProducts()[5], 30.0f * 1431655764.0f);
}

}  // namespace
}  // namespace stelmar
