#pragma once

// The log the way a host sees it: through the stelmar_debug_* exports only.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "stelmar.h"

namespace c_api_test {

// Collects every line printed at or above a level while it lives, from any thread, and
// puts the previous level back afterwards. The callback takes no context, so one log
// at a time is active. The exports lift a level below 2 to 2, so 2 is every line.
class HostLog {
 public:
  explicit HostLog(int level = 2) : previousLevel_(stelmar_debug_get_level()) {
    active().store(this);
    stelmar_debug_set_level(level);
    stelmar_debug_register_callback(&HostLog::record);
  }
  ~HostLog() {
    stelmar_debug_register_callback(nullptr);
    stelmar_debug_set_level(previousLevel_);
    active().store(nullptr);
  }
  HostLog(const HostLog&) = delete;
  HostLog& operator=(const HostLog&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // Whether a line holds the text.
  bool contains(const std::string& text) const {
    for (const std::string& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static std::atomic<HostLog*>& active() {
    static std::atomic<HostLog*> log{nullptr};
    return log;
  }
  static void record(const char* message, void*) {
    HostLog* self = active().load();
    if (self == nullptr) return;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.emplace_back(message);
  }

  int previousLevel_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Death tests read standard error, while the library's own printer writes to standard
// output unflushed; the dying process prints through this instead.
inline void printToStderr(const char* message, void*) { std::fprintf(stderr, "%s\n", message); }

}  // namespace c_api_test
