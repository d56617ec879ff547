#pragma once

#include <cstdint>
#include <string_view>

namespace stelmar {

// Checks of EGL results during context creation and teardown. A failure raises (via
// Debug::error, without a class) a message that starts with the operation's name and
// carries the EGL error number.
void eglExpectStatus(int32_t actual, int32_t expected, std::string_view operation);
void eglExpectTrue(bool condition, std::string_view operation);

}  // namespace stelmar
