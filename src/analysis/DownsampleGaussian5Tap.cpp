/*
 * Halves an 8-bit plane through one of several interchangeable kernels. The public entry calls a
 * variant picked from a table on first use and kept for the life of the process. The scalar
 * reference and the vector rows share the size check and the border mirroring defined here, and
 * each variant runs that check itself before it touches a pixel.
 */
#include "analysis/DownsampleGaussian5Tap.h"

#include "analysis/DownsampleGaussian5TapLanes.h"
#include "analysis/KernelVariant.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace downsample_5tap {

int32_t mirrored(int32_t i, int32_t n) {
  // The pattern 0 .. n-1, n-1 .. 0 repeats with period 2n.
  const int32_t period = 2 * n;
  // The remainder takes the sign of i, so negatives are shifted up by one period. With n = 4, i =
  // -2 gives 6 and then 8 - 1 - 6 = 1; with n = 1 every index lands on 0.
  int32_t m = i % period;
  if (m < 0) m += period;
  return m < n ? m : period - 1 - m;
}

void checkSizes(const LumaLevel& source, const LumaTarget& target) {
  if (source.pixels == nullptr || source.width < 1 || source.height < 1 || source.stride < source.width) {
    Debug::error(format("downsampleGaussian5Tap: the source of %d x %d pixels (stride %d) has no pixels to read",
                        source.width, source.height, source.stride));
  }
  // Rounding up keeps the last column of an odd width: 5 gives 3 targets, centred on columns 0, 2
  // and 4.
  if (target.width != (source.width + 1) / 2 || target.height != (source.height + 1) / 2) {
    Debug::error(format("downsampleGaussian5Tap: a source of %d x %d pixels halves to %d x %d, not %d x %d",
                        source.width, source.height, (source.width + 1) / 2, (source.height + 1) / 2, target.width,
                        target.height));
  }
  if (target.pixels == nullptr || target.stride < target.width) {
    Debug::error(format("downsampleGaussian5Tap: the target of %d x %d pixels (stride %d) has no room for them",
                        target.width, target.height, target.stride));
  }
}

}  // namespace downsample_5tap

namespace {

using downsample_5tap::checkSizes;
using downsample_5tap::mirrored;

constexpr int32_t kTaps[5] = {1, 4, 6, 4, 1};

void downsampleGaussian5Tap_Lanes(const LumaLevel& source, const LumaTarget& target) {
  using U8x8 = uint8_t __attribute__((vector_size(8)));
  using U16x8 = uint16_t __attribute__((vector_size(16)));
  downsample_5tap::Rows<U8x8, U16x8>::run(source, target);
}

const DownsampleGaussian5TapVariant& activeVariant() {
  static const DownsampleGaussian5TapVariant& active = widestSupportedVariant(downsampleGaussian5TapVariants());
  return active;
}

}  // namespace

void downsampleGaussian5Tap_C(const LumaLevel& source, const LumaTarget& target) {
  checkSizes(source, target);
  for (int32_t j = 0; j < target.height; ++j) {
    for (int32_t i = 0; i < target.width; ++i) {
      int32_t sum = 0;
      for (int32_t dy = -2; dy <= 2; ++dy) {
        // Widened before the multiplication, since row times stride can exceed 32 bits in a large
        // plane.
        const uint8_t* row =
            source.pixels + static_cast<int64_t>(mirrored(2 * j + dy, source.height)) * source.stride;
        for (int32_t dx = -2; dx <= 2; ++dx) {
          sum += kTaps[dy + 2] * kTaps[dx + 2] * row[mirrored(2 * i + dx, source.width)];
        }
      }
      // The 25 weights add up to 256, so the largest value is (65280 + 128) >> 8 = 255 and no
      // clamp is needed.
      target.pixels[static_cast<int64_t>(j) * target.stride + i] = static_cast<uint8_t>((sum + 128) >> 8);
    }
  }
}

const std::vector<DownsampleGaussian5TapVariant>& downsampleGaussian5TapVariants() {
  static const std::vector<DownsampleGaussian5TapVariant> variants = [] {
    std::vector<DownsampleGaussian5TapVariant> v = {
        {"downsampleGaussian5Tap_C", true, &downsampleGaussian5Tap_C},
        {"downsampleGaussian5Tap_" STELMAR_KERNEL_LANES, true, &downsampleGaussian5Tap_Lanes},
    };
#ifdef STELMAR_DOWNSAMPLE_5TAP_X86
    // Listed even where the CPU lacks AVX2, so callers that walk the table must test supported
    // before calling run.
    v.push_back({"downsampleGaussian5Tap_AVX2", cpuHasAvx2(), &downsampleGaussian5Tap_AVX2});
#endif
    return v;
  }();
  return variants;
}

const char* activeDownsampleGaussian5Tap() { return activeVariant().name; }

void downsampleGaussian5Tap(const LumaLevel& source, const LumaTarget& target) { activeVariant().run(source, target); }

}  // namespace stelmar
