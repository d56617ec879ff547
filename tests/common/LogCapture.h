#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/Debug.h"
#include "base/Owner.h"

namespace stelmar {

// Collects every printed line while it lives.
class LogCapture {
 public:
  LogCapture() {
    previousLevel_ = Debug::getLevel();
    Debug::setLevel(0);
    Debug::registerCallback(&LogCapture::print, this, Owner::Stack);
  }
  ~LogCapture() {
    Debug::registerCallback(nullptr, nullptr, Owner::Stack);
    Debug::setLevel(previousLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& text) const {
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static void print(const char* message, void* context) {
    static_cast<LogCapture*>(context)->lines_.push_back(message);
  }
  std::vector<std::string> lines_;
  int32_t previousLevel_ = 2;
};

// Death tests read standard error, while the default printer writes to standard output
// unflushed; the dying process prints through this instead.
inline void printToStderr() {
  Debug::registerCallback([](const char* message, void*) { std::fprintf(stderr, "%s\n", message); }, nullptr,
                          Owner::Static);
}

}  // namespace stelmar
