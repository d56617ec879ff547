#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stelmar::text {

// The comma-separated texts of the geometry values. Each part is read the way the C
// library reads a number: leading blanks skipped, trailing characters ignored, and a
// part without a number (or a part that is missing) gives 0.
std::vector<std::string> splitAtComma(std::string_view text);
float floatPart(const std::vector<std::string>& parts, size_t index);
// strtol in base 10, saturated to 32 bits.
int32_t intPart(const std::vector<std::string>& parts, size_t index);

// A negative count of decimals would make an invalid format; it prints as 0.
inline int decimalsForFormat(int32_t decimals) { return decimals < 0 ? 0 : decimals; }

}  // namespace stelmar::text
