/*
 * Checks semi-planar 4:2:0 rasters, in which one plane holds a luma byte per pixel and a second
 * plane of the same stride holds one (u, v) pair per 2 x 2 block. The row converters are first
 * compared with the per-colour conversions, and the raster tests then run from memory layout
 * through conversion, drawing and copying to files. Many expectations turn on how a luma size or
 * position is halved for chroma: plane sizes round up, while viewport boxes round down. Each test
 * builds its own rasters, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>

#include "Raises.h"
#include "TempDir.h"
#include "draw/ColorRows.h"
#include "draw/DrawState.h"
#include "draw/RasterRgb.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

TEST(ColorRowsTest, BulkConversionsEqualTheTables) {
  // Every (u, v) pair with a spread of luma values, and every luma value.
  std::vector<uint8_t> luma(2), chroma(2), rgb(6);
  for (int y = 0; y < 256; y += 15) {
    for (int u = 0; u < 256; ++u) {
      for (int v = 0; v < 256; ++v) {
        luma[0] = static_cast<uint8_t>(y);
        luma[1] = static_cast<uint8_t>(255 - y);
        chroma[0] = static_cast<uint8_t>(u);
        chroma[1] = static_cast<uint8_t>(v);
        yuvRowToRgb(luma.data(), chroma.data(), rgb.data(), 2);
        const ColorRgb a = ColorYuv(luma[0], chroma[0], chroma[1]).toColorRgb();
        const ColorRgb b = ColorYuv(luma[1], chroma[0], chroma[1]).toColorRgb();
        ASSERT_EQ(ColorRgb(rgb[0], rgb[1], rgb[2]), a) << y << " " << u << " " << v;
        ASSERT_EQ(ColorRgb(rgb[3], rgb[4], rgb[5]), b);
      }
    }
  }
  // Steps of 3 and 5 both divide 255, so the loops still reach 0 and 255 in red and green while
  // cutting the run to 86 * 52 * 256, about 1.1 million colours.
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; ++b) {
        const uint8_t pixel[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        uint8_t l = 0;
        uint8_t uv[2] = {0, 0};
        rgbRowToYuv(pixel, &l, uv, 1);
        const ColorYuv expected = ColorRgb(pixel[0], pixel[1], pixel[2]).toColorYuv();
        ASSERT_EQ(ColorYuv(l, uv[0], uv[1]), expected) << r << " " << g << " " << b;
      }
    }
  }
}

TEST(YuvRasterTest, SingleBufferLayout) {
  auto yuv = RasterYuv420Semiplanar::create(6, 3);
  EXPECT_EQ(yuv->luma()->width(), 6);
  EXPECT_EQ(yuv->chroma()->width(), 3);
  EXPECT_EQ(yuv->chroma()->height(), 2);
  EXPECT_EQ(yuv->stride(), 6);
  auto* slice = dynamic_cast<ByteBufferSlice*>(yuv->chroma()->buffer().get());
  ASSERT_NE(slice, nullptr);
  // The chroma slice starts after 3 luma rows of 6 bytes, and its (3 + 1) / 2 = 2 rows take 12
  // more, so both planes fill the 30 bytes of one parent buffer.
  EXPECT_EQ(slice->offset(), 18);
  EXPECT_EQ(slice->size(), 12);
  EXPECT_EQ(slice->parent()->size(), 30);

  // Odd width: the stride rounds up so the last pair of a chroma row stays in its row.
  auto odd = RasterYuv420Semiplanar::create(641, 481);
  EXPECT_EQ(odd->stride(), 642);
  auto* oddSlice = dynamic_cast<ByteBufferSlice*>(odd->chroma()->buffer().get());
  ASSERT_NE(oddSlice, nullptr);
  EXPECT_LE(oddSlice->offset() + oddSlice->size(), oddSlice->parent()->size());
  odd->fill(ColorRgba::white());
  // Pixel (640, 480) is the last one and uses pair 320 of chroma row 240, bytes 640 and 641 of
  // that row, which a stride of 641 would not hold.
  EXPECT_EQ(odd->getPixel(640, 480), ColorRgb(255, 255, 255).toColorYuv());

  // An explicit layout keeps its chroma offset; one inside the luma rows is refused.
  auto laidOut = RasterYuv420Semiplanar::createWithLayout(6, 4, 8, 40);
  auto* laidOutSlice = dynamic_cast<ByteBufferSlice*>(laidOut->chroma()->buffer().get());
  ASSERT_NE(laidOutSlice, nullptr);
  EXPECT_EQ(laidOutSlice->offset(), 40);
  // The chroma extent is (4 + 1) * 8 / 2 = 20 bytes, more than the 16 of two full rows, and it is
  // counted from the requested offset 40, so the parent has 60 bytes.
  EXPECT_EQ(laidOutSlice->parent()->size(), 40 + 5 * 8 / 2);
  EXPECT_RAISES(RasterYuv420Semiplanar::createWithLayout(6, 4, 8, 31),
                "RasterYuv420Semiplanar: chroma offset 31 lies inside the 4 luma rows of stride 8");

  auto resized = yuv->resizeTo({7, 4});
  EXPECT_EQ(static_cast<RasterYuv420Semiplanar*>(resized.get())->stride(), 8);
  auto* resizedSlice =
      dynamic_cast<ByteBufferSlice*>(static_cast<RasterYuv420Semiplanar*>(resized.get())->chroma()->buffer().get());
  EXPECT_EQ(resizedSlice->offset(), 32);
}

TEST(YuvRasterTest, ForeignLayoutsAreChecked) {
  Ref<ByteBuffer> buffer = ByteBuffer::allocate(100);
  EXPECT_RAISES(RasterYuv420Semiplanar::fromBuffer(buffer, 5, 4, 5, 20),
                "RasterYuv420Semiplanar: stride 5 cannot hold a chroma row of 6 bytes");
  EXPECT_RAISES(RasterYuv420Semiplanar::fromBuffer(buffer, 6, 4, 6, 20),
                "RasterYuv420Semiplanar: chroma offset 20 lies inside the 4 luma rows of stride 6");
  // Two chroma rows of 6 bytes from offset 90 end at 102; the next call's offset of 24 is the
  // smallest one allowed, directly after the luma.
  EXPECT_RAISES(RasterYuv420Semiplanar::fromBuffer(buffer, 6, 4, 6, 90),
                "RasterYuv420Semiplanar: the chroma plane ends at byte 102 past the buffer of 100 bytes");
  auto ok = RasterYuv420Semiplanar::fromBuffer(buffer, 6, 4, 6, 24);
  EXPECT_EQ(ok->height(), 4);

  // A 5 x 5 luma plane needs (5 + 1) / 2 = 3 pairs each way, so 2 x 2 falls short; the 3 x 3 plane
  // of stride 8 then fails on the stride alone.
  auto luma = RasterMonochrome::newWithStride(5, 5, 6);
  auto smallChroma = RasterUv::newWithStride(2, 2, 6);
  EXPECT_RAISES(RasterYuv420Semiplanar::fromPlanes(luma, smallChroma),
                "RasterYuv420Semiplanar: a 2 x 2 chroma plane does not cover the 5 x 5 luma plane");
  auto otherStride = RasterUv::newWithStride(3, 3, 8);
  EXPECT_RAISES(RasterYuv420Semiplanar::fromPlanes(luma, otherStride),
                "RasterYuv420Semiplanar: chroma stride 8 differs from luma stride 6");
  auto chroma = RasterUv::newWithStride(3, 3, 6);
  auto planes = RasterYuv420Semiplanar::fromPlanes(luma, chroma);
  // One reference is the test's own and one belongs to planes, so the plane is shared rather than
  // copied and the two refused calls kept no reference.
  EXPECT_EQ(luma->referenceCount(), 2);
}

TEST(YuvRasterTest, ConversionsPixelsAndBlending) {
  auto rgb = RasterRgb::newWithStride(2, 2, 6);
  rgb->setPixel(0, 0, ColorRgb(255, 0, 0));
  rgb->setPixel(1, 0, ColorRgb(0, 255, 0));
  rgb->setPixel(0, 1, ColorRgb(0, 0, 255));
  rgb->setPixel(1, 1, ColorRgb(10, 20, 30));
  auto yuv = RasterYuv420Semiplanar::convertFrom(rgb.get());
  EXPECT_EQ(yuv->getPixel(0, 0), ColorYuv(75, 85, 255));
  EXPECT_EQ(yuv->getPixel(1, 1), ColorYuv(18, 85, 255));  // the block's top-left chroma
  // The generic path (through forEachPixelYuv) agrees with the bulk one.
  auto fromUv = RasterYuv420Semiplanar::convertFrom(RasterUv::convertFrom(rgb.get()).get());
  // A RasterUv carries no luma, so the conversion fills in 128 and only the chroma can be compared
  // with the bulk result.
  EXPECT_EQ(fromUv->getPixel(1, 1), ColorYuv(128, 85, 255));
  auto back = RasterRgb::convertFrom(yuv.get());
  // The blue pixel comes back as its own luma 28 with the chroma of the red pixel above it, so a
  // round trip through 4:2:0 does not restore the colour.
  EXPECT_EQ(back->getPixel(0, 1), ColorYuv(28, 85, 255).toColorRgb());

  auto blank = RasterYuv420Semiplanar::create(4, 4);
  blank->fill(ColorRgba::black());
  // Point (0, 0) lands on pixel (2, 2) of the 4 x 4 raster, so these coordinates count from the
  // middle and not from the top-left corner as getPixel's do. Full white blends to 254, not 255.
  blank->blendPixel(0, 0, Pen(ColorRgba::white(), 1));
  EXPECT_EQ(blank->getPixel(2, 2).y, 254);
  EXPECT_EQ(blank->getPixel(3, 3).y, 0);
  EXPECT_EQ(blank->chroma()->getPixel(1, 1), ColorUv(128, 128));
}

TEST(YuvRasterTest, OddSizedConversionsKeepEveryChromaPair) {
  // 5 x 3: the last pair of each chroma row covers one column only. With rows one byte
  // short it would be overwritten by the next row's first pair, and the last one would
  // end past the buffer.
  auto rgb = RasterRgb::newWithStride(5, 3, 15);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) rgb->setPixel(x, y, ColorRgb(uint8_t(50 * x), uint8_t(100 * y), uint8_t(30 + x)));
  const Ref<RasterUv> uv = RasterUv::convertFrom(rgb.get());
  for (Image* source : {static_cast<Image*>(rgb.get()), static_cast<Image*>(uv.get())}) {
    auto yuv = RasterYuv420Semiplanar::convertFrom(source);
    EXPECT_EQ(yuv->stride(), 6);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        // Clearing the low bit gives the block's top-left pixel: (3, 1) maps to (2, 0), while (4,
        // 2) maps to itself as the sole pixel of the last block.
        const ColorYuv topLeft = rgb->getPixel(x & ~1, y & ~1).toColorYuv();
        const ColorYuv got = yuv->getPixel(x, y);
        EXPECT_EQ(got.u, topLeft.u) << x << "," << y;
        EXPECT_EQ(got.v, topLeft.v) << x << "," << y;
      }
  }
}

TEST(YuvRasterTest, ResizeIntoHalvesTheBoxForChroma) {
  // Every chroma pair of an 8 x 8 raster distinct; a 4 x 4 box at (2, 2) onto a 4 x 4
  // target is one to one, so the target's chroma is exactly pairs (1..2, 1..2).
  auto source = RasterYuv420Semiplanar::create(8, 8);
  source->fill(ColorRgba::black());
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) source->chroma()->setPixel(x, y, ColorUv(uint8_t(10 * x), uint8_t(10 * y)));
  auto target = RasterYuv420Semiplanar::create(4, 4);
  // For chroma the box becomes (1, 1) with size 2 x 2, so target pair (0, 0) must be source pair
  // (1, 1), which holds (10, 10).
  source->resizeInto(*target, IntBox2D::createFromValues(2, 2, 4, 4));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x)
      EXPECT_EQ(target->chroma()->getPixel(x, y), ColorUv(uint8_t(10 * (x + 1)), uint8_t(10 * (y + 1)))) << x << y;
}

TEST(YuvRasterTest, TransformsAreHalvedForTheChromaPlane) {
  // A shift by two luma pixels is a shift by one chroma pair.
  auto source = RasterYuv420Semiplanar::create(8, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) source->setPixel(x, y, ColorYuv(uint8_t(10 * x), uint8_t(20 * (x / 2)), 50));
  auto target = RasterYuv420Semiplanar::create(8, 4);
  // Without interpolation each target pixel takes one source value, which lets the checks below
  // ask for exact numbers: column 4 expects luma 20 and u = 20 * (4 / 2 - 1) = 20.
  DrawState::create(target.get())
      .setInputImage(source.get())
      .setInterpolate(false)
      .setTransform(FloatTransform3D::createTranslation(2, 0, 0))
      .draw();
  for (int32_t x = 2; x < 8; ++x) {
    EXPECT_EQ(target->getPixel(x, 1).y, 10 * (x - 2)) << x;
    EXPECT_EQ(target->getPixel(x, 1).u, 20 * (x / 2 - 1)) << x;
  }
  // Uncovered: the planes' backgrounds.
  EXPECT_EQ(target->getPixel(0, 0), ColorYuv(0, 127, 127));
}

TEST(YuvRasterTest, CropAtAnOffsetTakesItsOwnPixels) {
  // 13 / 22 * 22 is just below 13 in float: the crop must still start at column 13.
  auto source = RasterYuv420Semiplanar::create(22, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 22; ++x) source->setPixel(x, y, ColorYuv(uint8_t(x * 10), 128, 128));
  auto crop = source->crop(FloatBox2D::createFromValues(13, 0, 9, 4));
  ASSERT_EQ(crop->width(), 9);
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(crop->getPixel(x, 1).y, (13 + x) * 10) << x;
}

TEST(YuvRasterTest, PlaneWiseDrawingHalvesTheChromaViewport) {
  auto source = RasterYuv420Semiplanar::create(8, 8);
  source->fill(ColorRgba(255, 0, 0, 255));
  auto target = RasterYuv420Semiplanar::create(8, 8);
  target->fill(ColorRgba::black());
  DrawState::create(target.get())
      .setInputImage(source.get())
      .setViewport(IntBox2D::createFromValues(1, 1, 5, 5))
      .draw();
  EXPECT_EQ(target->getPixel(1, 1).y, 75);
  EXPECT_EQ(target->getPixel(6, 6).y, 0);
  EXPECT_EQ(target->chroma()->getPixel(0, 0), ColorUv(85, 255));
  EXPECT_EQ(target->chroma()->getPixel(1, 1), ColorUv(85, 255));
  // Halving the box (1, 1, 5, 5) rounds down to (0, 0, 2, 2), so pair (2, 2) keeps black's neutral
  // chroma although luma is drawn up to pixel (5, 5).
  EXPECT_EQ(target->chroma()->getPixel(2, 2), ColorUv(128, 128));
  // A one-pixel-wide viewport keeps a one-pair-wide chroma viewport, not the whole plane.
  auto thin = RasterYuv420Semiplanar::create(8, 8);
  thin->fill(ColorRgba::black());
  DrawState::create(thin.get())
      .setInputImage(source.get())
      .setViewport(IntBox2D::createFromValues(3, 2, 1, 4))
      .draw();
  EXPECT_EQ(thin->getPixel(3, 5).y, 75);
  EXPECT_EQ(thin->getPixel(4, 5).y, 0);
  // The box (3, 2, 1, 4) halves to column 1 and rows 1 to 2; the width 1 / 2 = 0 is raised to 1,
  // so just these two pairs change.
  EXPECT_EQ(thin->chroma()->getPixel(1, 1), ColorUv(85, 255));
  EXPECT_EQ(thin->chroma()->getPixel(1, 2), ColorUv(85, 255));
  EXPECT_EQ(thin->chroma()->getPixel(2, 1), ColorUv(128, 128));
  EXPECT_EQ(thin->chroma()->getPixel(1, 3), ColorUv(128, 128));
  // A viewport of negative width draws into neither plane.
  DrawState::create(thin.get())
      .setInputImage(source.get())
      .setViewport(IntBox2D::createFromValues(6, 6, -1, 2))
      .draw();
  EXPECT_EQ(thin->chroma()->getPixel(3, 3), ColorUv(128, 128));
  EXPECT_EQ(target->distance(target.get(), IntBox2D{}), 0.0f);
  EXPECT_EQ(target->distance(source->luma().get(), IntBox2D{}), FLT_MAX);
  EXPECT_RAISES(target->copyFrom(source->luma().get()),
                "RasterYuv420Semiplanar copyFrom needs a RasterYuv420Semiplanar");
  // A blit writes the luma plane only, and only from a monochrome raster.
  auto glyph = RasterMonochrome::newWithStride(2, 2, 2);
  // Filling a monochrome raster stores the red component as it is: 200, where the luma of this
  // colour would be near 60.
  glyph->fill(ColorRgba(200, 0, 0, 255));
  target->blit(glyph.get(), {6, 6}, BlendMode::None);
  EXPECT_EQ(target->getPixel(7, 7).y, 200);
  EXPECT_EQ(target->chroma()->getPixel(3, 3), ColorUv(128, 128));
  EXPECT_RAISES(target->blit(source.get(), {0, 0}, BlendMode::None),
                "Only a RasterMonochrome can be blitted on a RasterMonochrome.");
}

TEST(YuvRasterTest, CopyBetweenStridesAndCrop) {
  auto a = RasterYuv420Semiplanar::createWithStride(6, 4, 6);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) a->setPixel(x, y, ColorYuv(uint8_t(x + 10 * y), uint8_t(x), uint8_t(y)));
  auto b = RasterYuv420Semiplanar::createWithStride(6, 4, 8);
  b->copyFrom(*a);
  EXPECT_TRUE(b->equals(a.get()));
  // Between unequal strides every row copies the shorter stride: the pixels and the
  // one padding byte of a 5-wide source row.
  auto narrow = RasterYuv420Semiplanar::createWithStride(5, 4, 6);
  for (int32_t i = 0; i < narrow->luma()->buffer()->size(); ++i) narrow->luma()->data()[i] = uint8_t(i + 1);
  narrow->chroma()->buffer()->fill(9);
  auto wide = RasterYuv420Semiplanar::createWithStride(5, 4, 8);
  wide->luma()->buffer()->zero();
  wide->chroma()->buffer()->zero();
  wide->copyFrom(*narrow);
  for (int32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(wide->luma()->row(r)[5], narrow->luma()->row(r)[5]) << r;
    EXPECT_EQ(wide->luma()->row(r)[6], 0) << r;
  }
  // In the chroma plane byte 5 is no padding: three pairs fill 6 bytes, and this is the v of the
  // last one. Byte 6 lies past the shorter stride and keeps its zero.
  EXPECT_EQ(wide->chroma()->row(1)[5], 9);
  EXPECT_EQ(wide->chroma()->row(1)[6], 0);
  auto copy = a->copy();
  EXPECT_TRUE(copy->equals(a.get()));
  auto crop = a->crop(FloatBox2D::createFromValues(2, 2, 4, 2));
  EXPECT_EQ(crop->width(), 4);
  EXPECT_EQ(crop->getPixel(0, 0).y, 22);
}

TEST(YuvRasterTest, RawFilesAreCheckedBothWays) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  auto a = RasterYuv420Semiplanar::create(4, 2);
  a->fill(ColorRgba(10, 200, 30, 255));
  const std::string path = dir.path() + "/frame.yuv";
  a->writeRaw(path);
  auto back = RasterYuv420Semiplanar::readRaw(path, 4, 2);
  EXPECT_TRUE(back->equals(a.get()));
  // The dimensions come from the caller, not the file: a 4 x 2 frame has 8 luma and 4 chroma
  // bytes, while 4 x 4 asks for 16 and 8.
  EXPECT_RAISES(RasterYuv420Semiplanar::readRaw(path, 4, 4), "Raw image file is too short: " + path);
  EXPECT_RAISES(RasterYuv420Semiplanar::readRaw(dir.path() + "/none", 4, 2),
                "Failed to open raw image: " + dir.path() + "/none");
  EXPECT_RAISES(a->writeRaw(dir.path() + "/no/dir/x.yuv"),
                "Failed to open raw image for writing: " + dir.path() + "/no/dir/x.yuv");
  const std::string png = dir.path() + "/new/frame.png";
  ASSERT_TRUE(a->save(png));
  auto opened = RasterYuv420Semiplanar::open(png);
  // The PNG holds RGB, so the expected value goes through the same RGB round trip; comparing with
  // a's own pixel could fail on rounding.
  EXPECT_EQ(opened->getPixel(3, 1), RasterRgb::convertFrom(a.get())->getPixel(3, 1).toColorYuv());
}

}  // namespace
}  // namespace stelmar
