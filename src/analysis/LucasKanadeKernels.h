#pragma once

#include <cstdint>

// The per-iteration work of the tracking step for the usual 9 x 9 window when the whole
// window and the pixels its samples blend lie inside the image: sample the moved patch
// and accumulate the mismatch against the template in one pass. The fast rows must give
// the bits of the plain row: each sample as the sampler forms it, each product and
// partial sum as the tracking step's window sums order them.

#if defined(__x86_64__) || defined(__i386__)
#define STELMAR_LUCAS_KANADE_X86 1
#endif

namespace stelmar::lucas_kanade {

constexpr int32_t kFullSide = 9;

// origin: the pixel at the patch's top-left sample's floor; the 10 x 10 pixels from it
// are read. fx, fy: the sampler's weights of the right and lower neighbours. templ, dX,
// dY: rows of kFullSide floats, packed. bx, by: sums of (templ - moved) dX and dY.
using FullWindowMismatch = void (*)(const uint8_t* origin, int64_t stride, float fx, float fy, const float* templ,
                                    const float* dX, const float* dY, double* bx, double* by);

// The template of an unclipped 9 x 9 window, once per feature and level: origin is the
// pixel at the floor of the 11 x 11 margin patch's top-left sample (12 x 12 pixels are
// read); writes the window's template values and Scharr derivatives as rows of
// kFullSide floats and the structure tensor's sums of the full window in
// tensor[0 .. 2] (dX dX, dX dY, dY dY).
using FullWindowTemplate = void (*)(const uint8_t* origin, int64_t stride, float fx, float fy, float* templ,
                                    float* dX, float* dY, double* tensor);

#ifdef STELMAR_LUCAS_KANADE_X86
void FullWindowTemplate_AVX2(const uint8_t* origin, int64_t stride, float fx, float fy, float* templ, float* dX,
                             float* dY, double* tensor);
void FullWindowMismatch_AVX2(const uint8_t* origin, int64_t stride, float fx, float fy, const float* templ,
                             const float* dX, const float* dY, double* bx, double* by);
#endif

}  // namespace stelmar::lucas_kanade
