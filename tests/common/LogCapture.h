#pragma once

// The one log capture of the test suites: collects every line printed at or above a
// level (0, every line, by default) while it lives, from any thread, and restores the
// previous level and printer afterwards.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "base/Debug.h"
#include "base/Owner.h"

namespace stelmar {

class LogCapture {
 public:
  explicit LogCapture(int32_t level = 0) : previousLevel_(Debug::getLevel()) {
    Debug::setLevel(level);
    Debug::registerCallback(&LogCapture::print, this, Owner::Stack);
  }
  ~LogCapture() {
    Debug::registerCallback(nullptr, nullptr, Owner::Stack);
    Debug::setLevel(previousLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // Whether a line holds the text.
  bool contains(const std::string& text) const { return countContaining(text) > 0; }
  // Lines that hold the text.
  int32_t countContaining(const std::string& text) const {
    int32_t n = 0;
    for (const std::string& line : lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Lines equal to the line.
  int32_t countOf(const std::string& line) const {
    int32_t n = 0;
    for (const std::string& l : lines()) n += l == line ? 1 : 0;
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  static void print(const char* message, void* context) {
    auto* self = static_cast<LogCapture*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.emplace_back(message);
  }

  int32_t previousLevel_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Death tests read standard error, while the default printer writes to standard output
// unflushed; the dying process prints through this instead.
inline void printToStderr() {
  Debug::registerCallback([](const char* message, void*) { std::fprintf(stderr, "%s\n", message); }, nullptr,
                          Owner::Static);
}

}  // namespace stelmar
