#pragma once

namespace stelmar {

// The GLSL ES 3.00 fragment programs of the YUV-optimised context as a device with
// GL_EXT_YUV_target compiles them: an external YUV sampler reads raw (Y, U, V) and a
// YUV output writes raw (Y, U, V) into a YUV buffer. The portable rendering rewrites
// the text (YuvRendering).
struct YuvOptimizedShaders {
  static const char* const yuvCopyFragment;
  static const char* const monochromeToYuvFragment;
  static const char* const planesToYuvFragment;
  // With the pass-through vertex program that flips y.
  static const char* const flipYVertex;
  static const char* const yuvToLumaFragment;
  static const char* const yuvToChromaFragment;
  static const char* const yuvColorFragment;
};

}  // namespace stelmar
