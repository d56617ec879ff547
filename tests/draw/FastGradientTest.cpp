// The monochrome gradients, eight values at a time, against the five-tap formula applied
// pixel by pixel: random images with odd widths and padded strides, boxes of every width
// around the block size, on the 4-pixel margin and away from it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "draw/FloatImage.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {
namespace {

TEST(FastGradientTest, GradientsEqualTheFiveTapFormulaPerPixel) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int32_t> byte(0, 255);
  std::uniform_int_distribution<int32_t> small(0, 5);
  for (int32_t round = 0; round < 300; ++round) {
    const int32_t w = std::uniform_int_distribution<int32_t>(9, 60)(random);
    const int32_t h = std::uniform_int_distribution<int32_t>(9, 20)(random);
    Ref<RasterMonochrome> image = RasterMonochrome::newWithStride(w, h, w + small(random));
    for (int32_t i = 0; i < image->buffer()->size(); ++i) image->data()[i] = static_cast<uint8_t>(byte(random));
    const int32_t left = 4 + std::uniform_int_distribution<int32_t>(0, w - 9)(random);
    const int32_t top = 4 + std::uniform_int_distribution<int32_t>(0, h - 9)(random);
    const int32_t bw = std::uniform_int_distribution<int32_t>(1, w - 4 - left)(random);
    const int32_t bh = std::uniform_int_distribution<int32_t>(1, h - 4 - top)(random);
    auto dx = FloatImage::create(bw, bh);
    auto dy = FloatImage::create(bw, bh);
    image->computeGradients(IntBox2D::createFromValues(left, top, bw, bh), *dx, *dy);
    for (int32_t y = 0; y < bh; ++y) {
      for (int32_t x = 0; x < bw; ++x) {
        const auto at = [&](int32_t px, int32_t py) { return int32_t{image->row(top + py)[left + px]}; };
        const float ex = static_cast<float>(at(x - 4, y) - 8 * at(x - 2, y) + 8 * at(x + 2, y) - at(x + 4, y)) / 24.0f;
        const float ey = static_cast<float>(at(x, y - 4) - 8 * at(x, y - 2) + 8 * at(x, y + 2) - at(x, y + 4)) / 24.0f;
        // Bit for bit: the same conversion and division, so no tolerance.
        ASSERT_EQ(std::memcmp(&ex, &dx->data()[y * bw + x], sizeof(float)), 0)
            << w << " x " << h << " box " << left << ", " << top << ", " << bw << ", " << bh << " at " << x << ", " << y;
        ASSERT_EQ(std::memcmp(&ey, &dy->data()[y * bw + x], sizeof(float)), 0)
            << w << " x " << h << " box " << left << ", " << top << ", " << bw << ", " << bh << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace stelmar
