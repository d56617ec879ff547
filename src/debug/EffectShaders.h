#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Module.h"

namespace stelmar {

// GLSL ES 3 fragment sources of the optional features' GPU effects. They are built when
// the library loads so the features keep their computations, but no graph or context
// compiles them. Each reads `fragmentTextureCoordinate` (except the constant tints) and
// writes `outColor`.
enum EffectShader : int32_t {
  kLumaSampling = 0,
  kLumaLookup3D,
  kHueSaturation,
  kColourRestore,
  kBlur9,
  kBlur15,
  kTopBottomColour,
  kRadialCorrection,
  kThreshold,
  kBlend,
  kMaskedAverageMax,
  kAverageMax,
  kRangeMaximum,
  kRangeMinimum,
  kAbsoluteDifference,
  kDerivativeDifference,
  kSampledDifference,
  kConstantTintYellow,
  kConstantTintShade,
  kEffectShaderCount
};

struct EffectShaderSource {
  std::string source;
  std::vector<std::string> uniforms;
};

struct EffectShaders {
  static int32_t count() { return kEffectShaderCount; }
  // Raises (Debug::error) for an index outside the table or before the module is loaded.
  static const EffectShaderSource& get(int32_t index);
};

Module& effectShadersModule();

}  // namespace stelmar
