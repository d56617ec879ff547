#pragma once

#include <chrono>
#include <cstddef>

// Progress of a run on standard error: nothing during the first second, then one line
// rewritten in place on a terminal (five times a second at most) or a plain line every
// five seconds otherwise, with the frames done, the rate and an estimate of the time left.
class Progress {
 public:
  Progress(size_t total, bool enabled);
  void update(size_t done);
  // Ends the updating line, so the summary starts on a line of its own.
  void finish();
  double elapsedSeconds() const;

 private:
  using Clock = std::chrono::steady_clock;
  size_t total_;
  bool enabled_;
  bool terminal_;
  bool lineOpen_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};
