#include "gpu/egl/EglChecks.h"

#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "gpu/egl/EglCalls.h"

namespace stelmar {

void eglExpectStatus(int32_t actual, int32_t expected, std::string_view operation) {
  if (actual == expected) {
    return;
  }
  const int32_t error = eglCalls().getError();
  std::string message(operation);
  message += format(" failed! Expected status %u but got %u. eglError=%d", static_cast<unsigned>(expected),
                    static_cast<unsigned>(actual), error);
  Debug::error(message);
}

void eglExpectTrue(bool condition, std::string_view operation) {
  if (condition) {
    return;
  }
  const int32_t error = eglCalls().getError();
  std::string message(operation);
  message += format(" failed with eglError=%d", error);
  Debug::error(message);
}

}  // namespace stelmar
