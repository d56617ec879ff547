/*
 * Turns GL status codes into readable names and answers questions about the extensions of the
 * current context.
 */
#include "gpu/opengl/GlErrors.h"

#include <GLES3/gl3.h>

#include "base/Format.h"

namespace stelmar {

std::string glErrorName(uint32_t code) {
  switch (code) {
    case 0x0500:
      return "GL_INVALID_ENUM";
    case 0x0501:
      return "GL_INVALID_VALUE";
    case 0x0502:
      return "GL_INVALID_OPERATION";
    case 0x0506:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case 0x8CD6:
      return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case 0x8CD7:
      return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case 0x8CD9:
      return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS";
    // For example, 0x0505 gives "ERROR CODE: 1285".
    default:
      return format("ERROR CODE: %u", code);
  }
}

std::string glExtensions() {
  const GLubyte* text = glGetString(GL_EXTENSIONS);
  // glGetString returns null when it fails, and a std::string must not be built from null.
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool hasGlExtension(const std::string& name) { return glExtensions().find(name) != std::string::npos; }

}  // namespace stelmar
