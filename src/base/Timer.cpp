#include "base/Timer.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace stelmar {

bool Timer::hasRun() const {
  constexpr double kEpsilon = 2.220446049250313e-16;
  return !(std::fabs(start_) < kEpsilon && std::fabs(end_) < kEpsilon);
}

void Timer::update() {
  if (last_ < min_) min_ = last_;
  if (last_ > max_) max_ = last_;
  ++count_;
  total_ += last_;
  average_ = total_ / count_;
}

void Timer::reset() {
  min_ = std::numeric_limits<double>::infinity();
  start_ = end_ = last_ = total_ = max_ = average_ = 0;
  count_ = 0;
}

void Timer::time(TimeSpan* out, const std::function<void()>& function) {
  start();
  function();
  const TimeSpan elapsed = stop();
  if (out != nullptr) *out = elapsed;
}

double WallTimer::now() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void WallTimer::start() { start_ = now(); }

TimeSpan WallTimer::stop() {
  end_ = now();
  last_ = end_ - start_;
  update();
  return TimeSpan::fromMicroseconds(last_);
}

void CpuTimer::start() { start_ = static_cast<double>(std::clock()); }

TimeSpan CpuTimer::stop() {
  end_ = static_cast<double>(std::clock());
  last_ = (end_ - start_) * 1000.0 / static_cast<double>(CLOCKS_PER_SEC);
  update();
  return TimeSpan::fromMilliseconds(last_);
}

}  // namespace stelmar
