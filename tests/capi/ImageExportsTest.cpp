#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "draw/RasterRgb.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// A host frame of odd size with exactly the chroma bytes the interface promises,
// (stride x height) / 2: the raster never reaches past them (the sanitizer build sees
// any byte beyond the vectors), so the partial last chroma row is not part of it and the
// last luma row takes the chroma row above. The odd column keeps its pair, which lies
// inside every row of the stride.
TEST(ImageExportsTest, OddHostFrameStaysInsideTheHostsPlanes) {
  std::vector<uint8_t> luma(704 * 481);
  std::vector<uint8_t> chroma(704 * 481 / 2);
  stelmar_image* handle = stelmar_raster_yuv_420_semiplanar_new(641, 481, 704, luma.data(), chroma.data());
  auto* image = dynamic_cast<RasterYuv420Semiplanar*>(reinterpret_cast<Image*>(handle));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 641);
  EXPECT_EQ(image->height(), 481);
  EXPECT_EQ(image->stride(), 704);
  EXPECT_EQ(image->luma()->buffer()->size(), 338624);
  EXPECT_EQ(image->luma()->buffer()->pointer(), luma.data());
  EXPECT_EQ(image->chroma()->width(), 321);
  EXPECT_EQ(image->chroma()->height(), 240);
  EXPECT_EQ(image->chroma()->buffer()->size(), 169312);
  EXPECT_EQ(image->chroma()->buffer()->pointer(), chroma.data());

  // The host's memory is not copied: a pixel written through the image is the host's.
  image->setPixel(640, 480, ColorYuv(7, 8, 9));
  EXPECT_EQ(luma[480 * 704 + 640], 7);
  EXPECT_EQ(chroma[239 * 704 + 640], 8);
  EXPECT_EQ(chroma[239 * 704 + 641], 9);
  // Rows 478 and 479 share that chroma row with the last one.
  const ColorYuv above = image->getPixel(641 - 1, 478);
  EXPECT_EQ(above.u, 8);
  EXPECT_EQ(above.v, 9);

  // Whole-image readers stay inside too, and a copy gives the last row the same chroma.
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(image);
  EXPECT_EQ(rgb->height(), 481);
  Ref<Image> copy = image->copy();
  auto* copied = dynamic_cast<RasterYuv420Semiplanar*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->getPixel(640, 480).u, 8);
  EXPECT_EQ(copied->getPixel(640, 480).v, 9);
  stelmar_image_free(handle);
}

TEST(ImageExportsTest, EvenHostFrameHasEveryChromaRow) {
  std::vector<uint8_t> luma(64 * 48);
  std::vector<uint8_t> chroma(64 * 48 / 2);
  stelmar_image* handle = stelmar_raster_yuv_420_semiplanar_new(64, 48, 64, luma.data(), chroma.data());
  auto* image = dynamic_cast<RasterYuv420Semiplanar*>(reinterpret_cast<Image*>(handle));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->chroma()->width(), 32);
  EXPECT_EQ(image->chroma()->height(), 24);
  stelmar_image_free(handle);
}

// A single luma row leaves (stride x 1) / 2 bytes: not one whole chroma row.
TEST(ImageExportsDeathTest, HeightOneHasNoChromaRowAndIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<uint8_t> plane(64);
  EXPECT_DEATH((printToStderr(), stelmar_raster_yuv_420_semiplanar_new(16, 1, 16, plane.data(), plane.data())),
               "a frame of height 1 has no whole chroma row in its \\(stride x height\\) / 2 chroma bytes");
}

}  // namespace
}  // namespace stelmar
