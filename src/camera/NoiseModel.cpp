/*
 * Computes two values linear in log2 of the gain, each paired with a fixed integer; null outputs
 * are skipped, and the gain must be above 0.
 */
#include "camera/NoiseModel.h"

#include <cmath>

namespace stelmar {

void NoiseModelN1::first(float gain, int32_t* outInteger, float* outValue) const {
  if (outInteger != nullptr) *outInteger = 30;
  if (outValue != nullptr) *outValue = 1.087f * std::log2(gain) - 5.831f;
}

void NoiseModelN1::second(float gain, int32_t* outInteger, float* outValue) const {
  if (outInteger != nullptr) *outInteger = 218;
  if (outValue != nullptr) *outValue = 0.001639f * std::log2(gain) + 0.01328f;
}

}  // namespace stelmar
