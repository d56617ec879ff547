// The version exports.
#include "base/Version.h"
#include "stelmar.h"

extern "C" {

void stelmar_get_version(int32_t* major, int32_t* minor, int32_t* patch) noexcept {
  if (major != nullptr) *major = stelmar::Version::major;
  if (minor != nullptr) *minor = stelmar::Version::minor;
  if (patch != nullptr) *patch = stelmar::Version::patch;
}

const char* stelmar_get_version_name(void) noexcept { return stelmar::Version::name; }

}  // extern "C"
