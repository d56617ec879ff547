#pragma once

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace stelmar {

// The fields of a line of the recording formats, split at every single space: two
// spaces in a row give an empty field, which no number parses from.
inline std::vector<std::string_view> splitAtSpaces(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t space = line.find(' ', start);
    if (space == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, space - start));
    start = space + 1;
  }
}

// The whole field as one number; false (value untouched) for anything else, so a
// recording written by another program cannot slip a partial number through.
template <typename Number>
bool parseField(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  Number parsed{};
  const std::from_chars_result result = std::from_chars(text.data(), end, parsed);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

}  // namespace stelmar
