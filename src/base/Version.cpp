/*
 * Builds the version text, adding a space and the name on request.
 */
#include "base/Version.h"

namespace stelmar {

std::string Version::toString(bool withName) {
  std::string text = STELMAR_VERSION_TEXT;
  if (withName) {
    text += " ";
    text += name;
  }
  return text;
}

}  // namespace stelmar
