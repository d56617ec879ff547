/*
 * Keeps the process-wide list of named timers behind one mutex and reports their times in
 * milliseconds, while the timers count in microseconds. Creating, freeing, resetting and printing
 * all go through that list, whose unique_ptrs own the profilers, so the pointers handed out are
 * only borrowed. A ProfilingLog borrows such pointers too and compares their averages with
 * deadlines read from a text file. Its profilers must therefore stay alive for as long as the log
 * is saved or checked.
 */
#include "base/Profiler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// Guarded although profilers belong to one thread: the lock costs nothing next to a
// profiler's own work and keeps a stray second thread from corrupting the list.
struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<Profiler>> profilers;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::string trimmed(const std::string& text) {
  const char* kBlank = " \r\n\t";
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return "";
  // Cannot fail here, since a non-blank character was found above. For " ab\n", first is 1 and
  // last is 2, so two characters are kept.
  const size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last + 1 - first);
}

}  // namespace

Profiler* Profiler::create(const std::string& name) {
  auto profiler = std::unique_ptr<Profiler>(new Profiler(name));
  // Taken before the move below, which leaves the unique_ptr empty.
  Profiler* raw = profiler.get();
  std::lock_guard<std::mutex> guard(registry().mutex);
  registry().profilers.push_back(std::move(profiler));
  return raw;
}

void Profiler::free(Profiler* profiler) {
  std::lock_guard<std::mutex> guard(registry().mutex);
  auto& list = registry().profilers;
  // Compares addresses without dereferencing the argument, so null or a pointer that is not in the
  // list changes nothing.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == profiler; });
  if (it != list.end()) list.erase(it);
}

void Profiler::printAll(const LineFunction& function) {
  // The lines are built under the lock but delivered after it is released. The callback may thus
  // use the registry itself; with the non-recursive mutex still held, that would deadlock.
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> guard(registry().mutex);
    for (const auto& p : registry().profilers) {
      lines.push_back(p->name_ + format(" Time: %.3f", static_cast<float>(p->timer_.last() / 1000.0)) +
                      format(" Average: %.3f", static_cast<float>(p->timer_.average() / 1000.0)));
    }
  }
  for (const std::string& line : lines) function(line);
}

void Profiler::printLine(const std::string& line) { Debug::print(line, 1); }

void Profiler::writeAll(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    Debug::error(format("Profiler: cannot create %s", path.c_str()));
  }
  printAll([file](const std::string& line) { std::fprintf(file, "%s\n", line.c_str()); });
  std::fclose(file);
}

void Profiler::resetAll() {
  std::lock_guard<std::mutex> guard(registry().mutex);
  for (const auto& p : registry().profilers) p->timer_.reset();
}

void Profiler::freeAll() {
  std::lock_guard<std::mutex> guard(registry().mutex);
  registry().profilers.clear();
}

int32_t Profiler::liveCount() {
  std::lock_guard<std::mutex> guard(registry().mutex);
  return static_cast<int32_t>(registry().profilers.size());
}

// Only the time between start and stop counts towards the duration, and a positive duration gives
// at least one call. Ten calls totalling 50 ms answer 50 / (10 * 1000) = 0.005 seconds.
double Profiler::benchmark(const std::function<void()>& function, TimeSpan duration) {
  WallTimer timer;
  TimeSpan total = TimeSpan::zero();
  int64_t count = 0;
  while (total < duration) {
    timer.start();
    function();
    total = total + timer.stop();
    ++count;
  }
  return static_cast<double>(total.totalMilliseconds()) / (static_cast<double>(count) * 1000.0);
}

void ProfilingLog::add(Profiler* profiler) {
  // Nulls are dropped here because saveTo and check dereference each entry untested.
  if (profiler != nullptr) profilers_.push_back(profiler);
}

void ProfilingLog::save() const { saveTo(format("/data/media/0/DCIM/Camera/%s.log", name_.c_str())); }

void ProfilingLog::saveTo(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    Debug::error(format("ProfilingLog: cannot create %s", path.c_str()));
  }
  for (Profiler* p : profilers_) {
    std::fprintf(file, "%s>%f|\n", p->name().c_str(), p->average());
  }
  std::fclose(file);
}

void ProfilingLog::check(const std::string& path) const {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    text.assign(buffer, n);
    std::fclose(file);
  }
  std::vector<std::string> entries;
  size_t from = 0;
  for (size_t bar; (bar = text.find('|', from)) != std::string::npos; from = bar + 1) {
    entries.push_back(text.substr(from, bar - from));
  }
  // Keeps the text after the last bar, so a final entry needs no closing bar. After a closing bar
  // this is just the line break, which trims to an empty entry.
  entries.push_back(text.substr(from));

  for (Profiler* p : profilers_) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      const std::string entry = trimmed(*it);
      const size_t arrow = entry.find('>');
      if (entry.substr(0, arrow) != p->name()) continue;
      // Deadlines are in milliseconds and averages in microseconds: "blur>2.5" allows an average
      // up to 2500. An entry without an arrow has deadline 0, so any positive average exceeds it.
      const double deadline = arrow == std::string::npos ? 0.0 : std::strtod(entry.c_str() + arrow + 1, nullptr);
      if (p->average() > deadline * 1000.0) {
        Debug::error(format("Profiler(%s) timed out. Time: %fms, Deadline: %fms", p->name().c_str(),
                            p->average() / 1000.0, deadline));
      }
      entries.erase(it);  // a later profiler of the same name matches the next entry
      // The erase invalidated the iterator, so the loop must not advance it.
      break;
    }
  }
}

Module& profilerModule() {
  static Module module("Profiler", {}, [] {
    CleanupRegistry::registerClosure(Closure<>{[](void*) { Profiler::freeAll(); }, nullptr, Owner::Receiver}, 0);
  });
  return module;
}

}  // namespace stelmar
