#pragma once

#include <cstdint>
#include <string>

namespace stelmar {

struct Version {
  static constexpr int32_t major = 2;
  static constexpr int32_t minor = 28;
  static constexpr int32_t patch = 2;
  static constexpr const char* name = "default";

  // "2.28.2", or "2.28.2 default" with the name.
  static std::string toString(bool withName);
};

}  // namespace stelmar
