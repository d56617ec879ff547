#pragma once

#include <cstdarg>
#include <string>

namespace stelmar {

// printf-style formatting into a string sized from what is printed, so no format can
// overrun a buffer. The compiler checks the arguments against the format.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace stelmar
