#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Module.h"
#include "base/TimeSpan.h"
#include "base/Timer.h"

namespace stelmar {

// A named wall timer. Every live profiler is kept in one process-wide list, which owns
// them: Profiler::free takes one out and deletes it, freeAll (run at unload) deletes the
// rest. Profilers are created and freed on one thread.
class Profiler {
 public:
  using LineFunction = std::function<void(const std::string& line)>;

  static Profiler* create(const std::string& name);
  static void free(Profiler* profiler);

  const std::string& name() const { return name_; }
  WallTimer& timer() { return timer_; }
  double average() const { return timer_.average(); }
  void start() { timer_.start(); }
  void stop() { timer_.stop(); }

  // One line per live profiler, in creation order:
  // "<name> Time: <last ms, %.3f> Average: <average ms, %.3f>".
  static void printAll(const LineFunction& function);
  // Prints the line at level 1; a ready-made function for printAll.
  static void printLine(const std::string& line);
  // printAll into the file, one line each.
  static void writeAll(const std::string& path);
  static void resetAll();
  static void freeAll();
  static int32_t liveCount();

  // Runs the function until the measured total reaches the duration; answers the mean
  // seconds per call (0 / 0.0, NaN, when the duration is not positive).
  static double benchmark(const std::function<void()>& function, TimeSpan duration);

 private:
  explicit Profiler(std::string name) : name_(std::move(name)) {}

  std::string name_;
  WallTimer timer_;
};

// A named set of profilers (not owned) whose averages can be saved and checked against
// deadlines.
class ProfilingLog {
 public:
  explicit ProfilingLog(std::string name) : name_(std::move(name)) {}

  void add(Profiler* profiler);
  // Writes "<name>>%f|" lines (averages in microseconds) to
  // "/data/media/0/DCIM/Camera/<log name>.log".
  void save() const;
  void saveTo(const std::string& path) const;
  // Raises "Profiler(%s) timed out. Time: %fms, Deadline: %fms" for the first profiler
  // whose average exceeds the deadline that the file gives for its name.
  void check(const std::string& path) const;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::vector<Profiler*> profilers_;
};

// Registers the cleanup that frees every profiler at unload.
Module& profilerModule();

}  // namespace stelmar
