// The gyro camera model's cost per frame at 200 Hz gyro and a 33-row mesh (32 row
// bands): the movement analyzer (one second of samples, spectrum of the 6 ms resampled
// lists) and the gyro orientation plus gyro rows nodes. A frame's header and identity
// meta table are made in every iteration; BM_FrameOnly times that alone, to subtract.
// Compare with bench_warp's CPU warp of a 1920 x 1080 frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "ModuleList.h"
#include "base/RefCounted.h"
#include "camera/CameraWarp.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "sensors/BufferedSensors.h"
#include "sensors/OrientationProviders.h"
#include "settings/MetaSlots.h"
#include "stabilizer/GyroOrientationNode.h"
#include "stabilizer/MovementAnalyzer.h"
#include "stabilizer/RollingShutterRowNodes.h"

namespace stelmar {
namespace {

constexpr int64_t kInterval = 50000;  // 200 Hz
constexpr uint64_t kFrameTicks = 333333;
constexpr uint64_t kStart = 1000ull * 10000000ull;

// A shaking hand: 0.3 rad/s at 4 Hz about x and y, a slow pan about z.
FloatVector3D rateAt(uint64_t t) {
  const double s = static_cast<double>(t) / 1e7;
  return {static_cast<float>(0.3 * std::sin(2 * M_PI * 4 * s)), static_cast<float>(0.3 * std::cos(2 * M_PI * 4 * s)),
          0.05f};
}

// Keeps the gyroscope filled up to just past each frame, as a host would.
class Feed {
 public:
  explicit Feed(BufferedGyroSensor& gyro) : gyro_(gyro) {}
  void until(uint64_t t) {
    AngularVelocityMeasurements set;
    for (; next_ <= t; next_ += kInterval) set.add(AngularVelocityMeasurement::create(rateAt(next_), DateTime::fromTicks(next_)));
    gyro_.update(set);
  }

 private:
  BufferedGyroSensor& gyro_;
  uint64_t next_ = kStart - 2 * 10000000ull;
};

struct BenchFrame {
  explicit BenchFrame(uint64_t t, int64_t serial)
      : header(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(t), TimeSpan::fromTicks(300000),
                                                           1500.0f, TimeSpan::fromTicks(100000), 1.0f, INFINITY,
                                                           INFINITY))) {
    header->setSerial(serial);
    Meta* table = MetaSlots::createMeta(MetaSlots::count(), &newIdentityCameraWarp);
    for (int32_t slot : MetaSlots::all()) {
      if (table->get(slot) != nullptr) header->addMetaValue(table->get(slot));
    }
    table->setWritable();
    meta = Ref<Meta>::share(table);
    frame = Frame::create(header.get(), nullptr, 1920.0f, 1080.0f, FrameTransform{}, table);
  }
  Ref<FrameHeader> header;
  Ref<Meta> meta;
  Frame frame;
};

void BM_FrameOnly(benchmark::State& state) {
  uint64_t t = kStart;
  int64_t serial = 0;
  for (auto _ : state) {
    BenchFrame f(t, serial++);
    benchmark::DoNotOptimize(f.frame.getMeta());
    t += kFrameTicks;
  }
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);

void BM_MovementAnalyzer(benchmark::State& state) {
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(kInterval));
  GyroOrientationProvider provider{std::unique_ptr<AngularVelocitySensor>(gyro)};
  MovementAnalyzer analyzer(&provider, gyro, nullptr, 0.005f, MovementAnalyzer::kGraphWindow, true, true);
  Feed feed(*gyro);
  uint64_t t = kStart;
  for (auto _ : state) {
    feed.until(t + 400000);
    auto scores = analyzer.analyze(DateTime::fromTicks(t), TimeSpan::fromTicks(300000), TimeSpan::fromTicks(100000),
                                   1500.0f, {1920.0f, 1080.0f});
    benchmark::DoNotOptimize(scores.get());
    t += kFrameTicks;
  }
}
BENCHMARK(BM_MovementAnalyzer)->Unit(benchmark::kMicrosecond);

void BM_GyroOrientationAndRows(benchmark::State& state) {
  auto* gyro = new BufferedGyroSensor(TimeSpan::fromTicks(kInterval));
  GyroOrientationProvider provider{std::unique_ptr<AngularVelocitySensor>(gyro)};
  GyroOrientationNode orientation(provider);
  GyroRowsNode rows(provider, 32);
  Feed feed(*gyro);
  uint64_t t = kStart;
  int64_t serial = 0;
  for (auto _ : state) {
    feed.until(t + 400000);
    BenchFrame f(t, serial++);
    const Frame out = rows.apply(orientation.apply(f.frame));
    benchmark::DoNotOptimize(out.getMeta());
    t += kFrameTicks;
  }
}
BENCHMARK(BM_GyroOrientationAndRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stelmar

int main(int argc, char** argv) {
  stelmar::loadLibraryModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stelmar::unloadLibraryModules();
  return 0;
}
