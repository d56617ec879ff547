#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/Debug.h"
#include "base/Exception.h"

namespace stelmar {

// Runs fn and checks that it raised exactly the given message.
inline void expectError(const std::function<void()>& fn, const std::string& message) {
  const int32_t level = Debug::getLevel();
  Debug::setLevel(6);  // the raise matters here, not the printed line
  try {
    fn();
    ADD_FAILURE() << "expected the error: " << message;
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
  Debug::setLevel(level);
}

// A fresh directory under /tmp, removed with everything below it at the end.
class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/stelmar-draw-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
  }
  ~TempDirectory() {
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "could not remove " << path_;
    }
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace stelmar
