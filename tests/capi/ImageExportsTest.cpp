#include <gtest/gtest.h>

#include <vector>

#include "draw/RasterYuv420Semiplanar.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// The planes a host frame of odd size is wrapped in: the chroma plane covers the last
// partial column and row of 2 x 2 blocks, in whole rows of the stride.
TEST(ImageExportsTest, OddHostFrameWrapsCoveringPlanes) {
  std::vector<uint8_t> luma(704 * 481);
  std::vector<uint8_t> chroma(704 * 241);
  stelmar_image* handle = stelmar_raster_yuv_420_semiplanar_new(641, 481, 704, luma.data(), chroma.data());
  auto* image = dynamic_cast<RasterYuv420Semiplanar*>(reinterpret_cast<Image*>(handle));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 641);
  EXPECT_EQ(image->stride(), 704);
  EXPECT_EQ(image->luma()->buffer()->size(), 338624);
  EXPECT_EQ(image->luma()->buffer()->pointer(), luma.data());
  EXPECT_EQ(image->chroma()->width(), 321);
  EXPECT_EQ(image->chroma()->height(), 241);
  EXPECT_EQ(image->chroma()->stride(), 704);
  EXPECT_EQ(image->chroma()->buffer()->size(), 169664);
  EXPECT_EQ(image->chroma()->buffer()->pointer(), chroma.data());
  // The host's memory is not copied: a pixel written through the image is the host's.
  image->setPixel(640, 480, ColorYuv(7, 8, 9));
  EXPECT_EQ(luma[480 * 704 + 640], 7);
  EXPECT_EQ(chroma[240 * 704 + 640], 8);
  EXPECT_EQ(chroma[240 * 704 + 641], 9);
  stelmar_image_free(handle);
}

}  // namespace
}  // namespace stelmar
