#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "base/TimeSpan.h"

namespace stelmar {

// A stopwatch with running statistics of the intervals it measured. A timer belongs to
// the thread that uses it.
class Timer {
 public:
  virtual ~Timer() = default;

  virtual void start() = 0;
  // Ends the interval, adds it to the statistics and answers its length.
  virtual TimeSpan stop() = 0;

  bool hasRun() const;
  // Adds `last` to the statistics.
  void update();
  void reset();

  // start; call; stop into out (when out is not null).
  void time(TimeSpan* out, const std::function<void()>& function);

  double startReading() const { return start_; }
  double endReading() const { return end_; }
  double last() const { return last_; }
  double total() const { return total_; }
  int32_t count() const { return count_; }
  double min() const { return min_; }
  double max() const { return max_; }
  double average() const { return average_; }

 protected:
  Timer() { reset(); }

  double start_ = 0;
  double end_ = 0;
  double last_ = 0;
  double total_ = 0;
  int32_t count_ = 0;
  double min_ = std::numeric_limits<double>::infinity();
  double max_ = 0;
  double average_ = 0;
};

// Measures in microseconds of a monotonic clock, so an interval never goes negative or
// wraps when the wall clock is set.
class WallTimer final : public Timer {
 public:
  void start() override;
  TimeSpan stop() override;
  // The clock reading in microseconds.
  static double now();
};

// Measures processor time of the process; intervals are in milliseconds.
class CpuTimer final : public Timer {
 public:
  void start() override;
  TimeSpan stop() override;
};

}  // namespace stelmar
