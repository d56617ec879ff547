#include "math/Fourier.h"

namespace stelmar {

void fastFourierTransform(const FloatComplex* input, int32_t inputOffset, int32_t n,
                          FloatComplex* scratch, int32_t scratchOffset, FloatComplex* output,
                          int32_t outputOffset) {
  if (n == 1) {
    output[outputOffset] = input[inputOffset];
    return;
  }
  const int32_t h = n / 2;
  for (int32_t j = 0; j < h; ++j) {
    scratch[scratchOffset + j] = input[inputOffset + 2 * j];
    scratch[scratchOffset + h + j] = input[inputOffset + 2 * j + 1];
  }
  fastFourierTransform(scratch, scratchOffset, h, scratch, scratchOffset + n, output, outputOffset);
  fastFourierTransform(scratch, scratchOffset + h, h, scratch, scratchOffset + n, output,
                       outputOffset + h);
  for (int32_t k = 0; k < h; ++k) {
    const FloatComplex w = FloatComplex::rootOfUnity(n, -k);
    const FloatComplex t = w * output[outputOffset + h + k];
    const FloatComplex e = output[outputOffset + k];
    output[outputOffset + h + k] = {e.real - t.real, e.imaginary - t.imaginary};
    output[outputOffset + k] = {e.real + t.real, e.imaginary + t.imaginary};
  }
}

int64_t fourierScratchNeeded(int32_t n) {
  if (n <= 1) return 0;
  const int32_t h = n / 2;
  const int64_t own = 2 * static_cast<int64_t>(h);
  const int64_t children = n + fourierScratchNeeded(h);
  return own > children ? own : children;
}

void discreteFourierTransform(const FloatComplex* input, int32_t n, FloatComplex* output) {
  for (int32_t k = 0; k < n; ++k) {
    FloatComplex sum = FloatComplex::zero();
    for (int32_t j = 0; j < n; ++j) {
      // A 32-bit j * k overflows above n = 46340 and a large angle loses its phase in
      // float long before; the root only depends on j * k modulo n.
      const int64_t product = (static_cast<int64_t>(j) * k) % n;
      sum = sum + input[j] * FloatComplex::rootOfUnity(n, -static_cast<int32_t>(product));
    }
    output[k] = sum;
  }
}

}  // namespace stelmar
