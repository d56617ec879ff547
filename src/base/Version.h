/*
 * Gives the version macros as typed compile-time constants; toString starts from
 * STELMAR_VERSION_TEXT and does not join these numbers, so the two must agree.
 */
#pragma once

#include <cstdint>
#include <string>

#include "base/VersionNumbers.h"

namespace stelmar {

struct Version {
  static constexpr int32_t major = STELMAR_VERSION_MAJOR;
  static constexpr int32_t minor = STELMAR_VERSION_MINOR;
  static constexpr int32_t patch = STELMAR_VERSION_PATCH;
  static constexpr const char* name = "default";

  // "2.28.2", or "2.28.2 default" with the name.
  static std::string toString(bool withName);
};

}  // namespace stelmar
