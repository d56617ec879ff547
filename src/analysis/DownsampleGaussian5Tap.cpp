#include "analysis/DownsampleGaussian5Tap.h"

#include <cstring>

#include "analysis/KernelVariant.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

constexpr int32_t kTaps[5] = {1, 4, 6, 4, 1};

// Index i of a line of n pixels mirrored about both edges with the edge pixel repeated:
// the pattern 0 .. n-1, n-1 .. 0 repeats with period 2n.
int32_t mirrored(int32_t i, int32_t n) {
  const int32_t period = 2 * n;
  int32_t m = i % period;
  if (m < 0) m += period;
  return m < n ? m : period - 1 - m;
}

void checkSizes(const LumaLevel& source, const LumaTarget& target) {
  if (source.pixels == nullptr || source.width < 1 || source.height < 1 || source.stride < source.width) {
    Debug::error(format("downsampleGaussian5Tap: the source of %d x %d pixels (stride %d) has no pixels to read",
                        source.width, source.height, source.stride));
  }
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

using U8x8 = uint8_t __attribute__((vector_size(8)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

U16x8 widen(const uint8_t* p) {
  U8x8 bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return __builtin_convertvector(bytes, U16x8);
}

U16x8 load(const uint16_t* p) {
  U16x8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The vertical sums of one target row's five source rows, at most 16 x 255 per column.
void columnSums(const uint8_t* const* rows, int32_t width, uint16_t* __restrict sums) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const U16x8 v = widen(rows[0] + x) + widen(rows[4] + x) + 4 * (widen(rows[1] + x) + widen(rows[3] + x)) +
                    6 * widen(rows[2] + x);
    std::memcpy(sums + x, &v, sizeof v);
  }
  for (; x < width; ++x) {
    sums[x] = static_cast<uint16_t>(rows[0][x] + rows[4][x] + 4 * (rows[1][x] + rows[3][x]) + 6 * rows[2][x]);
  }
}

// One target row from the column sums, which hold the mirrored columns -2 and -1 before
// column 0 and the two past the last after it. The full sum is at most 256 x 255 + 128,
// so 16 bits hold it. Each group of 8 targets reads 3 x 16 sums, its last ones up to 2
// past the mirrored columns, only in lanes it drops.
void rowFromSums(const uint16_t* __restrict sums, uint8_t* __restrict out, int32_t width) {
  int32_t i = 0;
  const U16x8 half = U16x8{} + 128;
  for (; i + 8 <= width; i += 8) {
    const uint16_t* s = sums + 2 * i;
    const U16x8 a0 = load(s), a1 = load(s + 8);
    const U16x8 b0 = load(s + 2), b1 = load(s + 10);
    const U16x8 c0 = load(s + 4), c1 = load(s + 12);
    const U16x8 left2 = __builtin_shufflevector(a0, a1, 0, 2, 4, 6, 8, 10, 12, 14);
    const U16x8 left1 = __builtin_shufflevector(a0, a1, 1, 3, 5, 7, 9, 11, 13, 15);
    const U16x8 centre = __builtin_shufflevector(b0, b1, 0, 2, 4, 6, 8, 10, 12, 14);
    const U16x8 right1 = __builtin_shufflevector(b0, b1, 1, 3, 5, 7, 9, 11, 13, 15);
    const U16x8 right2 = __builtin_shufflevector(c0, c1, 0, 2, 4, 6, 8, 10, 12, 14);
    const U16x8 v = (left2 + right2 + 4 * (left1 + right1) + 6 * centre + half) >> 8;
    const U8x8 bytes = __builtin_convertvector(v, U8x8);
    std::memcpy(out + i, &bytes, sizeof bytes);
  }
  for (; i < width; ++i) {
    const uint16_t* s = sums + 2 * i;
    out[i] = static_cast<uint8_t>((s[0] + s[4] + 4 * (s[1] + s[3]) + 6 * s[2] + 128) >> 8);
  }
}

void downsampleGaussian5Tap_Lanes(const LumaLevel& source, const LumaTarget& target) {
  checkSizes(source, target);
  const int32_t w = source.width;
  // Two mirrored columns on each side, and room for the last group's reads past them.
  std::vector<uint16_t> sums(static_cast<size_t>(w) + 4 + 16, 0);
  uint16_t* columns = sums.data() + 2;
  for (int32_t j = 0; j < target.height; ++j) {
    const uint8_t* rows[5];
    for (int32_t k = 0; k < 5; ++k) {
      rows[k] = source.pixels + static_cast<int64_t>(mirrored(2 * j - 2 + k, source.height)) * source.stride;
    }
    columnSums(rows, w, columns);
    columns[-2] = columns[mirrored(-2, w)];
    columns[-1] = columns[mirrored(-1, w)];
    columns[w] = columns[mirrored(w, w)];
    columns[w + 1] = columns[mirrored(w + 1, w)];
    rowFromSums(sums.data(), target.pixels + static_cast<int64_t>(j) * target.stride, target.width);
  }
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
        const uint8_t* row =
            source.pixels + static_cast<int64_t>(mirrored(2 * j + dy, source.height)) * source.stride;
        for (int32_t dx = -2; dx <= 2; ++dx) {
          sum += kTaps[dy + 2] * kTaps[dx + 2] * row[mirrored(2 * i + dx, source.width)];
        }
      }
      target.pixels[static_cast<int64_t>(j) * target.stride + i] = static_cast<uint8_t>((sum + 128) >> 8);
    }
  }
}

const std::vector<DownsampleGaussian5TapVariant>& downsampleGaussian5TapVariants() {
  static const std::vector<DownsampleGaussian5TapVariant> variants = {
      {"downsampleGaussian5Tap_C", true, &downsampleGaussian5Tap_C},
      {"downsampleGaussian5Tap_" STELMAR_KERNEL_LANES, true, &downsampleGaussian5Tap_Lanes},
  };
  return variants;
}

const char* activeDownsampleGaussian5Tap() { return activeVariant().name; }

void downsampleGaussian5Tap(const LumaLevel& source, const LumaTarget& target) { activeVariant().run(source, target); }

}  // namespace stelmar
