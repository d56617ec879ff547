#pragma once

// The one "raises with this message" helper of the test suites.
#include <functional>
#include <string>

#include "base/Exception.h"

namespace stelmar {

// The message of the stelmar::Exception that running the function raises; "" if none.
inline std::string raisedMessage(const std::function<void()>& function) {
  try {
    function();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace stelmar

// Expects the statement to raise a stelmar::Exception with exactly this message.
#define EXPECT_RAISES(statement, message) EXPECT_EQ(::stelmar::raisedMessage([&] { statement; }), message)
