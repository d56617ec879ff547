#include "math/Fourier.h"

#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"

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

FloatComplex discreteFourierCoefficient(const FloatComplex* input, int32_t n, int32_t k) {
  FloatComplex sum = FloatComplex::zero();
  for (int32_t j = 0; j < n; ++j) {
    // A 32-bit j * k overflows above n = 46340 and a large angle loses its phase in
    // float long before; the root only depends on j * k modulo n.
    const int64_t product = (static_cast<int64_t>(j) * k) % n;
    sum = sum + input[j] * FloatComplex::rootOfUnity(n, -static_cast<int32_t>(product));
  }
  return sum;
}

void discreteFourierTransform(const FloatComplex* input, int32_t n, FloatComplex* output) {
  for (int32_t k = 0; k < n; ++k) output[k] = discreteFourierCoefficient(input, n, k);
}

}  // namespace stelmar

// ---- FloatComplexVectorList transforms ----------------------------------------------

namespace stelmar {

int32_t FloatComplexVectorList::scratchSize(int32_t n) {
  if (n < 1) return 0;
  const float size = std::floor(std::log2(static_cast<float>(n)) + 1.0f) * static_cast<float>(n);
  return size >= static_cast<float>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

FloatComplexVectorList FloatComplexVectorList::filledWithZeros(int32_t n) {
  FloatComplexVectorList list(n);
  list.count_ = n < 0 ? 0 : n;
  return list;
}

FloatComplexVectorList FloatComplexVectorList::createScratch(int32_t n) { return filledWithZeros(scratchSize(n)); }

void FloatComplexVectorList::transformInto(FloatComplex* output, FloatComplexVectorList* scratch) const {
  const int32_t n = count();
  if (scratch != nullptr) {
    if (scratch->count() < fourierScratchNeeded(n)) {
      Debug::error(format("Scratch of %d elements too small for %d in FloatComplexVectorList fourierTransform",
                          scratch->count(), n));
    }
    fastFourierTransform(pointer(), 0, n, scratch->pointer(), 0, output, 0);
    return;
  }
  FloatComplexVectorList own = createScratch(n);
  fastFourierTransform(pointer(), 0, n, own.pointer(), 0, output, 0);
}

FloatComplexVectorList FloatComplexVectorList::fourierTransform(FloatComplexVectorList* scratch) const {
  FloatComplexVectorList result = filledWithZeros(count());
  if (count() > 0) transformInto(result.pointer(), scratch);
  return result;
}

void FloatComplexVectorList::fourierTransformInto(FloatComplexVectorList& output,
                                                  FloatComplexVectorList* scratch) const {
  if (count() == 0) return;
  if (output.count() < count()) {
    Debug::error(format("Output of %d elements too small for %d in FloatComplexVectorList fourierTransformInto",
                        output.count(), count()));
  }
  transformInto(output.pointer(), scratch);
}

void FloatComplexVectorList::fourierTransformInPlace(FloatComplexVectorList* scratch) {
  if (count() == 0) return;
  transformInto(pointer(), scratch);
}

FloatComplexVectorList FloatComplexVectorList::inverseFourierTransform() const {
  const int32_t n = count();
  FloatComplexVectorList conjugated = filledWithZeros(n);
  for (int32_t i = 0; i < n; ++i) conjugated.pointer()[i] = FloatComplex::conjugate(pointer()[i]);
  FloatComplexVectorList result = conjugated.fourierTransform();
  const float nf = static_cast<float>(n);
  for (FloatComplex& z : result) z = FloatComplex::conjugate(z) / nf;
  return result;
}

FloatComplexVectorList FloatComplexVectorList::discreteFourierTransform() const {
  FloatComplexVectorList result = filledWithZeros(count());
  stelmar::discreteFourierTransform(pointer(), count(), result.pointer());
  return result;
}

FloatComplexVectorList FloatComplexVectorList::inverseDiscreteFourierTransform() const {
  const int32_t n = count();
  FloatComplexVectorList conjugated = filledWithZeros(n);
  for (int32_t i = 0; i < n; ++i) conjugated.pointer()[i] = FloatComplex::conjugate(pointer()[i]);
  FloatComplexVectorList result = conjugated.discreteFourierTransform();
  const float nf = static_cast<float>(n);
  for (FloatComplex& z : result) z = FloatComplex::conjugate(z) / nf;
  return result;
}

}  // namespace stelmar
