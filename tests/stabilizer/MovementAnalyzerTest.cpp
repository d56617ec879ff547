#include "stabilizer/MovementAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "NodeFrames.h"
#include "sensors/CallbackSensors.h"
#include "sensors/OrientationProviders.h"

namespace stelmar {
namespace {

constexpr int64_t kSecond = TimeUnits::kTicksPerSecond;
constexpr uint64_t kStart = 100 * kSecond;

// A gyroscope fed with analytic samples as frames come, like a host pushing them.
class Analyzed {
 public:
  explicit Analyzed(int64_t interval, bool tripodDetection = true)
      : interval_(interval), gyro_(std::make_unique<BufferedGyroSensor>(TimeSpan::fromTicks(interval))),
        analyzer_(nullptr, gyro_.get(), nullptr, 0.005f, TimeSpan::fromTicks(kSecond), false, tripodDetection) {}

  // The verdict for the next frame (30 fps) with samples of the rate up to its end.
  std::unique_ptr<MotionClassScores> frame(const std::function<FloatVector3D(double)>& rate) {
    const uint64_t time = kStart + static_cast<uint64_t>(frames_++) * 333333;
    const uint64_t until = time + 100000;
    const uint64_t from = next_ == 0 ? kStart - kSecond : next_;
    pushGyro(*gyro_, from, until, interval_, rate);
    for (next_ = from; next_ <= until;) next_ += static_cast<uint64_t>(interval_);
    return analyzer_.analyze(DateTime::fromTicks(time), TimeSpan::fromTicks(100000), TimeSpan::fromTicks(50000),
                             1500.0f, {1920.0f, 1080.0f});
  }
  MovementAnalyzer& analyzer() { return analyzer_; }
  BufferedGyroSensor& gyro() { return *gyro_; }

 private:
  int64_t interval_;
  std::unique_ptr<BufferedGyroSensor> gyro_;
  MovementAnalyzer analyzer_;
  int frames_ = 0;
  uint64_t next_ = 0;  // the first instant without a sample
};

FloatVector3D constant(FloatVector3D v, double) { return v; }

TEST(MovementAnalyzer, WindowsAndAnalysisSpacingFollowTheSamplingInterval) {
  struct Case {
    int64_t interval;
    int32_t window;
    int32_t biasCountdown;
    int64_t analysisInterval;
  };
  // 200 Hz: 1 s / 5 ms samples, 200 / (30 ms / 5 ms) bias frames, spectrum at 6 ms.
  // 100 Hz: no resampling. 5.9 ms: 5.9 + 0.2 is not below 6, so no resampling either.
  for (const Case c : {Case{50000, 200, 33, 60000}, Case{100000, 100, 33, 100000}, Case{59000, 169, 33, 59000}}) {
    Analyzed a(c.interval);
    EXPECT_EQ(a.analyzer().xyWindow(), c.window) << c.interval;
    EXPECT_EQ(a.analyzer().zWindow(), c.window) << c.interval;
    EXPECT_EQ(a.analyzer().biasCountdown(), c.biasCountdown) << c.interval;
    a.frame([](double) { return FloatVector3D{0.01f, 0.0f, 0.0f}; });
    EXPECT_EQ(a.analyzer().analysisInterval().ticks(), c.analysisInterval) << c.interval;
  }
  // One second of 200 Hz samples resampled to 6 ms.
  const std::vector<float> ramp = [] {
    std::vector<float> v(200);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i);
    return v;
  }();
  const std::vector<float> resampled =
      MovementAnalyzer::resample(ramp, TimeSpan::fromTicks(50000), TimeSpan::fromTicks(60000));
  ASSERT_EQ(resampled.size(), 166u);
  EXPECT_FLOAT_EQ(resampled[1], 1.2f);
  EXPECT_FLOAT_EQ(resampled[165], 198.0f);
  EXPECT_TRUE(MovementAnalyzer::resample({}, TimeSpan::fromTicks(50000), TimeSpan::fromTicks(60000)).empty());
}

TEST(MovementAnalyzer, ClassifiesStillDriftingShakingAndUnanalysedMotion) {
  struct Case {
    const char* name;
    std::function<FloatVector3D(double)> rate;
    bool tripodDetection;
    float moving;
    float tripod;
  };
  const std::vector<Case> cases = {
      {"still", [](double t) { return constant({0.01f, -0.02f, 0.005f}, t); }, true, 0.0f, 1.0f},
      {"drift 0.06 rad/s", [](double t) { return constant({0.06f, 0.0f, 0.0f}, t); }, true, 1.0f, 0.0f},
      // 5 Hz hand shake of zero mean: no drift, but energy in the 1 - 10 Hz band.
      {"shake", [](double t) { return FloatVector3D{0.05f * static_cast<float>(std::sin(2 * M_PI * 5 * t)), 0, 0}; },
       true, 1.0f, 0.0f},
      {"still, detection off", [](double t) { return constant({0.01f, -0.02f, 0.005f}, t); }, false, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Analyzed a(50000, c.tripodDetection);
    for (int i = 0; i < 5; ++i) {
      const std::unique_ptr<MotionClassScores> scores = a.frame(c.rate);
      EXPECT_EQ(scores->score(MotionClass::moving), c.moving) << c.name << " frame " << i;
      EXPECT_EQ(scores->score(MotionClass::tripod), c.tripod) << c.name << " frame " << i;
      EXPECT_EQ(scores->spectra() != nullptr, c.tripodDetection) << c.name;
    }
  }
  Analyzed drifting(50000);
  const std::unique_ptr<MotionClassScores> scores = drifting.frame([](double t) { return constant({0.06f, 0, 0}, t); });
  EXPECT_NEAR(scores->drift, 0.06f, 1e-6f);
  EXPECT_NEAR(scores->variance, 0.0f, 1e-9f);
}

TEST(MovementAnalyzer, StillCameraSetsTheMedianBiasEveryCountdown) {
  Analyzed a(50000);
  const FloatVector3D first{0.01f, -0.02f, 0.004f}, second{0.03f, 0.0f, 0.002f};
  for (int i = 1; i <= 33; ++i) {
    EXPECT_EQ(a.gyro().getBias().x, 0.0f) << "frame " << i;
    a.frame([&](double) { return first; });
  }
  // The 33rd still frame takes the first bias sample.
  ASSERT_EQ(a.analyzer().biasSamples().size(), 1u);
  EXPECT_NEAR(a.gyro().getBias().x, first.x, 1e-6f);
  EXPECT_NEAR(a.gyro().getBias().y, first.y, 1e-6f);
  // 33 frames later the window holds only the second level: the median of two samples
  // is their mean.
  for (int i = 0; i < 33; ++i) a.frame([&](double) { return second; });
  ASSERT_EQ(a.analyzer().biasSamples().size(), 2u);
  EXPECT_NEAR(a.gyro().getBias().x, (first.x + second.x) / 2, 1e-6f);
  EXPECT_NEAR(a.gyro().getBias().z, (first.z + second.z) / 2, 1e-6f);
  // The analyzer keeps reading raw samples, so the bias does not feed back into itself.
  EXPECT_NEAR(a.frame([&](double) { return second; })->drift, std::sqrt(0.03f * 0.03f + 0.002f * 0.002f), 1e-5f);
}

TEST(MovementAnalyzer, NoSamplesGiveZeroScoresAndLeaveTheListsAlone) {
  BufferedGyroSensor gyro(TimeSpan::fromTicks(50000));
  MovementAnalyzer analyzer(nullptr, &gyro, nullptr, 0.005f, TimeSpan::fromTicks(kSecond), false, true);
  const auto scores = analyzer.analyze(DateTime::fromTicks(kStart), TimeSpan::fromTicks(100000), TimeSpan(), 1500.0f,
                                       {1920.0f, 1080.0f});
  EXPECT_EQ(scores->score(MotionClass::moving), 0.0f);
  EXPECT_EQ(scores->score(MotionClass::tripod), 0.0f);
  EXPECT_EQ(scores->argmax(), MotionClass::moving);
  EXPECT_TRUE(analyzer.xRates().empty());
  MotionClassScores tie;
  tie.set(MotionClass::moving, 1.0f);
  tie.set(MotionClass::tripod, 1.0f);
  EXPECT_EQ(tie.argmax(), MotionClass::moving);
}

TEST(MovementAnalyzer, FirstWindowStartsHalfASecondBackAndSaturatesAtTickZero) {
  std::vector<std::pair<uint64_t, int64_t>> windows;
  GyroSensor gyro(
      [&windows](DateTime start, TimeSpan length) {
        windows.emplace_back(start.ticks(), length.ticks());
        return new AngularVelocityMeasurements();
      },
      TimeSpan::fromTicks(50000));
  MovementAnalyzer analyzer(nullptr, &gyro, nullptr, 0.005f, TimeSpan::fromTicks(kSecond), false, true);
  analyzer.analyze(DateTime::fromTicks(kStart), TimeSpan::fromTicks(100000), TimeSpan(), 1500.0f, {});
  // A frame at tick 16: the half second before it lies before the start of time.
  analyzer.analyze(DateTime::fromTicks(16), TimeSpan::fromTicks(100000), TimeSpan(), 1500.0f, {});
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0], std::make_pair(kStart - kSecond / 2, kSecond / 2 + 100000));
  EXPECT_EQ(windows[1], std::make_pair(uint64_t{0}, int64_t{16 + 100000}));
}

// A gyroscope kind that does not check its interval, as a recorded or future kind might.
class UncheckedGyro final : public AngularVelocitySensor {
 public:
  explicit UncheckedGyro(int64_t interval)
      : AngularVelocitySensor(TimeSpan::fromTicks(interval), TimeSpan(), FloatVector3D::zero()) {}
  std::unique_ptr<AngularVelocityMeasurements> fetchMeasurements(DateTime, TimeSpan) override {
    ++fetches;
    auto set = std::make_unique<AngularVelocityMeasurements>();
    set->add(AngularVelocityMeasurement::create({0.1f, 0, 0}, DateTime::fromTicks(kStart)));
    return set;
  }
  int fetches = 0;
};

TEST(MovementAnalyzer, UnusableIntervalsAreReportedAndBounded) {
  {
    // 0.13 s of 10 us samples would be 13000 values per axis.
    LogCapture log(4);
    BufferedGyroSensor fast(TimeSpan::fromTicks(100));
    const auto analyzer = MovementAnalyzer::createForAeblur(&fast, 0.005f, TimeSpan::fromSeconds(0.13), false);
    EXPECT_EQ(log.countOf("MovementAnalyzer: too large window size (xy=13000, z=13000, max=4000)"), 1);
    EXPECT_EQ(analyzer->xyWindow(), 4000);
    EXPECT_EQ(analyzer->zWindow(), 4000);
    AngularVelocityMeasurements burst;
    for (uint64_t t = 1; t <= 500; ++t) {
      burst.add(AngularVelocityMeasurement::create({0.01f, 0, 0}, DateTime::fromTicks(kStart - 500 + t * 1)));
    }
    fast.update(burst);
    analyzer->analyze(DateTime::fromTicks(kStart), TimeSpan(), TimeSpan(), 1500.0f, {});
    EXPECT_LE(analyzer->xRates().size(), 4000u);
  }
  for (int64_t interval : {int64_t{0}, int64_t{-50000}}) {
    LogCapture log(4);
    UncheckedGyro gyro(interval);
    MovementAnalyzer analyzer(nullptr, &gyro, nullptr, 0.005f, TimeSpan::fromTicks(kSecond), false, true);
    EXPECT_EQ(log.countContaining("MovementAnalyzer: gyroscope sampling interval of"), 1) << interval;
    const auto scores = analyzer.analyze(DateTime::fromTicks(kStart), TimeSpan(), TimeSpan(), 1500.0f, {});
    EXPECT_EQ(scores->argmax(), MotionClass::moving);
    EXPECT_EQ(scores->score(MotionClass::moving), 0.0f);
    EXPECT_EQ(gyro.fetches, 0);
  }
}

TEST(MovementAnalyzer, BlurVectorIsTheCentreTravelOverTheExposure) {
  // A pan of 0.5 rad/s over a 20 ms exposure turns the view by 10 mrad: the centre moves
  // f tan(0.01) = 15 px of a 1920 px wide frame.
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(50000));
  GyroOrientationProvider provider{std::unique_ptr<AngularVelocitySensor>(gyro)};
  pushGyro(*gyro, kStart - kSecond, kStart + kSecond, 50000, [](double) { return FloatVector3D{0, 0.5f, 0}; });
  MovementAnalyzer analyzer(&provider, gyro, nullptr, 0.005f, TimeSpan::fromTicks(kSecond), true, true);
  const auto scores = analyzer.analyze(DateTime::fromTicks(kStart), TimeSpan::fromTicks(300000),
                                       TimeSpan::fromTicks(200000), 1500.0f, {1920.0f, 1080.0f});
  // float quaternion integration over four samples: well within 1 %.
  EXPECT_NEAR(std::fabs(scores->blurVector.x), 1500.0f * std::tan(0.01f) / 1920.0f, 1e-4f);
  EXPECT_NEAR(scores->blurVector.y, 0.0f, 1e-6f);
  const auto none = analyzer.analyze(DateTime::fromTicks(kStart + 333333), TimeSpan(), TimeSpan::fromTicks(200000),
                                     1500.0f, {0.0f, 0.0f});
  EXPECT_EQ(none->blurVector.x, 0.0f);
}

}  // namespace
}  // namespace stelmar
