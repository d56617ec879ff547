// The version exports.
#include "api/Version.h"
#include "stelmar.h"

namespace stelmar {

std::string Version::toString(bool withName) {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // The space is added only together with the name, so the short form has no trailing blank.
  if (withName) {
    text += " ";
    text += name;
  }
  return text;
}

}  // namespace stelmar

extern "C" {

// Null pointers are skipped, so a caller may ask for one number alone.
void stelmar_get_version(int32_t* major, int32_t* minor, int32_t* patch) noexcept {
  if (major != nullptr) *major = stelmar::Version::major;
  if (minor != nullptr) *minor = stelmar::Version::minor;
  if (patch != nullptr) *patch = stelmar::Version::patch;
}

// Points to static storage; the caller must not free it.
const char* stelmar_get_version_name(void) noexcept { return stelmar::Version::name; }

}  // extern "C"
