#pragma once

#include <string>
#include <string_view>

namespace stelmar {

// Replaces every occurrence of the token, left to right; replaced text is not scanned
// again. The format operations of the time values apply their tokens with it in a
// fixed order, so a longer token must come before its prefixes.
inline void replaceAll(std::string& text, std::string_view token, std::string_view value) {
  if (token.empty()) {
    return;
  }
  size_t at = 0;
  while ((at = text.find(token, at)) != std::string::npos) {
    text.replace(at, token.size(), value);
    at += value.size();
  }
}

}  // namespace stelmar
