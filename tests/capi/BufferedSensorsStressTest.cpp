#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sensors/BufferedSensors.h"
#include "TempDir.h"
#include "stelmar.h"

namespace stelmar {
namespace {

bool strictlyIncreasing(const AngularVelocityMeasurements& set) {
  for (size_t i = 1; i < set.count(); ++i) {
    if (set.samples()[i - 1].timestamp().ticks() >= set.samples()[i].timestamp().ticks()) return false;
  }
  return true;
}

// Host threads push through the export while the graph side reads windows and the
// sensor-logging side switches the log and saves it.
TEST(BufferedSensorsStress, HostUpdatesRacingReadsAndSaves) {
  constexpr int kWriters = 4;
  constexpr int kBatches = 300;
  constexpr int kBatchSize = 8;
  stelmar_motion_sensor* handle = stelmar_buffered_gyro_sensor_new(stelmar_time_span{50000});
  auto* sensor = dynamic_cast<BufferedGyroSensor*>(reinterpret_cast<MotionSensor*>(handle));
  ASSERT_NE(sensor, nullptr);

  std::atomic<uint64_t> clock{1};
  std::atomic<int> writersDone{0};
  std::atomic<bool> readFault{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&] {
      for (int b = 0; b < kBatches; ++b) {
        const uint64_t first = clock.fetch_add(kBatchSize);
        stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
        // Each batch arrives reversed; the buffer must still end up sorted.
        for (int i = kBatchSize - 1; i >= 0; --i) {
          stelmar_angular_velocity_measurements_add(
              set, stelmar_angular_velocity_measurement_new(0.0f, 0.0f, 1.0f, {first + static_cast<uint64_t>(i)}));
        }
        stelmar_buffered_gyro_sensor_update(handle, set);
      }
      writersDone.fetch_add(1);
    });
  }
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      while (writersDone.load() < kWriters) {
        const uint64_t now = clock.load();
        const uint64_t from = now > 300 ? now - 300 : 0;
        const auto window = sensor->measurementsBetween(DateTime::fromTicks(from), TimeSpan::fromTicks(200));
        bool inside = true;
        for (const auto& s : window->samples()) {
          inside = inside && s.timestamp().ticks() >= from && s.timestamp().ticks() <= from + 200;
        }
        if (!strictlyIncreasing(*window) || !inside || window->count() > 500) readFault = true;
      }
    });
  }
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("stress_gyro");
  threads.emplace_back([&] {
    while (writersDone.load() < kWriters) {
      sensor->setLogging(!sensor->isLogging());
      sensor->save(prefix);
    }
  });
  for (std::thread& t : threads) t.join();

  EXPECT_FALSE(readFault.load());
  const auto all = sensor->fetchMeasurements(DateTime::fromTicks(0), TimeSpan::maximum());
  EXPECT_LE(all->count(), 500u);
  EXPECT_GT(all->count(), 0u);
  EXPECT_TRUE(strictlyIncreasing(*all));
  EXPECT_EQ(all->samples().back().timestamp().ticks(), clock.load() - 1);
  stelmar_motion_sensor_free(handle);
}

}  // namespace
}  // namespace stelmar
