#include "gpu/ContextShaders.h"

namespace stelmar {

const char* const ContextShaders::quadVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 textureCoordinate;
uniform mat4 transform;
uniform mat4 textureTransform;
out vec2 fragmentTextureCoordinate;
void main() {
  gl_Position = transform * vec4(vertexPosition, 1.0);
  fragmentTextureCoordinate = (textureTransform * vec4(textureCoordinate, 1.0, 1.0)).xy;
}
)";

const char* const ContextShaders::passThroughVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 textureCoordinate;
out vec2 fragmentTextureCoordinate;
void main() {
  gl_Position = vec4(vertexPosition, 1.0);
  fragmentTextureCoordinate = textureCoordinate;
}
)";

// What every pass of the quad vertex program reads and writes.
#define STELMAR_QUAD_FRAGMENT_HEADER              \
  "#version 300 es\n"                             \
  "precision highp float;\n"                      \
  "uniform sampler2D texture0;\n"                 \
  "in vec2 fragmentTextureCoordinate;\n"          \
  "out vec4 outColor;\n"

// Full-range BT.601, chroma before its 0.5 offset.
#define STELMAR_RGB_TO_YUV                           \
  "const mat4 rgbToYuv = mat4(\n"                   \
  "    0.299, -0.168736, 0.5, 0.0,\n"               \
  "    0.587, -0.331264, -0.418688, 0.0,\n"         \
  "    0.114, 0.5, -0.081312, 0.0,\n"               \
  "    0.0, 0.0, 0.0, 1.0);\n"

const char* const ContextShaders::copyFragment = STELMAR_QUAD_FRAGMENT_HEADER R"(
void main() {
  outColor = texture(texture0, fragmentTextureCoordinate);
}
)";

const char* const ContextShaders::monochromeToGreyFragment = STELMAR_QUAD_FRAGMENT_HEADER R"(
void main() {
  float c = texture(texture0, fragmentTextureCoordinate).r;
  outColor = vec4(c, c, c, 1.0);
}
)";

// Full-range BT.601.
const char* const ContextShaders::yuvToRgbaFragment = STELMAR_QUAD_FRAGMENT_HEADER R"(
uniform sampler2D texture1;
const mat4 yuvToRgb = mat4(
    1.0, 1.0, 1.0, 0.0,
    -0.000001218894189, -0.344135678165337, 1.772000066073816, 0.0,
    1.401999588657340, -0.714136155581812, 0.000000406298063, 0.0,
    0.0, 0.0, 0.0, 1.0);
void main() {
  float y = texture(texture0, fragmentTextureCoordinate).r;
  vec2 uv = texture(texture1, fragmentTextureCoordinate).rg - vec2(0.5);
  outColor = yuvToRgb * vec4(y, uv, 1.0);
}
)";

const char* const ContextShaders::rgbaToYuvaFragment = STELMAR_QUAD_FRAGMENT_HEADER STELMAR_RGB_TO_YUV R"(
void main() {
  outColor = rgbToYuv * texture(texture0, fragmentTextureCoordinate) + vec4(0.0, 0.5, 0.5, 0.0);
}
)";

const char* const ContextShaders::rgbaToUvFragment = STELMAR_QUAD_FRAGMENT_HEADER STELMAR_RGB_TO_YUV R"(
void main() {
  vec4 yuva = rgbToYuv * texture(texture0, fragmentTextureCoordinate) + vec4(0.0, 0.5, 0.5, 0.0);
  outColor = yuva.yzww;
}
)";

#undef STELMAR_RGB_TO_YUV
#undef STELMAR_QUAD_FRAGMENT_HEADER

const char* const ContextShaders::packVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 textureCoordinate;
uniform mat4 transform;
out vec2 fragmentTextureCoordinate;
void main() {
  fragmentTextureCoordinate = textureCoordinate;
  gl_Position = transform * vec4(vertexPosition, 1.0);
}
)";

// The packing passes fetch texels by integer position instead of sampling at offsets
// in units of the image width: a sampled position drifts off the texel centres when the
// packed row is wider than the image, and then bytes of the row come from the wrong
// texel. Output pixel x of a viewport row holds texels k x to k x + k - 1 of the same
// image row; positions past the right edge repeat the edge texel.
#define STELMAR_PACK_HEADER                       \
  "#version 300 es\n"                             \
  "precision highp float;\n"                      \
  "precision highp int;\n"                        \
  "uniform highp sampler2D texture0;\n"           \
  "uniform ivec2 viewportOrigin;\n"               \
  "in vec2 fragmentTextureCoordinate;\n"          \
  "out vec4 outColor;\n"

const char* const ContextShaders::packFourFragment = STELMAR_PACK_HEADER R"(
float texel(ivec2 last, int x, int y) {
  return texelFetch(texture0, ivec2(min(x, last.x), min(y, last.y)), 0).r;
}
void main() {
  ivec2 last = textureSize(texture0, 0) - 1;
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  int x = p.x * 4;
  outColor = vec4(texel(last, x, p.y), texel(last, x + 1, p.y), texel(last, x + 2, p.y), texel(last, x + 3, p.y));
}
)";

const char* const ContextShaders::packTwoFragment = STELMAR_PACK_HEADER R"(
vec2 texel(ivec2 last, int x, int y) {
  return texelFetch(texture0, ivec2(min(x, last.x), min(y, last.y)), 0).rg;
}
void main() {
  ivec2 last = textureSize(texture0, 0) - 1;
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  int x = p.x * 2;
  outColor = vec4(texel(last, x, p.y), texel(last, x + 1, p.y));
}
)";

// "paddingOffset" is the share of a packed row (in bytes) that the target's padding
// takes; the image's texels shift right by it, and a texel that falls left of the row
// wraps to the end of the row "rowUnit" (a share of the height) above.
const char* const ContextShaders::paddedPackTwoFragment = STELMAR_PACK_HEADER R"(
uniform float paddingOffset;
uniform float rowUnit;
uniform ivec2 viewportSize;
vec2 texel(ivec2 size, int x, int y) {
  if (x < 0) {
    x += size.x;
    y -= int(round(rowUnit * float(size.y)));
  }
  return texelFetch(texture0, clamp(ivec2(x, y), ivec2(0), size - 1), 0).rg;
}
void main() {
  ivec2 size = textureSize(texture0, 0);
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  int shift = int(round(paddingOffset * float(viewportSize.x * 2)));
  int x = p.x * 2 - shift;
  outColor = vec4(texel(size, x, p.y), texel(size, x + 1, p.y));
}
)";

#undef STELMAR_PACK_HEADER

const char* const ContextShaders::lineVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 vertexPosition;
uniform mat4 transform;
void main() {
  gl_Position = transform * vec4(vertexPosition, 0.0, 1.0);
}
)";

const char* const ContextShaders::pointVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 vertexPosition;
uniform float pointSize;
uniform mat4 transform;
void main() {
  gl_PointSize = pointSize;
  gl_Position = transform * vec4(vertexPosition, 1.0);
}
)";

const char* const ContextShaders::colorFragment = R"(#version 300 es
precision highp float;
uniform vec4 color;
out vec4 outColor;
void main() {
  outColor = color;
}
)";

}  // namespace stelmar
