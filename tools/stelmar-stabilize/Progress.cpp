/*
 * Prints progress from within the caller's own update calls, throttled by a steady clock; no timer
 * runs, so a slow frame delays the next line.
 */
#include "Progress.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

// last_ can copy start_ because the class declares it later.
Progress::Progress(size_t total, bool enabled)
    : total_(total), enabled_(enabled), terminal_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {}

double Progress::elapsedSeconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

void Progress::update(size_t done) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double sinceLast = std::chrono::duration<double>(now - last_).count();
  // The first second's wait also keeps the divisor of the rate away from zero.
  if (elapsed < 1.0 || sinceLast < (terminal_ ? 0.2 : 5.0)) return;
  last_ = now;
  const double rate = static_cast<double>(done) / elapsed;
  // Capped at a year, so the conversion to an integer below always has a value.
  const double left =
      rate > 0.0 && total_ > done ? std::min(static_cast<double>(total_ - done) / rate, 3.2e7) : 0.0;
  const long long whole = static_cast<long long>(left);
  // The erase sequence clears what a longer previous line left behind. 125 seconds left prints as
  // 2:05.
  std::fprintf(stderr, "%s%zu of %zu frames, %.1f frames/s, %lld:%02lld left%s", terminal_ ? "\r" : "", done, total_,
               rate, whole / 60, whole % 60, terminal_ ? "\033[K" : "\n");
  std::fflush(stderr);
  lineOpen_ = terminal_;
}

void Progress::finish() {
  // A second call prints nothing, as the flag is cleared.
  if (lineOpen_) std::fputc('\n', stderr);
  lineOpen_ = false;
}
