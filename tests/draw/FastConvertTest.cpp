// The bulk YUV/RGB row conversions against the per-pixel table conversions: every input
// triple through the vector blocks, and whole rasters of random sizes, odd widths and
// padded strides through convertFrom, so that no speed-up can change a result.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/ColorRows.h"
#include "draw/RasterRgb.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

// 17 blocks of 16: the first 256 pixels take the block path, the last 16 the pixel path.
constexpr int32_t kRow = 272;
// Fills the outputs before each call: behind the row it shows a write past the end, within the row
// a pixel that was left out.
constexpr uint8_t kGuard = 0xA5;

TEST(FastConvertTest, YuvRowsEqualTheTablesForEveryTriple) {
  std::vector<uint8_t> luma(kRow);
  std::vector<uint8_t> chroma(kRow);
  std::vector<uint8_t> rgb(3 * kRow + 8);
  // The cast wraps at 256, so pixels 256 to 271 repeat luma 0 to 15 and send them through the
  // pixel path too.
  for (int32_t x = 0; x < kRow; ++x) luma[x] = static_cast<uint8_t>(x);
  for (int32_t u = 0; u < 256; ++u) {
    for (int32_t v = 0; v < 256; ++v) {
      for (int32_t x = 0; x < kRow; x += 2) {
        chroma[x] = static_cast<uint8_t>(u);
        chroma[x + 1] = static_cast<uint8_t>(v);
      }
      // Refilled for every pair, as a pixel that the row left out would otherwise still hold the
      // result of the call before.
      std::fill(rgb.begin(), rgb.end(), kGuard);
      yuvRowToRgb(luma.data(), chroma.data(), rgb.data(), kRow);
      for (int32_t x = 0; x < kRow; ++x) {
        const ColorRgb expected = ColorConvert::yuvToRgb(luma[x], static_cast<uint8_t>(u), static_cast<uint8_t>(v));
        const ColorRgb got(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
        ASSERT_EQ(got, expected) << "y " << x % 256 << " u " << u << " v " << v << " at " << x;
      }
      for (size_t i = 3 * kRow; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], kGuard) << "written past the row";
    }
  }
}

TEST(FastConvertTest, RgbRowsEqualTheTablesForEveryTriple) {
  std::vector<uint8_t> rgb(3 * kRow);
  std::vector<uint8_t> luma(kRow + 8);
  std::vector<uint8_t> chroma(kRow + 8);
  for (int32_t r = 0; r < 256; ++r) {
    for (int32_t g = 0; g < 256; ++g) {
      // Chroma comes from the even pixels only: the second pass puts the odd blues there.
      for (int32_t shift = 0; shift < 2; ++shift) {
        for (int32_t x = 0; x < kRow; ++x) {
          rgb[3 * x] = static_cast<uint8_t>(r);
          rgb[3 * x + 1] = static_cast<uint8_t>(g);
          // The sum wraps at 256 too. With shift 0 the even pixels carry the even blues 0 to 254,
          // with shift 1 the odd ones 1 to 255, so both passes together check chroma for all 256
          // blues.
          rgb[3 * x + 2] = static_cast<uint8_t>(x + shift);
        }
        std::fill(luma.begin(), luma.end(), kGuard);
        std::fill(chroma.begin(), chroma.end(), kGuard);
        rgbRowToYuv(rgb.data(), luma.data(), chroma.data(), kRow);
        for (int32_t x = 0; x < kRow; ++x) {
          const uint8_t b = rgb[3 * x + 2];
          const ColorYuv expected = ColorConvert::rgbToYuv(static_cast<uint8_t>(r), static_cast<uint8_t>(g), b);
          ASSERT_EQ(luma[x], expected.y) << "r " << r << " g " << g << " b " << int(b);
          // A pair sits at the index of its even pixel: u at x, v at x + 1.
          if ((x & 1) == 0) {
            ASSERT_EQ(chroma[x], expected.u) << "r " << r << " g " << g << " b " << int(b);
            ASSERT_EQ(chroma[x + 1], expected.v) << "r " << r << " g " << g << " b " << int(b);
          }
        }
        for (size_t i = kRow; i < luma.size(); ++i) ASSERT_EQ(luma[i], kGuard) << "luma written past the row";
        for (size_t i = kRow; i < chroma.size(); ++i) ASSERT_EQ(chroma[i], kGuard) << "chroma written past the row";
      }
    }
  }
}

// The distribution is over int32_t because the standard does not allow it for 8-bit types.
void fillRandom(uint8_t* data, int64_t size, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> byte(0, 255);
  for (int64_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(byte(random));
}

struct Size {
  int32_t width;
  int32_t height;
};

// Edge sizes around the block width, then random ones.
std::vector<Size> testSizes(std::mt19937& random) {
  std::vector<Size> sizes = {{1, 1},  {2, 1},  {1, 2},  {15, 3}, {16, 2},  {17, 3},  {18, 1},
                             {31, 5}, {32, 4}, {33, 3}, {47, 2}, {64, 1},  {65, 7},  {641, 3}};
  // The sizes come from the caller's generator, so a fixed seed gives the same sizes on each run,
  // and the caller's own draws follow on from them.
  std::uniform_int_distribution<int32_t> width(1, 300);
  std::uniform_int_distribution<int32_t> height(1, 9);
  for (int32_t i = 0; i < 40; ++i) sizes.push_back({width(random), height(random)});
  return sizes;
}

TEST(FastConvertTest, YuvRasterToRgbEqualsThePerPixelConversion) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> padding(0, 9);
  for (const Size s : testSizes(random)) {
    // A padded stride, kept even as a chroma row needs.
    const int32_t stride = (s.width + 1) / 2 * 2 + 2 * padding(random);
    // For a width of 15 the chroma pairs need 16 bytes, and twice the padding adds 0 to 18, so the
    // stride stays even.
    Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::createWithStride(s.width, s.height, stride);
    // The size is that of the whole buffer, so the padding holds random bytes as well and a row
    // read with a wrong stride shows.
    fillRandom(yuv->luma()->data(), yuv->luma()->buffer()->size(), random);
    fillRandom(yuv->chroma()->data(), yuv->chroma()->buffer()->size(), random);
    Ref<RasterRgb> rgb = RasterRgb::convertFrom(yuv.get());
    ASSERT_EQ(rgb->width(), s.width);
    ASSERT_EQ(rgb->height(), s.height);
    for (int32_t y = 0; y < s.height; ++y) {
      for (int32_t x = 0; x < s.width; ++x) {
        const ColorYuv in = yuv->getPixel(x, y);
        ASSERT_EQ(rgb->getPixel(x, y), ColorConvert::yuvToRgb(in.y, in.u, in.v))
            << s.width << " x " << s.height << " stride " << stride << " at " << x << ", " << y;
      }
    }
  }
}

TEST(FastConvertTest, RgbRasterToYuvEqualsThePerPixelConversion) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> padding(0, 9);
  for (const Size s : testSizes(random)) {
    // An RGB row has no pairs to keep together, so here the stride may be odd: a width of 15 gives
    // 45 to 54.
    const int32_t stride = 3 * s.width + padding(random);
    Ref<RasterRgb> rgb = RasterRgb::newWithStride(s.width, s.height, stride);
    fillRandom(rgb->data(), rgb->buffer()->size(), random);
    Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::convertFrom(rgb.get());
    ASSERT_EQ(yuv->width(), s.width);
    ASSERT_EQ(yuv->height(), s.height);
    for (int32_t y = 0; y < s.height; ++y) {
      for (int32_t x = 0; x < s.width; ++x) {
        const ColorRgb in = rgb->getPixel(x, y);
        // Chroma comes from the top-left pixel of each 2 x 2 block and not from an average: (5, 3)
        // takes it from (4, 2). Clearing a bit only lowers x and y, so the corner lies inside the
        // raster even at an odd edge.
        const ColorRgb corner = rgb->getPixel(x & ~1, y & ~1);
        const ColorYuv expected = ColorConvert::rgbToYuv(corner.r, corner.g, corner.b);
        const ColorYuv got = yuv->getPixel(x, y);
        // Luma, unlike chroma, belongs to each pixel, so it is checked against the pixel itself.
        ASSERT_EQ(got.y, ColorConvert::rgbToLuma(in.r, in.g, in.b))
            << s.width << " x " << s.height << " stride " << stride << " at " << x << ", " << y;
        ASSERT_EQ(got.u, expected.u) << s.width << " x " << s.height << " at " << x << ", " << y;
        ASSERT_EQ(got.v, expected.v) << s.width << " x " << s.height << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace stelmar
