#pragma once

#include <cstdint>

#include "base/Module.h"
#include "math/Complex.h"

namespace stelmar {

// Keeps the twiddle tables of the fast transform (per size, built on first use) and
// releases them at unload.
Module& fourierModule();

// Recursive radix-2 decimation in time. Every level copies its inputs into the scratch
// before writing output, so input and output may be the same array. For n that is not
// a power of two it is not a Fourier transform: a level of odd size uses only its
// first 2 * (n / 2) inputs and leaves its last output position as it was (the motion
// analysis relies on this at n = 167). Requires n >= 1 and a scratch of at least
// `fourierScratchNeeded`(n) elements from scratchOffset on.
void fastFourierTransform(const FloatComplex* input, int32_t inputOffset, int32_t n,
                          FloatComplex* scratch, int32_t scratchOffset, FloatComplex* output,
                          int32_t outputOffset);

// The scratch elements the recursion touches for a transform of n values (below 2n).
int64_t fourierScratchNeeded(int32_t n);

// Direct O(n^2) transform of n values into output (which must not alias the input).
// The exponent j * k is reduced modulo n in 64 bits before it becomes a float angle.
void discreteFourierTransform(const FloatComplex* input, int32_t n, FloatComplex* output);
// One coefficient k of the direct transform.
FloatComplex discreteFourierCoefficient(const FloatComplex* input, int32_t n, int32_t k);

}  // namespace stelmar
