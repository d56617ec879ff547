/*
 * Tests the CPU rasters, mainly the monochrome one, together with the ascii art that carries the
 * font atlases and the context that hands them out. Atlas text is parsed by fromAsciiArt into a
 * raster, a CpuContext keeps one such raster for its lifetime, and write copies glyph cells from
 * it into the other raster kinds. Small images with computable pixel values make clipping,
 * blending, gradients and differences checkable by hand. Strides wider than a row appear in
 * several tests, so that code confusing stride with width gives wrong results.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Raises.h"
#include "draw/FloatImage.h"
#include "draw/FontAtlas.h"
#include "draw/ImageContext.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

TEST(AsciiArtTest, ReadsRowsThroughTheAlphabet) {
  // The first bracketed group is the alphabet, ordered from dark to bright, and the later ones are
  // rows. With two letters '.' reads as 0 and '#' as 255. The linebreak before the alphabet is
  // skipped.
  auto image = RasterMonochrome::fromAsciiArt("\n<.#>\n<#.>\n<.#>\n");
  ASSERT_EQ(image->width(), 2);
  ASSERT_EQ(image->height(), 2);
  EXPECT_EQ(image->getPixel(0, 0), 255);
  EXPECT_EQ(image->getPixel(1, 0), 0);
  EXPECT_EQ(image->getPixel(0, 1), 0);
  EXPECT_EQ(image->getPixel(1, 1), 255);
  auto three = RasterMonochrome::fromAsciiArt("<abc><abcz\xe9>");
  // Levels are spread evenly over 0..255 and cut to whole numbers: the middle of three letters is
  // 255 / 2 = 127.
  EXPECT_EQ(three->getPixel(1, 0), 127);
  EXPECT_EQ(three->getPixel(2, 0), 255);
  // Unknown characters, bytes above 127 too, read as 0.
  EXPECT_EQ(three->getPixel(3, 0), 0);
  EXPECT_EQ(three->getPixel(4, 0), 0);
}

TEST(AsciiArtTest, RaisesItsMessages) {
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<a>\n<aa>\n"), "The alphabet needs at least two characters!");
  // What raises here is the last row, left open without '>'. The three-letter example above is
  // read although it contains no linebreak at all.
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<ab>\n<ab"), "All hexadecimal images must end with a linebreak!");
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<a\tb>\n<ab>\n"),
                "Character '\t' (9) is not printable standard ascii!");
  // The code is reported as 233, which needs the byte read as unsigned; as a signed char it would
  // print as a negative number.
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<a\xe9>\n<aa>\n"),
                "Character '\xe9' (233) is not printable standard ascii!");
  // A repeated letter would stand for two levels at once, so the alphabet is rejected before any
  // row is used.
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<aba>\n<ab>\n"), "Character 'a' (97) is used more than once!");
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<ab>\n"), "An ascii image had zero dimensions!");
  EXPECT_RAISES(RasterMonochrome::fromAsciiArt("<ab>\n<ab>\n<a>\n"),
                "Lines in the ascii image do not have the same length.");
}

TEST(AsciiArtTest, WritesWithRoundedLevels) {
  auto image = RasterMonochrome::create(256, 1);
  for (int32_t x = 0; x < 256; ++x) image->setPixel(x, 0, static_cast<uint8_t>(x));
  const std::string text = image->toAsciiArt(" #");
  // The alphabet line takes 5 characters, the single row 256 plus two brackets, and the final
  // linebreak 1. Pixel x therefore sits at index 5 + 1 + x.
  ASSERT_EQ(text.size(), 5u + 258u + 1u);
  EXPECT_EQ(text.substr(0, 5), "< #>\n");
  EXPECT_EQ(text[5 + 1 + 130], ' ');
  // With two letters the switch falls between 130 and 131. Writing loses the levels in between, so
  // 100 comes back as 0 while 255 survives.
  EXPECT_EQ(text[5 + 1 + 131], '#');
  auto back = RasterMonochrome::fromAsciiArt(text);
  EXPECT_EQ(back->getPixel(255, 0), 255);
  EXPECT_EQ(back->getPixel(100, 0), 0);
}

TEST(FontAtlasTest, ContextAtlasHoldsGlyphsInItsCells) {
  EXPECT_EQ(contextAtlasText().size(), 49820u);
  EXPECT_EQ(smallAtlasText().size(), 17696u);
  auto atlas = RasterMonochrome::fromAsciiArt(contextAtlasText());
  ASSERT_EQ(atlas->width(), 256);
  ASSERT_EQ(atlas->height(), 192);
  // Adds up the brightness of one 16 x 32 cell, addressed by column and row. A sum above 1000
  // needs at least four lit pixels, since three give at most 765, while a blank cell must sum to
  // exactly 0.
  const auto cellSum = [&](int32_t cx, int32_t cy) {
    int sum = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 16; ++x) sum += atlas->getPixel(cx * 16 + x, cy * 32 + y);
    return sum;
  };
  EXPECT_GT(cellSum(1, 2), 1000);  // 'A'
  EXPECT_EQ(cellSum(0, 0), 0);     // the space
  auto logger = RasterMonochrome::fromAsciiArt(loggerAtlasText());
  EXPECT_FALSE(logger->equals(atlas.get()));
  auto small = RasterMonochrome::fromAsciiArt(smallAtlasText());
  // Divided into the same 16 columns and 6 rows, this atlas has cells of 10 x 18 pixels.
  EXPECT_EQ(small->width(), 160);
  EXPECT_EQ(small->height(), 108);
}

TEST(ImageContextTest, CpuContextCreatesRastersAndKeepsOneAtlas) {
  auto context = CpuContext::create();
  // A wait of zero length succeeds, so callers of a CPU context have no pending work to wait for.
  EXPECT_TRUE(context->fence()->waitFor(TimeSpan::zero()));
  // A CPU context has no size limits of its own: the requested value comes back unchanged in each
  // mode, even a negative one.
  for (NearestMode mode : kNearestModes) EXPECT_EQ(context->nearestSupported(-7, mode), -7);
  EXPECT_TRUE(context->isSupported(0));
  EXPECT_TRUE(context->isSupported(-3));
  EXPECT_NE(dynamic_cast<RasterUv*>(context->createUv({3, 2}).get()), nullptr);
  EXPECT_NE(dynamic_cast<RasterRgba*>(context->createRgba({3, 2}).get()), nullptr);
  EXPECT_NE(dynamic_cast<RasterYuv420Semiplanar*>(context->createYuv420Semiplanar({4, 2}).get()), nullptr);
  auto rgb = RasterRgb::newWithStride(3, 2, 9);
  rgb->fill(ColorRgba(1, 2, 3, 255));
  Ref<Image> copy = context->createImage(rgb.get());
  // The context makes a new image with equal pixels instead of sharing the one passed in.
  EXPECT_NE(copy.get(), rgb.get());
  EXPECT_TRUE(copy->equals(rgb.get()));
  auto luma = RasterMonochrome::newWithStride(4, 4, 4);
  auto chroma = RasterUv::newWithStride(2, 2, 4);
  EXPECT_EQ(context->createYuv420SemiplanarFromPlanes(luma.get(), chroma.get())->width(), 4);
  // The planes are told apart by raster type, so swapping them raises instead of reading chroma as
  // luma.
  EXPECT_RAISES(context->createYuv420SemiplanarFromPlanes(chroma.get(), luma.get()),
                "CpuContext: YUV planes must be a RasterMonochrome and a RasterUv");

  EXPECT_EQ(context->fontAtlas(), context->rasterFontAtlas());
  auto other = CpuContext::create();
  // Both contexts are alive here, so different pointers do mean two separate atlases, one per
  // context.
  EXPECT_NE(other->rasterFontAtlas(), context->rasterFontAtlas());
}

TEST(ImageContextStressTest, FontAtlasIsReadOnceAcrossThreads) {
  for (int round = 0; round < 4; ++round) {
    // Only the first request to a context can race to read the atlas, so each round needs a fresh
    // one.
    auto context = CpuContext::create();
    std::vector<RasterMonochrome*> seen(6);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop variable changes while threads run. Each
    // thread writes its own element of a vector already at full size, so no lock is needed, and
    // the results are read only after every join.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = context->rasterFontAtlas(); });
    for (auto& t : threads) t.join();
    for (RasterMonochrome* atlas : seen) EXPECT_EQ(atlas, seen[0]);
    EXPECT_EQ(seen[0]->width(), 256);
  }
}

TEST(ImageContextTest, NearestInListFollowsTheModes) {
  const std::vector<int32_t> values = {480, 720, 1080};
  EXPECT_EQ(ImageContext::nearestInList(values, 700, NearestMode::Nearest), 720);
  EXPECT_EQ(ImageContext::nearestInList(values, 700, NearestMode::NotAbove), 480);
  EXPECT_EQ(ImageContext::nearestInList(values, 700, NearestMode::NotBelow), 720);
  // No value is at or above 2000, so the largest one is returned even though it breaks the mode.
  // An empty list gives back the request itself.
  EXPECT_EQ(ImageContext::nearestInList(values, 2000, NearestMode::NotBelow), 1080);
  EXPECT_EQ(ImageContext::nearestInList({}, 5, NearestMode::Nearest), 5);
}

TEST(MonochromeTest, BlitClipsAndSaturates) {
  auto source = RasterMonochrome::newWithStride(4, 4, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) source->setPixel(x, y, static_cast<uint8_t>(10 * x + y + 1));
  auto target = RasterMonochrome::newWithStride(4, 4, 4);
  target->blit(source.get(), {-2, 0}, IntBox2D::createFromValues(0, 0, 4, 4), BlendMode::None);
  // Two source columns fall off the left edge, so target (0, 0) receives source (2, 0) = 10 * 2 +
  // 0 + 1 = 21. The added 1 keeps every source pixel above 0, which makes a target pixel of 0
  // proof that nothing was copied there.
  EXPECT_EQ(target->getPixel(0, 0), 21);
  EXPECT_EQ(target->getPixel(1, 3), 34);
  EXPECT_EQ(target->getPixel(2, 0), 0);
  auto untouched = RasterMonochrome::newWithStride(4, 4, 4);
  // The box spans columns 2 to 5 of a source four wide. Unlike overhang on the target, this is not
  // clipped: the blit copies nothing.
  untouched->blit(source.get(), {0, 0}, IntBox2D::createFromValues(2, 0, 4, 4), BlendMode::None);
  EXPECT_EQ(untouched->getPixel(0, 0), 0);

  auto a = RasterMonochrome::newWithStride(1, 1, 1);
  auto b = RasterMonochrome::newWithStride(1, 1, 1);
  a->fill(ColorRgba(200, 0, 0, 0));
  b->fill(ColorRgba(100, 0, 0, 0));
  b->blit(a.get(), {0, 0}, BlendMode::Add);
  // 200 + 100 = 300 is held at 255 instead of wrapping round to 44.
  EXPECT_EQ(b->getPixel(0, 0), 255);
  a->fill(ColorRgba(128, 0, 0, 0));
  b->fill(ColorRgba(128, 0, 0, 0));
  b->blit(a.get(), {0, 0}, BlendMode::White);
  // White moves the target towards 255 in proportion to the source: 128 + 128 * 127 / 255 is about
  // 191.7, cut to 191.
  EXPECT_EQ(b->getPixel(0, 0), 191);
}

TEST(MonochromeTest, GradientsOnARamp) {
  auto ramp = RasterMonochrome::create(20, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 20; ++x) ramp->setPixel(x, y, static_cast<uint8_t>(x + 3 * y));
  float dx = 0;
  float dy = 0;
  ramp->gradientAt(&dx, &dy, 8, 8);
  // The ramp x + 3y rises by 1 per column and 3 per row, and its highest value, 19 + 45 = 64, fits
  // a byte, so no wrapping disturbs the slopes.
  EXPECT_FLOAT_EQ(dx, 1.0f);
  EXPECT_FLOAT_EQ(dy, 3.0f);
  // Either output may be left out when only one slope is wanted; here dx is.
  ramp->gradientAt(nullptr, &dy, 4, 4);
  auto gx = FloatImage::create(5, 4);
  auto gy = FloatImage::create(5, 4);
  EXPECT_EQ(gx->data()[19], 0.0f);
  ramp->computeGradients(IntBox2D::createFromValues(4, 4, 5, 4), *gx, *gy);
  for (int32_t i = 0; i < 20; ++i) {
    EXPECT_FLOAT_EQ(gx->data()[i], 1.0f);
    EXPECT_FLOAT_EQ(gy->data()[i], 3.0f);
  }
  // Moving the box one pixel left leaves a margin of 3, and the gradient needs 4 pixels on every
  // side.
  EXPECT_RAISES(ramp->computeGradients(IntBox2D::createFromValues(3, 4, 5, 4), *gx, *gy),
                "RasterMonochrome: gradient box (3, 4, 5, 4) is not 4 pixels inside 20 x 16");
  auto tiny = FloatImage::create(2, 2);
  EXPECT_RAISES(ramp->computeGradients(IntBox2D::createFromValues(4, 4, 5, 4), *tiny, *gy),
                "RasterMonochrome: gradient images are smaller than the box");
}

TEST(MonochromeTest, RowsCropsAndDifferences) {
  auto a = RasterMonochrome::newWithStride(4, 3, 5);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) a->setPixel(x, y, static_cast<uint8_t>(x + 4 * y));
  EXPECT_EQ(a->getRow(1).count(), 4);
  EXPECT_FLOAT_EQ(a->getRow(1).get(3), 7.0f);
  EXPECT_FLOAT_EQ(a->getColumn(2).get(2), 10.0f);
  auto crop = a->crop(IntBox2D::createFromValues(1, 1, 2, 2));
  EXPECT_EQ(crop->getPixel(1, 1), 10);
  EXPECT_RAISES(a->crop(IntBox2D::createFromValues(3, 0, 2, 2)),
                "RasterMonochrome: crop box (3, 0, 2, 2) is not inside 4 x 3");
  auto b = RasterMonochrome::newWithStride(4, 3, 4);
  // The second image starts at 0, so the result is the sum 0 + 1 + ... + 11 = 66. The strides are
  // 5 and 4, so the rows must be walked separately.
  EXPECT_EQ(a->sumOfAbsoluteDifferences(*b), 66u);
  // Images of different sizes give the largest 32-bit signed value instead of raising, so a search
  // for the best match never prefers them.
  EXPECT_EQ(a->sumOfAbsoluteDifferences(*crop), 2147483647u);
  // A margin of 1 leaves the two pixels (1, 1) and (2, 1), with values 5 and 6, hence 5.5.
  EXPECT_FLOAT_EQ(a->meanAbsoluteDifference(*b, 1), 5.5f);
  // No pixel is margin away from every edge: 0, not a division by zero or a negative count.
  EXPECT_EQ(a->meanAbsoluteDifference(*b, 2), 0.0f);
  EXPECT_EQ(a->meanAbsoluteDifference(*b, 5), 0.0f);
}

TEST(FloatImageTest, StartsZeroed) {
  auto image = FloatImage::create(3, 2);
  EXPECT_EQ(image->size().x, 3);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(image->data()[i], 0.0f);
  EXPECT_EQ(FloatImage::createEmpty(3, 2)->data(), nullptr);
}

// Text near every edge of every raster kind: the glyph cells that fall outside are cut
// away, and nothing outside the image is written (the sanitizer build checks the rest).
TEST(TextDrawingTest, WritesNearEveryEdgeOfEveryKind) {
  auto context = CpuContext::create();
  Image* atlas = context->rasterFontAtlas();
  // Each stride exceeds the bytes a row needs, for example 121 against 40 * 3 for RGB, so a row
  // step computed from the width would land on the wrong byte.
  std::vector<Ref<Image>> images = {RasterRgb::newWithStride(40, 30, 121), RasterUv::newWithStride(40, 30, 81),
                                    RasterMonochrome::newWithStride(40, 30, 41),
                                    RasterYuv420Semiplanar::createWithStride(40, 30, 42)};
  const IntPoint2D positions[] = {{-10, -20}, {30, -20}, {-10, 20}, {30, 20}, {1000, 1000}, {-1000, 5}};
  for (const Ref<Image>& image : images) {
    for (IntPoint2D p : positions) {
      for (BlendMode mode : {BlendMode::None, BlendMode::White}) image->write("AW\nxy", atlas, p, mode);
    }
  }
  auto rgb = RasterRgb::newWithStride(40, 30, 121);
  rgb->write("W", atlas, {30, 20}, BlendMode::None);
  int lit = 0;
  for (int32_t y = 20; y < 30; ++y)
    for (int32_t x = 30; x < 40; ++x) lit += rgb->getPixel(x, y).r > 0;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(rgb->row(29)[120], 0);  // the row padding stays untouched

  // An RGBA raster has no draw of its own, so text (a blit through a draw state) is
  // refused with the draw message rather than written anywhere.
  auto rgba = RasterRgba::newWithStride(40, 30, 160);
  EXPECT_RAISES(rgba->write("A", atlas, {-3, -3}, BlendMode::None), "_draw unimplemented for class RasterRgba!");
}

// A glyph cut by an edge keeps its scale: every pixel that lands on the image is the
// atlas pixel under it, one to one, at each of the four edges.
TEST(TextDrawingTest, CutGlyphsKeepTheirPixels) {
  auto context = CpuContext::create();
  RasterMonochrome* atlas = context->rasterFontAtlas();
  const IntVector2D cell = fontCellSize(*atlas);
  // 'W' is 87, so its cell is column 87 & 15 = 7 and row (87 >> 4) - 2 = 3, at pixel (112, 96).
  const IntPoint2D glyph{cell.x * ('W' & 15), cell.y * (('W' >> 4) - 2)};
  const IntPoint2D positions[] = {{-5, 3}, {3, -11}, {31, 2}, {2, 19}, {-7, -13}, {30, 21}};
  for (IntPoint2D p : positions) {
    auto mono = RasterMonochrome::newWithStride(40, 30, 40);
    auto rgb = RasterRgb::newWithStride(40, 30, 120);
    mono->write("W", atlas, p, BlendMode::None);
    rgb->write("W", atlas, p, BlendMode::None);
    int compared = 0;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const int32_t gx = x - p.x;
        const int32_t gy = y - p.y;
        const bool inGlyph = gx >= 0 && gx < cell.x && gy >= 0 && gy < cell.y;
        // Pixels beyond the glyph must keep the 0 they started with, so a copy that spills past
        // its cell fails as well.
        const uint8_t want = inGlyph ? atlas->getPixel(glyph.x + gx, glyph.y + gy) : 0;
        ASSERT_EQ(mono->getPixel(x, y), want) << p.x << "," << p.y << " at " << x << "," << y;
        ASSERT_EQ(rgb->getPixel(x, y), ColorRgb(want, want, want)) << p.x << "," << p.y << " at " << x << "," << y;
        compared += inGlyph && want > 0;
      }
    // Guards against an empty pass: at each position some lit glyph pixels must really have been
    // compared.
    EXPECT_GT(compared, 0) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace stelmar
