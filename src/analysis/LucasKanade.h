#pragma once

#include <cstdint>
#include <vector>

#include "analysis/Feature.h"
#include "analysis/LumaLevel.h"

namespace stelmar {

struct LucasKanadeParameters {
  int32_t maxIterations = 4;
  // Square of the step length (level pixels) below which a level has converged.
  float epsilonSquared = 0.03f * 0.03f;
  // Windows of (2 halfWindow + 1)^2 pixels; 1 to kMaxHalfWindow.
  int32_t halfWindow = 4;
  float minEigenvalue = 2.0f;
};

constexpr int32_t kMaxHalfWindow = 15;

// The window indices whose image column (row) lies inside the image: index j stands for
// column floor(x) - w + j, and x0 <= j < x1 (y0 <= j < y1) are inside.
struct WindowClip {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};
// A non-finite or far-off position gives an empty clip.
WindowClip clipWindow(float x, float y, int32_t w, int32_t width, int32_t height);

// A pw x ph float patch whose sample (k, l) lies at (cx - (pw - 1) / 2 + k,
// cy - (ph - 1) / 2 + l) in pixel-index coordinates, bilinear, edge pixels repeated
// outside the image. outRowStep counts floats. -1 for an empty patch (pw or ph < 1) or
// an empty image, else 0.
int32_t samplePatchBilinear(const LumaLevel& image, float* out, int32_t outRowStep, int32_t pw, int32_t ph, float cx,
                            float cy);
// The same samples one at a time through the byte-to-float table, with no reuse.
int32_t samplePatchBilinearReference(const LumaLevel& image, float* out, int32_t outRowStep, int32_t pw, int32_t ph,
                                     float cx, float cy);

// One level of the pyramidal Lucas-Kanade step for the features whose status is 1:
// each feature's position holds the result of the next coarser level (or the prepared
// start, the predicted position at the scale of one level above the coarsest) and is
// doubled; previousPosition is in level-0 pixels. A feature lost at this level gets
// status 0 and its position back in level-0 pixels, so no later level and no later
// reader sees coordinates of another level. Previous and current are the same level
// of the two frames' pyramids, each with its own geometry.
void trackFeaturesPyramidalLK(Feature* features, int32_t* status, int32_t count, const LucasKanadeParameters& parameters,
                              int32_t level, const LumaLevel& previous, const LumaLevel& current);
// The same step one term at a time, sampling through samplePatchBilinearReference.
void trackFeaturesPyramidalLKReference(Feature* features, int32_t* status, int32_t count,
                                       const LucasKanadeParameters& parameters, int32_t level,
                                       const LumaLevel& previous, const LumaLevel& current);

// The compiled variants of the step, for the tests and benchmarks: the reference
// (`..._C`) first, then from the portable lanes to the widest instruction set.
using LucasKanadeFunction = void (*)(Feature* features, int32_t* status, int32_t count,
                                     const LucasKanadeParameters& parameters, int32_t level,
                                     const LumaLevel& previous, const LumaLevel& current);
struct LucasKanadeVariant {
  const char* name;
  bool supported;  // whether this machine can run it
  LucasKanadeFunction track;
};
const std::vector<LucasKanadeVariant>& lucasKanadeVariants();
// The name of the variant trackFeaturesPyramidalLK runs.
const char* activeLucasKanade();

}  // namespace stelmar
