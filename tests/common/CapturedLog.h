/*
 * Redirects the debug printer into a list of lines for the lifetime of one object, then puts the
 * level back. The callback finds its list through a static pointer, so only one instance may live
 * at a time.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Debug.h"

namespace stelmar {

// Collects every message at every level while it lives.
class CapturedLog {
 public:
  CapturedLog() : level_(Debug::getLevel()) {
    // Set before the callback is registered, which dereferences this pointer on each message.
    current() = &lines;
    Debug::setLevel(0);
    Debug::registerCallback([](const char* message, void*) { current()->emplace_back(message); }, nullptr,
                            Owner::Static);
  }
  ~CapturedLog() {
    Debug::registerCallback(nullptr, nullptr, Owner::Static);
    Debug::setLevel(level_);
    current() = nullptr;
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  bool contains(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;

 private:
  static std::vector<std::string>*& current() {
    static std::vector<std::string>* lines = nullptr;
    return lines;
  }
  int32_t level_;
};

}  // namespace stelmar
