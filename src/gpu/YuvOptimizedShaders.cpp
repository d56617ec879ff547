/*
 * Holds the GLSL texts that copy, fill, split and join YUV images as raw values, with no colour
 * conversion. The fragment programs that sample take their position from
 * fragmentTextureCoordinate, which flipYVertex writes. Each text begins right after the raw string
 * opens, because GLSL ES 3.00 accepts #version only on the first line.
 */
#include "gpu/YuvOptimizedShaders.h"

namespace stelmar {

const char* const YuvOptimizedShaders::yuvCopyFragment = R"(#version 300 es
#extension GL_EXT_YUV_target : enable
precision mediump float;
uniform __samplerExternal2DY2YEXT texture0;
in highp vec2 fragmentTextureCoordinate;
layout (yuv) out vec4 outColor;
void main() {
  outColor = texture(texture0, fragmentTextureCoordinate);
}
)";

// Grey sits at the midpoint of both chroma channels, so a red sample of 0.8 is written as (0.8,
// 0.5, 0.5).
const char* const YuvOptimizedShaders::monochromeToYuvFragment = R"(#version 300 es
#extension GL_EXT_YUV_target : enable
precision mediump float;
uniform sampler2D texture0;
in highp vec2 fragmentTextureCoordinate;
layout (yuv) out vec4 outColor;
void main() {
  outColor = vec4(texture(texture0, fragmentTextureCoordinate).r, 0.5, 0.5, 1.0);
}
)";

// Both planes share one normalised coordinate, so a smaller chroma plane needs no scaling. U is
// read from red and V from green, the order yuvToChromaFragment writes.
const char* const YuvOptimizedShaders::planesToYuvFragment = R"(#version 300 es
#extension GL_EXT_YUV_target : enable
precision mediump float;
uniform sampler2D texture0;
uniform sampler2D texture1;
in highp vec2 fragmentTextureCoordinate;
layout (yuv) out vec4 outColor;
void main() {
  vec2 chroma = texture(texture1, fragmentTextureCoordinate).rg;
  outColor = vec4(texture(texture0, fragmentTextureCoordinate).r, chroma.r, chroma.g, 1.0);
}
)";

// Only the position is mirrored: a vertex at y = 1 lands at -1 with its texture coordinate
// unchanged.
const char* const YuvOptimizedShaders::flipYVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 textureCoordinate;
out vec2 fragmentTextureCoordinate;
void main() {
  gl_Position = vec4(vertexPosition.x, -vertexPosition.y, 0.0, 1.0);
  fragmentTextureCoordinate = textureCoordinate;
}
)";

const char* const YuvOptimizedShaders::yuvToLumaFragment = R"(#version 300 es
#extension GL_EXT_YUV_target : enable
precision mediump float;
uniform __samplerExternal2DY2YEXT texture0;
in highp vec2 fragmentTextureCoordinate;
out float outColor;
void main() {
  outColor = texture(texture0, fragmentTextureCoordinate).r;
}
)";

const char* const YuvOptimizedShaders::yuvToChromaFragment = R"(#version 300 es
#extension GL_EXT_YUV_target : enable
precision mediump float;
uniform __samplerExternal2DY2YEXT texture0;
in highp vec2 fragmentTextureCoordinate;
out vec2 outColor;
void main() {
  float u = texture(texture0, fragmentTextureCoordinate).g;
  float v = texture(texture0, fragmentTextureCoordinate).b;
  outColor = vec2(u, v);
}
)";

// The uniform must already hold (Y, U, V, alpha), since nothing converts it here.
const char* const YuvOptimizedShaders::yuvColorFragment = R"(#version 300 es
#extension GL_EXT_YUV_target : enable
precision highp float;
uniform vec4 color;
layout (yuv) out vec4 outColor;
void main() {
  outColor = color;
}
)";

}  // namespace stelmar
