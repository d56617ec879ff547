#pragma once

#include <stdexcept>
#include <string>

// Bad outside input (a file, a row, a frame): the message names the file and, where
// there is one, the line. The host loop catches it, finishes the frames already handed
// to the library and then reports it.
class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// "FILE:LINE: what", the form compilers use, so editors can jump to the line.
inline std::string at(const std::string& file, size_t line, const std::string& what) {
  return file + ":" + std::to_string(line) + ": " + what;
}
