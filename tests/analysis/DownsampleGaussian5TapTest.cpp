// The 5-tap halving on its own terms: a constant stays constant at every size, an
// impulse spreads as the kernel's products say, the mirrored border repeats the edge
// pixel, and sizes it cannot halve into are refused.
#include <gtest/gtest.h>

#include <vector>

#include "Raises.h"
#include "analysis/DownsampleGaussian5Tap.h"

namespace stelmar {
namespace {

constexpr int32_t kTaps[5] = {1, 4, 6, 4, 1};

std::vector<uint8_t> halve(const std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
  std::vector<uint8_t> out(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2), 0xA5);
  const int32_t tw = (w + 1) / 2;
  downsampleGaussian5Tap(LumaLevel{pixels.data(), w, h, w}, LumaTarget{out.data(), tw, (h + 1) / 2, tw});
  return out;
}

TEST(DownsampleGaussian5TapTest, AConstantStaysConstantAtEverySize) {
  for (const int32_t w : {1, 2, 3, 5, 17, 641}) {
    for (const int32_t h : {1, 2, 3, 5, 481}) {
      for (const uint8_t value : {0, 77, 255}) {
        const std::vector<uint8_t> out = halve(std::vector<uint8_t>(static_cast<size_t>(w) * h, value), w, h);
        ASSERT_EQ(out, std::vector<uint8_t>(out.size(), value)) << w << " x " << h << " of " << int{value};
      }
    }
  }
}

TEST(DownsampleGaussian5TapTest, AnImpulseSpreadsAsTheKernelProducts) {
  // At an even and at an odd position, away from the borders: target (i, j) takes
  // taps[x - 2i + 2] x taps[y - 2j + 2] of it, rounded.
  constexpr int32_t kSide = 41;
  for (const auto& [px, py] : {std::pair{20, 20}, std::pair{21, 17}}) {
    std::vector<uint8_t> image(kSide * kSide, 0);
    image[static_cast<size_t>(py * kSide + px)] = 255;
    const std::vector<uint8_t> out = halve(image, kSide, kSide);
    const int32_t half = (kSide + 1) / 2;
    for (int32_t j = 0; j < half; ++j) {
      for (int32_t i = 0; i < half; ++i) {
        const int32_t dx = px - 2 * i + 2;
        const int32_t dy = py - 2 * j + 2;
        const int32_t weight = dx >= 0 && dx < 5 && dy >= 0 && dy < 5 ? kTaps[dx] * kTaps[dy] : 0;
        ASSERT_EQ(out[static_cast<size_t>(j * half + i)], (255 * weight + 128) >> 8)
            << "impulse at " << px << ", " << py << ", target " << i << ", " << j;
      }
    }
  }
}

TEST(DownsampleGaussian5TapTest, TheBorderRepeatsTheEdgePixelInItsMirror) {
  // An impulse in the corner pixel: columns -1 and -2 read columns 0 and 1, so target
  // (0, 0) weighs it 4 + 6 along each axis and target (1, 0) weighs it 1 across.
  std::vector<uint8_t> image(9 * 9, 0);
  image[0] = 255;
  const std::vector<uint8_t> out = halve(image, 9, 9);
  EXPECT_EQ(out[0], (255 * 10 * 10 + 128) >> 8);
  EXPECT_EQ(out[1], (255 * 1 * 10 + 128) >> 8);
  EXPECT_EQ(out[2], 0);
  // Two pixels: the one target reads columns 1, 0, 0, 1, 1 (weights 10 and 6).
  EXPECT_EQ(halve({0, 255}, 2, 1), std::vector<uint8_t>{(255 * 6 * 16 + 128) >> 8});
  EXPECT_EQ(halve({200, 0}, 2, 1), std::vector<uint8_t>{(200 * 10 * 16 + 128) >> 8});
  // One pixel is its own mirror on every side: it comes back unchanged.
  EXPECT_EQ(halve({93}, 1, 1), std::vector<uint8_t>{93});
  // The last of an odd width (5) reads columns 2, 3, 4, 4, 3.
  EXPECT_EQ(halve({0, 0, 0, 0, 255}, 5, 1),
            (std::vector<uint8_t>{0, (255 * 1 * 16 + 128) >> 8, (255 * 10 * 16 + 128) >> 8}));
}

TEST(DownsampleGaussian5TapTest, RefusesSizesItCannotHalveInto) {
  std::vector<uint8_t> pixels(15, 1);
  std::vector<uint8_t> out(64, 0);
  const LumaLevel source{pixels.data(), 5, 3, 5};
  EXPECT_RAISES(downsampleGaussian5Tap(source, LumaTarget{out.data(), 2, 2, 2}),
                "downsampleGaussian5Tap: a source of 5 x 3 pixels halves to 3 x 2, not 2 x 2");
  EXPECT_RAISES(downsampleGaussian5Tap(source, LumaTarget{out.data(), 3, 2, 2}),
                "downsampleGaussian5Tap: the target of 3 x 2 pixels (stride 2) has no room for them");
  EXPECT_RAISES(downsampleGaussian5Tap(LumaLevel{nullptr, 5, 3, 5}, LumaTarget{out.data(), 3, 2, 3}),
                "downsampleGaussian5Tap: the source of 5 x 3 pixels (stride 5) has no pixels to read");
  EXPECT_RAISES(downsampleGaussian5Tap(LumaLevel{pixels.data(), 0, 3, 5}, LumaTarget{out.data(), 0, 2, 3}),
                "downsampleGaussian5Tap: the source of 0 x 3 pixels (stride 5) has no pixels to read");
}

}  // namespace
}  // namespace stelmar
