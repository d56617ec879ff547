#pragma once

#include <cstdint>
#include <string>

namespace stelmar {

// The name of a GL error or framebuffer status code; codes without a name give
// "ERROR CODE: " and the decimal value.
std::string glErrorName(uint32_t code);

// The extension string of the current GL context (a current context is required).
std::string glExtensions();

// Whether the extension string contains the name anywhere, also inside a longer name
// (GL_EXT_YUV matches GL_EXT_YUV_target).
bool hasGlExtension(const std::string& name);

}  // namespace stelmar
