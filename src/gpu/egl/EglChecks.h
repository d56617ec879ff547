#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Exception.h"

namespace stelmar {

// The name of an EGL error code ("EGL_BAD_ALLOC"), or "Unknown ERROR CODE: " with the
// code in decimal for a value that is none of them.
std::string eglErrorName(int32_t error);
// The name and the code as EGL's own headers write it: "EGL_NOT_INITIALIZED, 0x3001".
std::string eglErrorText(int32_t error);

// An EGL call that failed while a backend was being made. It is raised without a
// printed line: only the code that asked for a GPU context knows what needed it (a
// render mode, a test) and says so once, with reason().
class EglFailure : public Exception {
 public:
  EglFailure(const std::string& message, std::string reason) : Exception(message), reason_(std::move(reason)) {}
  // What went wrong, for a sentence of the caller's: "eglInitialize failed with
  // EGL_NOT_INITIALIZED (0x3001)".
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

// Checks of EGL results. A failure raises a message that starts with the operation's
// name and carries the EGL error by number and by name. The Expect forms print it at
// level 5 first (via Debug::error, without a class), for teardown, where nobody else
// could; the Require forms raise an unprinted EglFailure, for creation.
void eglExpectStatus(int32_t actual, int32_t expected, std::string_view operation);
void eglExpectTrue(bool condition, std::string_view operation);
void eglRequireStatus(int32_t actual, int32_t expected, std::string_view operation);
void eglRequireTrue(bool condition, std::string_view operation);

}  // namespace stelmar
