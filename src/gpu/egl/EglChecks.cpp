/*
 * Turns the results of EGL calls into messages and failures. Each check returns at once on
 * success; otherwise it reads the error through the eglCalls table and puts the operation's name
 * in front of it. The Expect forms pass the message to Debug::error, while the Require forms throw
 * an EglFailure that also carries a shorter reason.
 */
#include "gpu/egl/EglChecks.h"

#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "gpu/egl/EglCalls.h"

namespace stelmar {
namespace {

// The error codes of EGL 1.5, in code order from EGL_SUCCESS (0x3000).
constexpr const char* kErrorNames[] = {
    "EGL_SUCCESS",         "EGL_NOT_INITIALIZED",     "EGL_BAD_ACCESS",        "EGL_BAD_ALLOC",
    "EGL_BAD_ATTRIBUTE",   "EGL_BAD_CONFIG",          "EGL_BAD_CONTEXT",       "EGL_BAD_CURRENT_SURFACE",
    "EGL_BAD_DISPLAY",     "EGL_BAD_MATCH",           "EGL_BAD_NATIVE_PIXMAP", "EGL_BAD_NATIVE_WINDOW",
    "EGL_BAD_PARAMETER",   "EGL_BAD_SURFACE",         "EGL_CONTEXT_LOST",
};
// Subtracting this from a code gives its index in kErrorNames, so the table must stay gapless:
// 0x3001 is entry 1.
constexpr int32_t kFirstError = 0x3000;
constexpr int32_t kErrorCount = static_cast<int32_t>(sizeof(kErrorNames) / sizeof(kErrorNames[0]));

std::string statusMessage(int32_t actual, int32_t expected, std::string_view operation, int32_t error) {
  std::string message(operation);
  message += format(" failed! Expected status %u but got %u. eglError=%d (%s)", static_cast<unsigned>(expected),
                    static_cast<unsigned>(actual), error, eglErrorText(error).c_str());
  return message;
}

std::string conditionMessage(std::string_view operation, int32_t error) {
  std::string message(operation);
  message += format(" failed with eglError=%d (%s)", error, eglErrorText(error).c_str());
  return message;
}

// Gives, for instance, "eglInitialize failed (EGL_NOT_INITIALIZED, 0x3001)", without the expected
// and actual status.
std::string reasonOf(std::string_view operation, int32_t error) {
  std::string reason(operation);
  reason += format(" failed (%s)", eglErrorText(error).c_str());
  return reason;
}

}  // namespace

std::string eglErrorName(int32_t error) {
  // The count comes from the table, so the last named code is 0x300E; 0x300F yields "Unknown ERROR
  // CODE: 12303".
  if (error >= kFirstError && error < kFirstError + kErrorCount) return kErrorNames[error - kFirstError];
  return format("Unknown ERROR CODE: %d", error);
}

std::string eglErrorText(int32_t error) { return format("%s, 0x%04X", eglErrorName(error).c_str(), static_cast<unsigned>(error)); }

void eglExpectStatus(int32_t actual, int32_t expected, std::string_view operation) {
  if (actual == expected) return;
  Debug::error(statusMessage(actual, expected, operation, eglCalls().getError()));
}

void eglExpectTrue(bool condition, std::string_view operation) {
  if (condition) return;
  Debug::error(conditionMessage(operation, eglCalls().getError()));
}

void eglRequireStatus(int32_t actual, int32_t expected, std::string_view operation) {
  if (actual == expected) return;
  // Read once into a local: eglGetError resets the stored error, so a second read for the reason
  // could report EGL_SUCCESS.
  const int32_t error = eglCalls().getError();
  throw EglFailure(statusMessage(actual, expected, operation, error), reasonOf(operation, error));
}

void eglRequireTrue(bool condition, std::string_view operation) {
  if (condition) return;
  const int32_t error = eglCalls().getError();
  throw EglFailure(conditionMessage(operation, error), reasonOf(operation, error));
}

}  // namespace stelmar
