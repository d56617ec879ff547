/*
 * Cuts a text at its commas and reads numbers from the parts by index.
 */
#include "geometry/TextParts.h"

#include <cstdlib>

#include "math/Saturate.h"

namespace stelmar::text {

// Gives one part more than there are commas: "1,,3" gives "1", "" and "3".
std::vector<std::string> splitAtComma(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

float floatPart(const std::vector<std::string>& parts, size_t index) {
  if (index >= parts.size()) return 0.0f;
  return std::strtof(parts[index].c_str(), nullptr);
}

int32_t intPart(const std::vector<std::string>& parts, size_t index) {
  if (index >= parts.size()) return 0;
  // Where long has 64 bits, "3000000000" parses in full and becomes 2147483647 here.
  return saturateToInt32(static_cast<int64_t>(std::strtol(parts[index].c_str(), nullptr, 10)));
}

}  // namespace stelmar::text
