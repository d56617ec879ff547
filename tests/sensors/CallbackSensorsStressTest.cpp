#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sensors/CallbackSensors.h"
#include "TempDir.h"

namespace stelmar {
namespace {

// Samples every 10 ticks within the requested window; safe to call from any thread.
AngularVelocityMeasurements* windowSamples(DateTime start, TimeSpan length) {
  auto* set = new AngularVelocityMeasurements();
  const uint64_t first = (start.ticks() + 9) / 10 * 10;
  for (uint64_t t = first; t <= start.ticks() + static_cast<uint64_t>(length.ticks()); t += 10) {
    set->add(AngularVelocityMeasurement::create({0.0f, 0.0f, 1.0f}, DateTime::fromTicks(t)));
  }
  return set;
}

// Two threads read overlapping windows of one logging sensor (the graph worker and a
// host thread of the blur interface) while a third saves its log.
TEST(CallbackSensorsStress, ConcurrentReadsAndSavesLogEachSampleOnce) {
  GyroSensor sensor(&windowSamples, TimeSpan::fromTicks(10));
  sensor.setLogging(true);
  std::atomic<int> readersDone{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&sensor, &readersDone, r] {
      for (uint64_t i = 0; i < 400; ++i) {
        sensor.measurementsBetween(DateTime::fromTicks(10 + i * 50 + static_cast<uint64_t>(r) * 20),
                                   TimeSpan::fromTicks(100));
      }
      readersDone.fetch_add(1);
    });
  }
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string prefix = dir.file("stress_callback");
  std::vector<uint64_t> logged;
  auto collect = [&] {
    sensor.save(prefix);
    std::ifstream in(prefix + ".angularVelocityData");
    uint64_t ticks = 0;
    std::string rest;
    while (in >> ticks && std::getline(in, rest)) logged.push_back(ticks);
  };
  while (readersDone.load() < 2) collect();
  for (std::thread& t : readers) t.join();
  collect();

  const std::set<uint64_t> distinct(logged.begin(), logged.end());
  EXPECT_EQ(distinct.size(), logged.size());
  EXPECT_FALSE(logged.empty());
}

}  // namespace
}  // namespace stelmar
