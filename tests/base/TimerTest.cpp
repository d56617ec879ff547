/*
 * Exercises chained event handlers, the wall-clock and processor timers, and the profilers built
 * on such timers. Real time cannot be predicted, so the timing checks use bounds that hold on a
 * slow machine, or compare values of one measurement with each other. Profilers live in a registry
 * shared by the whole process, which the fixture empties after each of its tests; the fixture also
 * supplies a temporary directory for the log files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Debug.h"
#include "base/Event.h"
#include "base/Profiler.h"
#include "base/Timer.h"
#include "Raises.h"
#include "TempDir.h"

namespace stelmar {
namespace {

using namespace std::chrono_literals;

// Each added handler goes in front of those added before it, while the one given to the
// constructor stays at the end: adding A, B, C to H runs C, B, A, H.
TEST(Event, HandlersRunNewestFirstAndTheHeadLast) {
  std::string order;
  Event head([&] { order += "H"; });
  head.add([&] { order += "A"; }).add([&] { order += "B"; }).add([&] { order += "C"; });
  head.call();
  EXPECT_EQ(order, "CBAH");

  // No handler is given at construction, so the call must cope with an empty head. The sum 2 + 10
  // * 2 = 22 shows that both handlers ran, not in which order.
  Event1<int> one;
  int sum = 0;
  one.append([&](int* v) { sum += *v; }).append([&](int* v) { sum += 10 * *v; });
  int value = 2;
  one.call(&value);
  EXPECT_EQ(sum, 22);

  Event2<int, int> two([&](int* a, int* b) { sum = *a * *b; });
  int a = 3, b = 4;
  two.call(&a, &b);
  EXPECT_EQ(sum, 12);
}

TEST(Timer, StatisticsOfIntervals) {
  WallTimer timer;
  EXPECT_FALSE(timer.hasRun());
  // Before the first interval the minimum is infinite, so whatever is measured first replaces it.
  EXPECT_TRUE(std::isinf(timer.min()));
  timer.start();
  EXPECT_TRUE(timer.hasRun());
  std::this_thread::sleep_for(5ms);
  const TimeSpan first = timer.stop();
  // sleep_for waits at least the given time, so only a lower bound is certain.
  EXPECT_GE(first, TimeSpan::fromMilliseconds(5));
  EXPECT_EQ(timer.count(), 1);
  EXPECT_EQ(timer.min(), timer.last());
  EXPECT_EQ(timer.max(), timer.last());
  EXPECT_EQ(timer.total(), timer.last());
  EXPECT_EQ(timer.average(), timer.last());
  // last() is in microseconds for this timer; for the processor timer below it is in milliseconds.
  EXPECT_EQ(first, TimeSpan::fromMicroseconds(timer.last()));

  TimeSpan second;
  // Runs the action as one interval and stores its length through the pointer, so the count goes
  // up by one.
  timer.time(&second, [] {});
  EXPECT_EQ(timer.count(), 2);
  EXPECT_LE(timer.min(), timer.max());
  EXPECT_DOUBLE_EQ(timer.average(), timer.total() / 2);
  timer.reset();
  EXPECT_EQ(timer.count(), 0);
  EXPECT_FALSE(timer.hasRun());
}

TEST(Timer, CpuTimerCountsProcessorMilliseconds) {
  CpuTimer timer;
  timer.start();
  // Spin until the process has used 20 ms of processor time by its own clock: a loop
  // bounded by wall time gets next to no processor time on a loaded machine.
  const std::clock_t begin = std::clock();
  const std::clock_t until = begin + static_cast<std::clock_t>(CLOCKS_PER_SEC / 50);
  // volatile makes each addition real work that the optimizer cannot drop.
  volatile double x = 0;
  while (std::clock() < until) x = x + 1;
  const TimeSpan busy = timer.stop();
  // At least the 20 ms spun (the timer started first); other threads of the process
  // could add some, never seconds.
  EXPECT_GE(timer.last(), 20.0);
  // The two bounds also fix the unit: 20 ms would read 0.02 in seconds and 20000 in microseconds,
  // and both would fail.
  EXPECT_LT(timer.last(), 2000.0);
  EXPECT_EQ(busy, TimeSpan::fromMilliseconds(timer.last()));
}

class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  // Profilers left over from one test would change the live count and the printed lines of the
  // next.
  void TearDown() override { Profiler::freeAll(); }
  std::string path(const std::string& name) const { return dir_.file(name); }
  TempDir dir_;
};

TEST_F(ProfilerTest, PrintAllFormatsEveryLiveProfiler) {
  Profiler* a = Profiler::create("decode");
  Profiler* b = Profiler::create("warp");
  a->timer().start();
  a->timer().stop();
  std::vector<std::string> lines;
  Profiler::printAll([&](const std::string& line) { lines.push_back(line); });
  // Stops the test on a wrong count, since the lines are indexed next. Lines come in order of
  // creation.
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests for a prefix; the measured time behind it varies from run to run.
  EXPECT_EQ(lines[0].rfind("decode Time: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" Average: "), std::string::npos);
  // A profiler that never ran prints zeros.
  EXPECT_EQ(lines[1], "warp Time: 0.000 Average: 0.000");
  Profiler::free(b);
  EXPECT_EQ(Profiler::liveCount(), 1);
  Profiler::resetAll();
  EXPECT_EQ(a->timer().count(), 0);

  const std::string file = path("all.txt");
  Profiler::writeAll(file);
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "decode Time: 0.000 Average: 0.000");
}

TEST_F(ProfilerTest, BenchmarkAnswersMeanSecondsPerCall) {
  int calls = 0;
  const auto start = std::chrono::steady_clock::now();
  // The second argument is a time budget: with 2 ms per call and 10 ms in all, only a few calls
  // fit.
  const double seconds = Profiler::benchmark(
      [&] {
        ++calls;
        std::this_thread::sleep_for(2ms);
      },
      TimeSpan::fromMilliseconds(10));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(calls, 1);
  EXPECT_GE(seconds, 0.002);
  // A mean call cannot outlast the whole run, however slow the machine.
  EXPECT_LE(seconds, elapsed.count());
  calls = 0;
  // With no time to spend the function is not called, and a mean over no calls is NaN.
  EXPECT_TRUE(std::isnan(Profiler::benchmark([&] { ++calls; }, TimeSpan::zero())));
  EXPECT_EQ(calls, 0);
}

TEST_F(ProfilerTest, CheckRaisesOnlyForAProfilerOverItsDeadline) {
  Profiler* slow = Profiler::create("slow");
  slow->timer().start();
  std::this_thread::sleep_for(3ms);
  slow->timer().stop();
  ProfilingLog log("run");
  log.add(slow);
  // A null profiler is accepted and must not upset saving or checking.
  log.add(nullptr);

  const std::string saved = path("saved.log");
  log.saveTo(saved);
  std::ifstream in(saved);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("slow>", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 2), "|\n");

  // Logs hold name>milliseconds| entries. This one names a different profiler, so "slow" has no
  // deadline to miss.
  const std::string other = path("other.log");
  std::ofstream(other) << " fast>0.001|\n";
  EXPECT_NO_THROW(log.check(other));
  const std::string generous = path("generous.log");
  std::ofstream(generous) << "slow>100000|\n";
  EXPECT_NO_THROW(log.check(generous));
  const std::string tight = path("tight.log");
  // About 3 ms against 0.5 ms must raise, and the tab and space around the entry must not hide it.
  // The temporary stream closes at the end of the statement, so check reads the complete file.
  std::ofstream(tight) << "\tslow>0.5 |\n";
  const std::string message = raisedMessage([&] { log.check(tight); });
  EXPECT_EQ(message.rfind("Profiler(slow) timed out. Time: ", 0), 0u) << message;
  EXPECT_NE(message.find("ms, Deadline: 0.500000ms"), std::string::npos) << message;
  // A log that does not exist sets no deadlines.
  EXPECT_NO_THROW(log.check(path("missing.log")));
}

}  // namespace
}  // namespace stelmar
