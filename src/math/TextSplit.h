#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stelmar::text {

// The pieces between every occurrence of the separator (an empty separator gives the
// whole text as one piece); empty text gives no pieces.
inline std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  while (true) {
    const size_t end = separator.empty() ? std::string_view::npos : text.find(separator, start);
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + separator.size();
  }
}

// The texts of elements 0 to count - 1 joined by the separator; empty for no elements.
template <typename TextOf>
std::string join(int32_t count, std::string_view separator, TextOf textOf) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += textOf(i);
  }
  return text;
}

}  // namespace stelmar::text
