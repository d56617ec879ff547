#pragma once

namespace stelmar {

// The GLSL ES 3.00 sources of the OpenGL context's passes. Every program reads the
// position at attribute 0 ("vertexPosition") and the texture coordinate at attribute 1
// ("textureCoordinate"), hands "fragmentTextureCoordinate" on and writes "outColor".
struct ContextShaders {
  // transform * position; (textureTransform * (coordinate, 1, 1)).xy.
  static const char* const quadVertex;
  // Positions and coordinates as given.
  static const char* const passThroughVertex;

  static const char* const copyFragment;
  static const char* const monochromeToGreyFragment;
  static const char* const yuvToRgbaFragment;
  static const char* const rgbaToYuvaFragment;
  static const char* const rgbaToUvFragment;

  // The packing passes of the read-back: transform * position only.
  static const char* const packVertex;
  static const char* const packFourFragment;
  static const char* const packTwoFragment;
  static const char* const paddedPackTwoFragment;

  static const char* const lineVertex;
  static const char* const pointVertex;
  static const char* const colorFragment;
};

}  // namespace stelmar
