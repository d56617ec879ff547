#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HostLog.h"
#include "TempDir.h"
#include "stelmar.h"

// The PNG is read back with the decoder a host would use.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct Block {
  uint8_t y, u, v;
  uint8_t r, g, b;
};

// Saves the image (and frees it) under a fresh temporary directory at the given
// relative path, whose directories do not exist yet, and reads the PNG back as RGB.
struct SavedPng {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  std::vector<int> at(int x, int y) const {
    const unsigned char* p = rgb.data() + (y * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

SavedPng saveAndRead(stelmar_image* image, const std::string& relative) {
  SavedPng result;
  const stelmar::TempDir dir;
  if (!dir.ok()) {
    ADD_FAILURE() << "no temporary directory";
    stelmar_image_free(image);
    return result;
  }
  const std::string path = dir.file(relative);
  stelmar_image_save(image, path.c_str());
  stelmar_image_free(image);
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &result.width, &result.height, &channels, 3);
  if (pixels == nullptr) {
    ADD_FAILURE() << "no PNG at " << path;
  } else {
    result.rgb.assign(pixels, pixels + static_cast<size_t>(result.width) * result.height * 3);
    stbi_image_free(pixels);
  }
  return result;
}

TEST(ImageExportsTest, HostNv12FrameSavesAsPngIntoNewDirectories) {
  // Four 2 x 2 blocks whose conversions are known exactly, out-of-gamut ones included.
  const Block blocks[4] = {{128, 128, 128, 128, 128, 128},
                           {0, 0, 0, 0, 135, 0},
                           {255, 255, 255, 255, 121, 255},
                           {255, 128, 128, 255, 255, 255}};
  const int32_t width = 4;
  const int32_t height = 4;
  const int32_t stride = 8;  // padded rows
  std::vector<uint8_t> luma(static_cast<size_t>(stride) * height, 77);
  std::vector<uint8_t> chroma(static_cast<size_t>(stride) * height / 2, 77);
  for (int32_t by = 0; by < 2; ++by) {
    for (int32_t bx = 0; bx < 2; ++bx) {
      const Block& block = blocks[by * 2 + bx];
      for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) luma[static_cast<size_t>((2 * by + y) * stride + 2 * bx + x)] = block.y;
      chroma[static_cast<size_t>(by * stride + 2 * bx)] = block.u;
      chroma[static_cast<size_t>(by * stride + 2 * bx + 1)] = block.v;
    }
  }
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(width, height, stride, luma.data(), chroma.data());
  ASSERT_NE(image, nullptr);

  const SavedPng png = saveAndRead(image, "frames/today/frame.png");
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Block& block = blocks[(y / 2) * 2 + x / 2];
      EXPECT_EQ(png.at(x, y), (std::vector<int>{block.r, block.g, block.b})) << x << "," << y;
    }
  }
  // The host's memory is untouched by saving.
  EXPECT_EQ(luma[4], 77);
}

TEST(ImageExportsTest, OddSizesUseTheirLastPartialColumnAndTheRowAbove) {
  // 5 x 3 at stride 6: the host gives (6 x 3) / 2 = 9 chroma bytes, one whole chroma row
  // of three pairs. The last column takes the third pair; the last row of pixels, whose
  // chroma row would lie past those bytes, takes the row above. The host vectors are
  // exactly that large, so the sanitizer build sees any access beyond them.
  const int32_t width = 5;
  const int32_t height = 3;
  const int32_t stride = 6;
  std::vector<uint8_t> luma(static_cast<size_t>(stride) * height, 128);
  std::vector<uint8_t> chroma(static_cast<size_t>(stride) * height / 2, 128);
  // Pair (2, 0) is (0, 0) and pair (0, 0) is (255, 255); pair (1, 0) stays neutral.
  chroma[0] = 255;
  chroma[1] = 255;
  chroma[4] = 0;
  chroma[5] = 0;
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(width, height, stride, luma.data(), chroma.data());
  ASSERT_NE(image, nullptr);
  const SavedPng png = saveAndRead(image, "odd/frame.png");
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, height);
  const auto rgb = [&](int x, int y) { return png.at(x, y); };
  // YUV (128, 0, 0) and (128, 255, 255) through the fixed-point tables.
  const std::vector<int> fromZero = {0, 255, 0};
  const std::vector<int> fromFull = {255, 0, 255};
  const std::vector<int> grey = {128, 128, 128};
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(rgb(4, y), fromZero) << y;
    EXPECT_EQ(rgb(0, y), fromFull) << y;
    EXPECT_EQ(rgb(3, y), grey) << y;
  }
}

TEST(ImageExportsTest, RefusesBadHostValues) {
  uint8_t bytes[64] = {};
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(0, 4, 4, bytes, bytes), "invalid size 0 x 4");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, -2, 4, bytes, bytes), "invalid size 4 x -2");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, 4, 3, bytes, bytes),
               "stride 3 is below the 4 bytes that a row of 4 pixels needs");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(5, 4, 5, bytes, bytes),
               "stride 5 is below the 6 bytes that a row of 5 pixels needs \\(its chroma pairs cover the width "
               "rounded up to even\\)");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(INT32_MAX, 2, INT32_MAX, bytes, bytes),
               "stride 2147483647 is below the 2147483648 bytes that a row of 2147483647 pixels needs");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, 4, 4, nullptr, bytes), "null plane");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, 4, 4, bytes, nullptr), "null plane");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(100000, 30000, 100000, bytes, bytes),
               "30000 rows of 100000 bytes exceed the largest buffer");
}

TEST(ImageExportsTest, FailedSaveIsLoggedWithThePathAndTheReason) {
  c_api_test::HostLog log;
  std::vector<uint8_t> plane(16, 0);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(4, 2, 4, plane.data(), plane.data() + 8);
  stelmar_image_save(image, "/proc/stelmar-no-such-place/x.png");
  stelmar_image_free(image);
  EXPECT_TRUE(log.contains("stelmar_image_save: could not write /proc/stelmar-no-such-place/x.png: "))
      << ::testing::PrintToString(log.lines());
  // The reason is the C library's, not an empty tail.
  EXPECT_FALSE(log.contains("x.png: \n")) << ::testing::PrintToString(log.lines());
}

}  // namespace
