/*
 * Two fragment programs share one preamble, pasted before each body by string literal
 * concatenation, and differ in how many bytes of an RGBA texel make one output pixel.
 */
#include "gpu/GraphicBufferShaders.h"

namespace stelmar {

// GLSL wants the version directive before any other code, so this text has to lead each program.
#define STELMAR_UNPACK_HEADER                     \
  "#version 300 es\n"                             \
  "precision highp float;\n"                      \
  "precision highp int;\n"                        \
  "uniform highp sampler2D texture0;\n"           \
  "uniform ivec2 viewportOrigin;\n"               \
  "uniform int firstRow;\n"                       \
  "in vec2 fragmentTextureCoordinate;\n"          \
  "out vec4 outColor;\n"

// Pixel x = 6 takes texel 1, channel 2, which is byte 6.
const char* const GraphicBufferShaders::unpackOneFragment = STELMAR_UNPACK_HEADER R"(
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  vec4 texel = texelFetch(texture0, ivec2(p.x / 4, firstRow + p.y), 0);
  outColor = vec4(texel[p.x % 4], 0.0, 0.0, 1.0);
}
)";

// Pixel x = 3 takes texel 1's last two channels, bytes 6 and 7.
const char* const GraphicBufferShaders::unpackTwoFragment = STELMAR_UNPACK_HEADER R"(
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  vec4 texel = texelFetch(texture0, ivec2(p.x / 2, firstRow + p.y), 0);
  outColor = p.x % 2 == 0 ? vec4(texel.rg, 0.0, 1.0) : vec4(texel.ba, 0.0, 1.0);
}
)";

#undef STELMAR_UNPACK_HEADER

}  // namespace stelmar
