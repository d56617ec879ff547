#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

  char pattern[] = "/tmp/stelmar-c-api-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string path = dir + "/frames/today/frame.png";
  stelmar_image_save(image, path.c_str());
  stelmar_image_free(image);

  int w = 0;
  int h = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Block& block = blocks[(y / 2) * 2 + x / 2];
      const unsigned char* p = pixels + (y * width + x) * 3;
      EXPECT_EQ(p[0], block.r) << x << "," << y;
      EXPECT_EQ(p[1], block.g) << x << "," << y;
      EXPECT_EQ(p[2], block.b) << x << "," << y;
    }
  }
  stbi_image_free(pixels);
  // The host's memory is untouched by saving.
  EXPECT_EQ(luma[4], 77);
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(ImageExportsTest, OddSizesNeedAChromaRowOfWholePairs) {
  // 5 x 3: three pairs per chroma row (six bytes), two chroma rows.
  std::vector<uint8_t> luma(6 * 3, 0);
  std::vector<uint8_t> chroma(6 * 2, 128);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(5, 3, 6, luma.data(), chroma.data());
  ASSERT_NE(image, nullptr);
  stelmar_image_free(image);
}

TEST(ImageExportsTest, RefusesBadHostValues) {
  uint8_t bytes[64] = {};
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(0, 4, 4, bytes, bytes), "invalid size 0 x 4");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, -2, 4, bytes, bytes), "invalid size 4 x -2");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, 4, 3, bytes, bytes), "stride 3 is below the row of 4 pixels");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(5, 4, 5, bytes, bytes), "stride 5 is below the row of 5 pixels");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, 4, 4, nullptr, bytes), "null plane");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(4, 4, 4, bytes, nullptr), "null plane");
  EXPECT_DEATH(stelmar_raster_yuv_420_semiplanar_new(100000, 30000, 100000, bytes, bytes),
               "30000 rows of 100000 bytes exceed the largest buffer");
}

TEST(ImageExportsTest, FailedSaveIsLoggedWithThePath) {
  static std::string logged;
  stelmar_debug_register_callback([](const char* message, void*) { logged += message; });
  std::vector<uint8_t> plane(16, 0);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(4, 2, 4, plane.data(), plane.data() + 8);
  stelmar_image_save(image, "/proc/stelmar-no-such-place/x.png");
  stelmar_image_free(image);
  stelmar_debug_register_callback(nullptr);
  EXPECT_NE(logged.find("/proc/stelmar-no-such-place/x.png"), std::string::npos) << logged;
}

}  // namespace
