/*
 * Checks the raster image kinds down to single bytes: plotting and blending, resampling through
 * DrawState, conversion between kinds, distance, PNG saving and loading, and the refusal of bad
 * sizes and files. Most tests build a small raster with a chosen stride, run one operation on it
 * and compare pixels, and often padding bytes too, with values worked out by hand. Two resampling
 * rules recur in the expected numbers: bilinear sums are truncated after each term, and a sample
 * never reads beyond the source box. The image file tests write headers byte by byte into a
 * temporary directory, so a refusal can be provoked without any real pixel data. The last test
 * instead compares resized rasters with a plain per-pixel sampler over pseudo-random bytes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "Raises.h"
#include "TempDir.h"
#include "draw/DrawState.h"
#include "draw/ImageFile.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

// Fills row by row from the top left and stops when either the pixels or the values run out;
// pixels without a value keep what the new raster held. A stride of 0 means tightly packed rows.
Ref<RasterMonochrome> monochrome(int32_t w, int32_t h, std::initializer_list<uint8_t> values, int32_t stride = 0) {
  Ref<RasterMonochrome> r = RasterMonochrome::newWithStride(w, h, stride != 0 ? stride : w);
  auto it = values.begin();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w && it != values.end(); ++x) r->setPixel(x, y, *it++);
  return r;
}

// Copies width() bytes and not stride() bytes, so padding never enters a comparison.
std::vector<uint8_t> rowOf(const RasterMonochrome& r, int32_t y) {
  return std::vector<uint8_t>(r.row(y), r.row(y) + r.width());
}

// Looks at pixels alone; a byte written into row padding would not be counted.
int countNonZero(const RasterMonochrome& r) {
  int n = 0;
  for (int32_t y = 0; y < r.height(); ++y)
    for (int32_t x = 0; x < r.width(); ++x) n += r.getPixel(x, y) != 0;
  return n;
}

const Pen kWhite(ColorRgba::white(), 1.0f);

// Drawing coordinates have their origin at (width / 2, height / 2), here pixel (5, 3), while
// getPixel counts from the top left. Hence (-5, -3) is the first pixel and (5, 0) falls on column
// 10, one past the last. That point, the NaN and the huge one must leave no mark, so the count
// stays at 2.
TEST(RasterPlotTest, PointsAreMeasuredFromTheCentre) {
  auto r = RasterMonochrome::newWithStride(10, 6, 10);
  r->drawPoint({0, 0}, kWhite);
  EXPECT_EQ(r->getPixel(5, 3), 254);  // the table luma of white
  r->drawPoint({-5, -3}, kWhite);
  EXPECT_EQ(r->getPixel(0, 0), 254);
  r->drawPoint({5, 0}, kWhite);
  r->drawPoint({NAN, 0}, kWhite);
  r->drawPoint({1e30f, -1e30f}, kWhite);
  EXPECT_EQ(countNonZero(*r), 2);
}

TEST(RasterPlotTest, LinesPlotTheDocumentedPixels) {
  auto r = RasterMonochrome::newWithStride(10, 6, 10);
  // Runs right to left with both ends included: x from 3 down to 0 becomes columns 8 to 5, and y =
  // 1 becomes row 4.
  r->drawLine({3, 1}, {0, 1}, kWhite);
  EXPECT_EQ(countNonZero(*r), 4);
  for (int x = 5; x <= 8; ++x) EXPECT_EQ(r->getPixel(x, 4), 254);

  // Anti-aliased: y = x / 4, the pen alpha split between the two rows as
  // trunc(a (1 - f) 255) and trunc(a f 255); on RGBA the alpha byte itself blends from
  // 0, so it holds alpha^2 / 255, truncated.
  auto a = RasterRgba::newWithStride(12, 8, 48);
  a->drawLine({0, 0}, {4, 1}, Pen(ColorRgba(255, 255, 255, 255), 1.0f));
  // At step 1 the fraction f is 0.25, so the upper plot has alpha trunc(0.75 * 255) = 191, and
  // blending it over 0 stores trunc(191 * 191 / 255) = 143. The lower row mirrors the upper one
  // because its weight is f instead of 1 - f.
  const uint8_t upper[] = {255, 143, 63, 15, 0};
  const uint8_t lower[] = {0, 15, 63, 143, 255};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a->getPixel(6 + i, 4).a, upper[i]) << i;
    EXPECT_EQ(a->getPixel(6 + i, 5).a, lower[i]) << i;
  }
  // The line ends at column 10, so column 11 must stay untouched.
  EXPECT_EQ(a->getPixel(11, 4).a, 0);
  // On RGB over black the red byte shows the pen alpha of each plot.
  auto rgb = RasterRgb::newWithStride(12, 8, 36);
  rgb->drawLine({0, 0}, {4, 1}, Pen(ColorRgba(255, 255, 255, 128), 1.0f));
  // The pen alpha 128 is scaled by 1 - f, giving 128, 96, 64, 32 and 0; blending 255 over black
  // with alpha a leaves a itself.
  const uint8_t upperRgb[] = {128, 96, 64, 32, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rgb->getPixel(6 + i, 4).r, upperRgb[i]) << i;
}

// Only the difference between two calls on the same thread means anything, since the clock counts
// processor time used by the calling thread.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(RasterPlotTest, DivergedLinePointsAreSkippedOrClipped) {
  auto r = RasterMonochrome::newWithStride(64, 48, 64);
  // Both segments have one end that is not finite, so neither is drawn, and the finite point
  // between them leaves no pixel either.
  VectorList<FloatPoint2D> points;
  points.add({NAN, 0});
  points.add({0, 0});
  points.add({INFINITY, 3});
  // Processor time of this thread, which a loaded machine does not stretch: walking the
  // lines' full length instead of the image's part would take seconds of it.
  const double start = threadCpuSeconds();
  r->drawLines(points, kWhite);
  EXPECT_EQ(countNonZero(*r), 0);
  // A huge horizontal line walks only the image's columns, and still draws its row.
  r->drawLine({-2.0e9f, 0}, {2.0e9f, 0}, kWhite);
  // 64 is the full width: clipping to the image must not lose the columns at either end.
  EXPECT_EQ(countNonZero(*r), 64);
  r->drawLine({-3.0e38f, -3.0e38f}, {3.0e38f, 3.0e38f}, kWhite);
  r->drawLine({0, -2.0e9f}, {0, 2.0e9f}, kWhite);
  r->drawLine({5000000, 5}, {-5000000, 6}, kWhite);
  EXPECT_LT(threadCpuSeconds() - start, 1.0);
  // The horizontal row and the vertical column share a pixel, so together they give at most 64 +
  // 48 - 1 = 111. Passing 112 therefore needs pixels from the diagonal or the shallow line as
  // well.
  EXPECT_GT(countNonZero(*r), 64 + 48);

  // End points at the 32-bit limits: the rows they pass lie far off the image, where
  // the float row would not even convert back to an integer.
  auto clean = RasterMonochrome::newWithStride(8, 8, 8);
  // The horizontal span is INT32_MAX - INT32_MIN = 2^32 - 1, which does not fit in int32_t, so the
  // step count needs wider arithmetic. The second call does the same near the lowest rows.
  clean->drawAntialiasedLine(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX - 1, kWhite);
  clean->drawAntialiasedLine(INT32_MIN + 1, INT32_MIN, INT32_MAX, INT32_MIN + 2, kWhite);
  EXPECT_EQ(countNonZero(*clean), 0);
}

// blendPixel takes centred coordinates like the draw calls: on a 2 x 2 raster (0, 0) is pixel (1,
// 1) and (-1, -1) is pixel (0, 0).
TEST(RasterBlendTest, AlphaZeroKeepsAndOpaqueReplaces) {
  auto rgb = RasterRgb::newWithStride(2, 2, 6);
  rgb->fill(ColorRgba(10, 20, 30, 255));
  rgb->blendPixel(0, 0, Pen(ColorRgba(200, 200, 200, 0), 1));
  EXPECT_EQ(rgb->getPixel(1, 1), ColorRgb(10, 20, 30));
  rgb->blendPixel(0, 0, Pen(ColorRgba(200, 100, 50, 255), 1));
  EXPECT_EQ(rgb->getPixel(1, 1), ColorRgb(200, 100, 50));
  // Each channel differs from the old one by 100, so each moves by 100 * 128 / 255 = 50.2: red
  // goes from 10 to 60.2 and is stored as 60.
  rgb->blendPixel(-1, -1, Pen(ColorRgba(110, 120, 130, 128), 1));
  // trunc((new - old) * 128 / 255 + old)
  EXPECT_EQ(rgb->getPixel(0, 0), ColorRgb(60, 70, 80));

  auto rgba = RasterRgba::newWithStride(2, 2, 8);
  rgba->blendPixel(0, 0, Pen(ColorRgba(1, 2, 3, 255), 1));
  EXPECT_EQ(rgba->getPixel(1, 1), ColorRgba(1, 2, 3, 255));

  auto uv = RasterUv::newWithStride(2, 2, 4);
  // Blending converts the pen's colour to chroma, so pure red arrives as (85, 255). RasterUv::fill
  // differs: it takes the red and green bytes as U and V directly.
  uv->blendPixel(0, 0, Pen(ColorRgba(255, 0, 0, 255), 1));
  EXPECT_EQ(uv->getPixel(1, 1), ColorUv(85, 255));
  // Reads outside the raster return zeros in every channel, both past the far edges and at
  // negative coordinates.
  EXPECT_EQ(uv->getPixel(5, 5), ColorUv(0, 0));
  EXPECT_EQ(rgba->getPixel(-1, 0), ColorRgba(0, 0, 0, 0));
}

TEST(ResampleTest, EqualRastersAreCopiedAsBlocks) {
  auto source = RasterMonochrome::newWithStride(4, 4, 6);
  // The values run from 1 to 162 and are never 0, so a byte the copy missed, padding included,
  // would differ from the zeros of a new target.
  for (int32_t i = 0; i < 24; ++i) source->data()[i] = static_cast<uint8_t>(i * 7 + 1);
  auto target = RasterMonochrome::newWithStride(4, 4, 6);
  DrawState::create(target.get()).setInputImage(source.get()).draw();
  // Padding bytes too: the copy is one block.
  EXPECT_EQ(std::memcmp(source->data(), target->data(), 24), 0);
}

TEST(ResampleTest, NearestNeighbourMapsColumnsAndFlips) {
  auto source = monochrome(4, 1, {10, 20, 30, 40});
  auto target = RasterMonochrome::newWithStride(8, 1, 8);
  // Target column x takes source column trunc(x * 4 / 8), so each source pixel appears twice.
  DrawState::create(target.get()).setInputImage(source.get()).setInterpolate(false).draw();
  EXPECT_EQ(rowOf(*target, 0), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));

  auto same = RasterMonochrome::newWithStride(4, 1, 4);
  DrawState::create(same.get()).setInputImage(source.get()).setInterpolate(false).setFlipX(true).draw();
  EXPECT_EQ(rowOf(*same, 0), (std::vector<uint8_t>{40, 30, 20, 10}));

  // Moves all sampling off the 3-wide source. Pixels the source does not cover become 127 in the
  // UV kind, with either interpolation; the source holds zeros, so the 127 cannot have come from
  // it.
  const FloatTransform3D away = FloatTransform3D::createTranslation(100, 0, 0);
  for (bool interpolate : {false, true}) {
    auto uv = RasterUv::newWithStride(3, 2, 6);
    auto uvSource = RasterUv::newWithStride(3, 2, 6);
    DrawState::create(uv.get()).setInputImage(uvSource.get()).setTransform(away).setInterpolate(interpolate).draw();
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(uv->getPixel(x, y), ColorUv(127, 127));
  }
}

TEST(ResampleTest, BilinearTruncatesAfterEveryTerm) {
  auto source = monochrome(2, 1, {0, 200});
  auto target = RasterMonochrome::newWithStride(4, 1, 4);
  DrawState::create(target.get()).setInputImage(source.get()).draw();
  // sx = 0, 0.5, 1, 1.5; the last two lose their fraction at the box edge.
  EXPECT_EQ(rowOf(*target, 0), (std::vector<uint8_t>{0, 100, 200, 200}));

  auto square = monochrome(2, 2, {0, 100, 100, 200});
  auto big = RasterMonochrome::newWithStride(4, 4, 4);
  DrawState::create(big.get()).setInputImage(square.get()).draw();
  // Row 1 has sy = 0.5. Column 0 mixes 0 and 100 to 50, column 1 takes a quarter of all four
  // pixels, 0 + 25 + 25 + 50 = 100, and columns 2 and 3 mix 100 and 200 to 150 because there is no
  // further column to blend with.
  EXPECT_EQ(rowOf(*big, 1), (std::vector<uint8_t>{50, 100, 150, 150}));
}

TEST(ResampleTest, BilinearNeighboursStayInsideUnderFlipsAndTransforms) {
  // A 3 x 3 source in the middle of its buffer's rows; flipping puts the sample at the
  // last column while its fraction still asks for the next one.
  auto source = monochrome(3, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90});
  auto target = RasterMonochrome::newWithStride(6, 6, 6);
  DrawState::create(target.get()).setInputImage(source.get()).setFlipX(true).setFlipY(true).draw();
  // Column 1 samples sx = 0.5 -> x = 2 with fraction 0.5: the neighbour is clamped to
  // column 2, so the value is that column's.
  EXPECT_EQ(target->getPixel(1, 0), 90);
  EXPECT_EQ(target->getPixel(0, 0), 90);
  // sx and sy are both 2.5, which the flips turn into column 0 and row 0. The next position, 3, is
  // the box edge, so the fractions are dropped and the pixel is 10 alone; keeping them would mix
  // in 20, 40 and 50.
  EXPECT_EQ(target->getPixel(5, 5), 10);

  const FloatTransform3D shift = FloatTransform3D::createTranslation(-1, 0, 0);
  auto shifted = RasterMonochrome::newWithStride(6, 6, 6);
  DrawState::create(shifted.get()).setInputImage(source.get()).setTransform(shift).draw();
  // q.x = x + 1 reaches the last column at x = 1; the fraction of sx = 1.5 is kept but
  // the neighbour clamps.
  EXPECT_EQ(shifted->getPixel(3, 0), 30);
  // Here sx = 2.5 gives q.x = 3, past the last column, so nothing is sampled and the monochrome
  // pixel is 0, unlike the 127 of the UV kind.
  EXPECT_EQ(shifted->getPixel(5, 0), 0);
}

TEST(ResampleTest, BilinearKeepsVerticalInterpolationInAnOffsetBox) {
  // Rows 0..5 hold 0, 40, 80, ...; the box takes rows 2..5 and is stretched to 8 rows.
  auto source = RasterMonochrome::newWithStride(1, 6, 1);
  for (int32_t y = 0; y < 6; ++y) source->setPixel(0, y, static_cast<uint8_t>(y * 40));
  auto target = RasterMonochrome::newWithStride(1, 8, 1);
  DrawState::create(target.get())
      .setInputImage(source.get())
      .setSourceBox(IntBox2D::createFromValues(0, 2, 1, 4), IntVector2D{1, 6})
      .draw();
  // sy = 2, 2.5, 3, ..., 5.5: interpolated below the box's height (4) too, until the
  // box's bottom edge at row 6.
  EXPECT_EQ(rowOf(*target, 0)[0], 80);
  // Row 5 samples sy = 4.5 and must give (160 + 200) / 2 = 180. If the fraction were dropped from
  // the box's height on, instead of from its bottom edge, it would be 160. Row 7, at sy = 5.5,
  // does lose its fraction and repeats row 5 of the source.
  const uint8_t expected[] = {80, 100, 120, 140, 160, 180, 200, 200};
  for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(target->getPixel(0, y), expected[y]) << y;
}

TEST(ResampleTest, PixelBoxesSurviveTheirNormalisation) {
  // The box (13, 0, 9, 1) of a 22-wide source, normalised and multiplied back in float,
  // comes out just below 13; the draw must still take columns 13 to 21 one to one.
  std::vector<uint8_t> values(22);
  for (int32_t x = 0; x < 22; ++x) values[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 10);
  auto source = RasterMonochrome::newWithStride(22, 1, 22);
  for (int32_t x = 0; x < 22; ++x) source->setPixel(x, 0, values[static_cast<size_t>(x)]);
  // Columns 13 to 21 hold 130 to 210. Plain truncation of a start just below 13 would begin at
  // column 12 and shift the whole row to 120, 130 and so on.
  const std::vector<uint8_t> expected(values.begin() + 13, values.end());
  for (bool interpolate : {false, true}) {
    auto target = RasterMonochrome::newWithStride(9, 1, 9);
    DrawState::create(target.get())
        .setInputImage(source.get())
        .setInterpolate(interpolate)
        .setSourceBox(IntBox2D::createFromValues(13, 0, 9, 1), source->size())
        .draw();
    EXPECT_EQ(rowOf(*target, 0), expected) << interpolate;
  }
  // The same through the base blit of another kind.
  auto rgb = RasterRgb::newWithStride(9, 1, 27);
  // The grey source is written into the red, green and blue bytes alike, so checking red is enough
  // to see which column was taken.
  rgb->blit(source.get(), {0, 0}, IntBox2D::createFromValues(13, 0, 9, 1), BlendMode::None);
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(rgb->getPixel(x, 0).r, expected[static_cast<size_t>(x)]) << x;
  // A genuine fraction still truncates: a box from column 2.7 starts at column 2.
  auto offset = RasterMonochrome::newWithStride(1, 1, 1);
  // Rounding the start to the nearest column would read column 3 and give 30; the correction for
  // float error must not reach as far as a fraction of 0.7.
  DrawState::create(offset.get())
      .setInputImage(source.get())
      .setInterpolate(false)
      .setSource(FloatBox2D::createFromValues(2.7f / 22.0f, 0, 1.0f / 22.0f, 1))
      .draw();
  EXPECT_EQ(offset->getPixel(0, 0), 20);
}

TEST(ResampleTest, ViewportsPastTheTargetAreClipped) {
  auto source = monochrome(2, 2, {1, 2, 3, 4});
  auto target = RasterMonochrome::newWithStride(3, 3, 3);
  for (bool interpolate : {false, true}) {
    // The viewport overhangs the target above, to the right and by a row at neither other side, so
    // it must be clipped before any write.
    DrawState::create(target.get())
        .setInputImage(source.get())
        .setInterpolate(interpolate)
        .setViewport(IntBox2D::createFromValues(2, -1, 4, 4))
        .draw();
  }
  // This pixel is the viewport's column 0, row 1, so sy = 1 * 2 / 4 = 0.5. Bilinear sampling, the
  // later of the two passes, mixes 1 and 3: trunc(0.5) = 0, then trunc(0 + 1.5) = 1, where the
  // exact mean would be 2.
  EXPECT_EQ(target->getPixel(2, 0), 1);
  EXPECT_EQ(target->getPixel(0, 0), 0);
}

TEST(RasterKindsTest, PaddedRowsAreAddressedByStride) {
  // Stride 3 * 5 + 1: not a multiple of the pixel size.
  auto rgb = RasterRgb::newWithStride(5, 3, 16);
  rgb->fill(ColorRgba(1, 2, 3, 255));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(rgb->getPixel(x, y), ColorRgb(1, 2, 3));
    // Five RGB pixels take 15 bytes, so byte 15 is the single padding byte of each row.
    EXPECT_EQ(rgb->row(y)[15], 0) << "padding written in row " << y;
  }
  rgb->setPixel(4, 2, ColorRgb(7, 8, 9));
  rgb->swapRedBlue();
  EXPECT_EQ(rgb->getPixel(4, 2), ColorRgb(9, 8, 7));
  EXPECT_EQ(rgb->getPixel(0, 1), ColorRgb(3, 2, 1));
  EXPECT_EQ(rgb->row(2)[15], 0);

  auto uv = RasterUv::newWithStride(3, 2, 7);
  // The red and green bytes are stored as U and V without colour conversion, and the padding byte
  // at index 6 stays 0.
  uv->fill(ColorRgba(100, 150, 0, 0));
  EXPECT_EQ(uv->getPixel(2, 1), ColorUv(100, 150));
  EXPECT_EQ(uv->row(0)[6], 0);
  uv->fill(ColorRgba(128, 128, 0, 0));
  // With equal U and V the fill covers the buffer's 2 * 7 bytes whole, padding included, so
  // padding is not preserved in this case.
  for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(uv->data()[i], 128);

  // Conversions and draws between padded rasters keep every pixel in place.
  auto mono = RasterMonochrome::newWithStride(5, 3, 9);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) mono->setPixel(x, y, static_cast<uint8_t>(10 * y + x));
  auto converted = RasterRgb::convertFrom(mono.get());
  EXPECT_EQ(converted->getPixel(4, 2), ColorRgb(24, 24, 24));
  // Source and target have different strides, 9 and 16, so a single block copy or a row offset
  // taken from the wrong raster would misplace rows.
  auto padded = RasterRgb::newWithStride(5, 3, 16);
  DrawState::create(padded.get()).setInputImage(mono.get()).setInterpolate(false).draw();
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const auto v = static_cast<uint8_t>(10 * y + x);
      EXPECT_EQ(padded->getPixel(x, y), ColorRgb(v, v, v));
    }
}

TEST(RasterKindsTest, ConversionsBetweenKinds) {
  auto rgb = RasterRgb::newWithStride(2, 1, 6);
  rgb->setPixel(0, 0, ColorRgb(255, 0, 0));
  // The source has no alpha, so the conversion supplies 255, for the black pixel too.
  auto rgba = RasterRgba::convertFrom(rgb.get());
  EXPECT_EQ(rgba->getPixel(0, 0), ColorRgba(255, 0, 0, 255));
  EXPECT_EQ(rgba->getPixel(1, 0), ColorRgba(0, 0, 0, 255));
  auto uv = RasterUv::convertFrom(rgb.get());
  EXPECT_EQ(uv->getPixel(0, 0), ColorUv(85, 255));
  auto mono = RasterMonochrome::convertFrom(rgb.get());
  EXPECT_EQ(mono->getPixel(0, 0), 75);
  // toBgr returns a new raster; the next check makes sure the source was not swapped in place.
  auto bgr = rgb->toBgr();
  EXPECT_EQ(bgr->getPixel(0, 0), ColorRgb(0, 0, 255));
  EXPECT_EQ(rgb->getPixel(0, 0), ColorRgb(255, 0, 0));
  EXPECT_EQ(rgba->toBgra()->getPixel(0, 0), ColorRgba(0, 0, 255, 255));
}

// convertInto writes what convertFrom makes, from every kind (each with its own row
// path, the UV plane through the per-pixel one), into a target with padded rows whose
// padding it leaves alone; another size or a non-raster is refused.
TEST(RasterKindsTest, ConvertIntoGivesConvertFromPixels) {
  // Both sides are odd, so the last column and row of the 4:2:0 frame do not fill a whole 2 x 2
  // chroma block.
  constexpr int32_t kW = 37;
  constexpr int32_t kH = 5;
  Ref<RasterYuv420Semiplanar> frame = RasterYuv420Semiplanar::create(kW, kH);
  // The products wrap modulo 256, which gives varied bytes in both planes without random data.
  for (int64_t i = 0; i < frame->luma()->buffer()->size(); ++i) frame->luma()->data()[i] = static_cast<uint8_t>(i * 13);
  for (int64_t i = 0; i < frame->chroma()->buffer()->size(); ++i) frame->chroma()->data()[i] = static_cast<uint8_t>(i * 7 + 3);
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(frame.get());
  Ref<RasterMonochrome> grey = RasterMonochrome::convertFrom(rgb.get());
  Ref<RasterUv> uv = RasterUv::convertFrom(rgb.get());
  Ref<RasterRgba> rgba = RasterRgba::convertFrom(rgb.get());
  // Holds bare pointers; the Ref variables above own the images and must stay alive until the loop
  // is done.
  const std::vector<std::pair<const char*, Image*>> kinds = {
      {"yuv", frame.get()}, {"rgb", rgb.get()}, {"grey", grey.get()}, {"uv", uv.get()}, {"rgba", rgba.get()}};
  for (const auto& [name, image] : kinds) {
    SCOPED_TRACE(name);
    Ref<RasterRgba> expected = RasterRgba::convertFrom(image);
    Ref<RasterRgba> target = RasterRgba::newWithStride(kW, kH, kW * 4 + 12);
    // Marks each byte first, so the padding check below can tell untouched bytes from written
    // ones. The stride is 37 * 4 + 12 = 160, leaving 12 padding bytes a row.
    std::memset(target->data(), 0xA5, static_cast<size_t>(target->buffer()->size()));
    RasterRgba::convertInto(image, *target);
    for (int32_t y = 0; y < kH; ++y) {
      ASSERT_EQ(std::memcmp(target->row(y), expected->row(y), kW * 4), 0) << "row " << y;
      for (int32_t i = kW * 4; i < target->stride(); ++i) ASSERT_EQ(target->row(y)[i], 0xA5) << "padding of row " << y;
    }
  }
  Ref<RasterRgba> small = RasterRgba::create(kW - 1, kH);
  EXPECT_RAISES(RasterRgba::convertInto(rgb.get(), *small), "RasterRgba convertInto: a 37 x 5 image into a 36 x 5 raster");
  // A null image is reported as an unsupported type, before sizes are compared.
  EXPECT_RAISES(RasterRgba::convertInto(nullptr, *small), "Unsupported image type in RasterRgba convertInto");
}

TEST(RasterKindsTest, MonochromeDrawsGreyIntoRgbAndNeutralIntoUv) {
  auto mono = monochrome(2, 2, {10, 20, 30, 40});
  auto rgb = RasterRgb::newWithStride(2, 2, 6);
  DrawState::create(rgb.get()).setInputImage(mono.get()).draw();
  EXPECT_EQ(rgb->getPixel(1, 1), ColorRgb(40, 40, 40));
  auto uv = RasterUv::newWithStride(4, 2, 8);
  DrawState::create(uv.get())
      .setInputImage(mono.get())
      .setTransform(FloatTransform3D::createTranslation(1, 0, 0))
      .setInterpolate(false)
      .setViewport(IntBox2D::createFromValues(0, 0, 4, 2))
      .draw();
  // Viewport 4 wide from a 2-wide source: columns sample 0, 0, 1, 1, moved back by one.
  EXPECT_EQ(uv->getPixel(0, 0), ColorUv(127, 127));
  EXPECT_EQ(uv->getPixel(1, 1), ColorUv(127, 127));
  // A grey source carries no colour, so covered pixels become the neutral 128 whatever their grey
  // value, while uncovered ones become 127. The two values let the test tell covered from
  // uncovered.
  EXPECT_EQ(uv->getPixel(2, 0), ColorUv(128, 128));
  EXPECT_EQ(uv->getPixel(3, 0), ColorUv(128, 128));
}

// An image that is no raster, as a GPU image is to the CPU kinds.
class OtherImage : public Image {
 public:
  // The size equals that of the 2 x 2 rasters drawn on below, so a refusal must come from the type
  // and not from a size mismatch.
  OtherImage() : Image(2, 2) {}
  Ref<Image> resizeTo(IntVector2D) override { return nullptr; }
  Ref<Image> copy() override { return nullptr; }
  float distance(Image*, IntBox2D) override { return 0.0f; }
};

TEST(RasterKindsTest, KindsRaiseTheirDrawMessages) {
  auto rgba = RasterRgba::newWithStride(2, 2, 8);
  auto rgb = RasterRgb::newWithStride(2, 2, 6);
  auto other = makeRef<OtherImage>();
  EXPECT_RAISES(DrawState::create(rgb.get()).setInputImage(other.get()).draw(),
                "Unsupported image type in RasterRgb draw");
  // The unnamed target lives until the end of the full expression, so the bare pointer given to
  // create stays valid through draw().
  EXPECT_RAISES(DrawState::create(RasterUv::newWithStride(2, 2, 4).get()).setInputImage(other.get()).draw(),
                "Unsupported image type in RasterUv draw");
  EXPECT_RAISES(DrawState::create(RasterMonochrome::newWithStride(2, 2, 2).get()).setInputImage(other.get()).draw(),
                "Unsupported image type in RasterMonochrome draw");
  // A singular transform cannot be inverted for sampling.
  EXPECT_RAISES(DrawState::create(rgb.get())
                    .setInputImage(rgb.get())
                    .setTransform(FloatTransform3D::createScaling(0.0f, 1.0f, 1.0f))
                    .draw(),
                "Determinant is zero in FloatTransform3D inverse()");
  // RasterRgba can be converted to and plotted on, but it is not a target for draw, even from a
  // raster kind the others accept.
  EXPECT_RAISES(DrawState::create(rgba.get()).setInputImage(rgb.get()).draw(),
                "_draw unimplemented for class RasterRgba!");
  EXPECT_RAISES(rgba->resizeTo({1, 1}), "resizeTo unimplemented for RasterRgba");
  // resize ends in resizeTo for this kind, hence the same message.
  EXPECT_RAISES(rgba->resize({1, 1}, false), "resizeTo unimplemented for RasterRgba");
  EXPECT_RAISES(DrawState::create(rgb.get()).draw(), "Null image in RasterRgb draw");
  auto uv = RasterUv::newWithStride(2, 2, 4);
  EXPECT_RAISES(DrawState::create(uv.get()).draw(), "Null image in RasterUv draw");
  auto mono = RasterMonochrome::newWithStride(2, 2, 2);
  EXPECT_RAISES(DrawState::create(mono.get()).draw(), "Null image in RasterMonochrome draw");
  // blit into a monochrome raster takes its own kind alone, whereas an RGB raster accepts a
  // monochrome source.
  EXPECT_RAISES(mono->blit(rgb.get(), {0, 0}, BlendMode::None),
                "Only a RasterMonochrome can be blitted on a RasterMonochrome.");
}

TEST(RasterKindsTest, ResizeAndCopy) {
  auto rgb = RasterRgb::newWithStride(4, 2, 12);
  // A uniform colour makes the resized pixel independent of which source pixels are sampled.
  rgb->fill(ColorRgba(9, 8, 7, 255));
  Ref<Image> half = rgb->resizeTo({2, 1});
  EXPECT_EQ(half->width(), 2);
  EXPECT_EQ(static_cast<RasterRgb*>(half.get())->getPixel(1, 0), ColorRgb(9, 8, 7));
  Ref<Image> copy = rgb->copy();
  EXPECT_NE(copy.get(), rgb.get());
  EXPECT_TRUE(rgb->equals(copy.get()));
  Ref<Image> created = rgb->createSameSize();
  EXPECT_EQ(created->height(), 2);
  EXPECT_NE(dynamic_cast<RasterRgb*>(created.get()), nullptr);
}

TEST(DistanceTest, ForgivesOnePixelShifts) {
  auto a = RasterMonochrome::newWithStride(8, 4, 8);
  auto b = RasterMonochrome::newWithStride(8, 4, 8);
  // The vertical edge lies at column 4 in one image and column 5 in the other, so column 4 differs
  // by 200 in every row. The distance is still 0, because each pixel finds its match one column
  // away.
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      a->setPixel(x, y, x >= 4 ? 200 : 0);
      b->setPixel(x, y, x >= 5 ? 200 : 0);
    }
  EXPECT_EQ(a->distance(a.get(), IntBox2D{}), 0.0f);
  EXPECT_EQ(a->distance(b.get(), IntBox2D{}), 0.0f);
  auto small = RasterMonochrome::newWithStride(4, 4, 4);
  // Images of another size or kind are not an error here; they are simply as far apart as a float
  // can say.
  EXPECT_EQ(a->distance(small.get(), IntBox2D{}), FLT_MAX);
  auto rgb = RasterRgb::newWithStride(8, 4, 24);
  EXPECT_EQ(a->distance(rgb.get(), IntBox2D{}), FLT_MAX);

  // A single outlier: sqrt(e) / D over the diagonal of the image.
  auto c = RasterRgb::newWithStride(3, 4, 9);
  auto d = RasterRgb::newWithStride(3, 4, 9);
  // The other image is all zeros, so no neighbour matches this pixel. Its differences 30 and 40
  // combine to 50, and the sides 3 and 4 give D = 5, so the result is 50 / 3 / 5, about 3.33.
  c->setPixel(1, 1, ColorRgb(30, 0, 40));
  EXPECT_FLOAT_EQ(c->distance(d.get(), IntBox2D{}), 50.0f / 3.0f / 5.0f);
  // The UV kind honours the box; RGB ignores it.
  auto u1 = RasterUv::newWithStride(4, 4, 8);
  auto u2 = RasterUv::newWithStride(4, 4, 8);
  u1->setPixel(3, 3, ColorUv(6, 8));
  // A default box means the whole image, since the differing pixel (3, 3) counts here. The box (0,
  // 0, 2, 2) leaves that pixel out and brings the distance to 0.
  EXPECT_GT(u1->distance(u2.get(), IntBox2D{}), 0.0f);
  EXPECT_EQ(u1->distance(u2.get(), IntBox2D::createFromValues(0, 0, 2, 2)), 0.0f);
  EXPECT_FLOAT_EQ(c->distance(d.get(), IntBox2D::createFromValues(0, 0, 1, 1)), 50.0f / 3.0f / 5.0f);
}

TEST(ImageFileTest, PngRoundTripCreatesDirectories) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.path() + "/not/yet/there/image.png";
  auto rgb = RasterRgb::newWithStride(3, 2, 12);  // padded rows
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) rgb->setPixel(x, y, ColorRgb(uint8_t(x * 80), uint8_t(y * 100), 7));
  ASSERT_TRUE(rgb->save(path));
  struct stat info {};
  // Checks a directory in the middle of the path, one that save had to create on the way to the
  // last.
  ASSERT_EQ(stat((dir.path() + "/not/yet").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);

  // RasterImage::open picks the kind from the file's channel count, three giving RGB and one
  // giving monochrome. The rows come back tightly packed, 9 bytes against the 12 saved, so equals
  // has to compare pixels and not buffers.
  Ref<RasterImage> opened = RasterImage::open(path);
  auto* back = dynamic_cast<RasterRgb*>(opened.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->stride(), 9);
  EXPECT_TRUE(back->equals(rgb.get()));
  EXPECT_EQ(back->getPixel(2, 1), ColorRgb(160, 100, 7));
  EXPECT_EQ(RasterRgba::open(path)->getPixel(2, 1), ColorRgba(160, 100, 7, 255));

  auto grey = monochrome(2, 2, {0, 50, 100, 250});
  const std::string greyPath = dir.path() + "/grey.png";
  ASSERT_TRUE(grey->save(greyPath));
  Ref<RasterImage> greyBack = RasterImage::open(greyPath);
  ASSERT_NE(dynamic_cast<RasterMonochrome*>(greyBack.get()), nullptr);
  EXPECT_EQ(greyBack->stride(), 2);
  EXPECT_EQ(RasterRgb::open(greyPath)->getPixel(1, 1), ColorRgb(250, 250, 250));

  // Grey with alpha: two channels.
  const uint8_t pixels[] = {1, 2, 3, 4};
  const std::string twoPath = dir.path() + "/two.png";
  // Two pixels of two channels make a row of 4 bytes, the last argument. The generic open has no
  // kind for two channels and raises.
  ASSERT_TRUE(writePngFile(twoPath, 2, 1, 2, pixels, 4));
  EXPECT_RAISES(RasterImage::open(twoPath), "Unsupported number of channels in image");

  auto uv = RasterUv::newWithStride(1, 1, 2);
  uv->fill(ColorRgba(128, 128, 0, 0));
  ASSERT_TRUE(uv->save(dir.path() + "/uv.png"));
  EXPECT_EQ(RasterRgb::open(dir.path() + "/uv.png")->getPixel(0, 0), ColorRgb(128, 128, 128));
  // A file where a directory should be: not written, nothing raised.
  EXPECT_FALSE(rgb->save(greyPath + "/inside.png"));
}

// The CRC-32 that PNG chunks carry, computed bit by bit. 0u - (crc & 1u) is all ones when the low
// bit is set and 0 otherwise, so it applies the polynomial without a branch.
uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, as PNG stores its integers.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

TEST(ImageFileTest, LoadFailuresNameThePathAsText) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // The percent signs must come back unchanged, so the path has to reach the message as an
  // argument and never as a format.
  const std::string missing = dir.path() + "/100%s%n.png";
  EXPECT_RAISES(RasterImage::open(missing), "Failed to load image: " + missing);
  EXPECT_RAISES(RasterRgb::open(missing), "Failed to load image: " + missing);

  // A PNG header announcing 60000 x 60000 RGBA pixels: 14.4 GB, refused before decoding.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The chunk type is kept together with the data because the CRC covers both, while the length
  // field, 13, counts the data alone: two sizes of 4 bytes and 5 single bytes.
  std::vector<uint8_t> ihdr = {'I', 'H', 'D', 'R'};
  put32(ihdr, 60000);
  put32(ihdr, 60000);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put32(png, 13);
  png.insert(png.end(), ihdr.begin(), ihdr.end());
  put32(png, crc32(ihdr.data(), ihdr.size()));
  const std::string huge = dir.path() + "/huge.png";
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // next line opens the file.
  std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  EXPECT_RAISES(RasterImage::open(huge), "Failed to load image: " + huge);

  // The printed line carries the prefix of an error that names its type.
  LogCapture log(1);
  // The capture starts after the earlier failures, so this one must account for the only line.
  EXPECT_NE(raisedMessage([&] { RasterMonochrome::open(missing); }), "");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"X: Failed to load image: " + missing});
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Least significant byte first; bits above the given number of bytes are dropped. 65314 is 0xFF22
// and goes out as 22 FF, and a size above 65535 would not survive a two-byte field.
void putLittle(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The same field with the most significant byte first: 20000 is 0x4E20 and goes out as 4E 20.
void putBig(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Headers alone, each describing a w x h image in its own format, for every decoder
// the loader has.
// Grey: the decoder itself refuses a PNG of more than 2^30 bytes.
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr = {'I', 'H', 'D', 'R'};
  put32(ihdr, w);
  put32(ihdr, h);
  // Depth 8 and colour type 0 make one byte per pixel, so 16384 x 16385 stays well under 2^30
  // bytes and the loader's own limit is what refuses it. With four bytes per pixel it would pass
  // 2^30.
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  put32(png, 13);
  png.insert(png.end(), ihdr.begin(), ihdr.end());
  put32(png, crc32(ihdr.data(), ihdr.size()));
  return png;
}

std::vector<uint8_t> jpegHeader(uint32_t w, uint32_t h) {
  // A start-of-image marker followed directly by a baseline frame header. Its length, 17, covers
  // itself, the precision, both sizes, the component count and three components of 3 bytes. Height
  // comes before width.
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8};
  putBig(jpeg, h, 2);
  putBig(jpeg, w, 2);
  jpeg.insert(jpeg.end(), {3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
  return jpeg;
}

// 18 header bytes and two of pixels, uncompressed 24-bit colour.
std::vector<uint8_t> tgaHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  putLittle(tga, w, 2);
  putLittle(tga, h, 2);
  tga.insert(tga.end(), {24, 0, 0, 0});
  return tga;
}

std::vector<uint8_t> bmpHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> bmp = {'B', 'M'};
  // 54 is both the file size and the pixel offset: 14 bytes of file header and 40 of image header.
  // The six zero fields at the end complete those 40.
  putLittle(bmp, 54, 4);
  putLittle(bmp, 0, 4);
  putLittle(bmp, 54, 4);
  putLittle(bmp, 40, 4);
  putLittle(bmp, w, 4);
  putLittle(bmp, h, 4);
  putLittle(bmp, 1, 2);
  putLittle(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) putLittle(bmp, 0, 4);
  return bmp;
}

std::vector<uint8_t> gifHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> gif = bytesOf("GIF89a");
  putLittle(gif, w, 2);
  putLittle(gif, h, 2);
  // The zero flags byte announces no global palette, so the screen description ends after these
  // three bytes.
  gif.insert(gif.end(), {0, 0, 0});
  return gif;
}

std::vector<uint8_t> psdHeader(uint32_t w, uint32_t h) {
  // Signature, version 1, six reserved bytes and three channels; height precedes width, and the
  // end gives 8 bits per channel in RGB mode.
  std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
  putBig(psd, h, 4);
  putBig(psd, w, 4);
  psd.insert(psd.end(), {0, 8, 0, 3});
  return psd;
}

std::vector<uint8_t> pnmHeader(uint32_t w, uint32_t h) {
  return bytesOf("P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n");
}

std::vector<uint8_t> hdrHeader(uint32_t w, uint32_t h) {
  // The size line is text with the rows named first, so h is written before w.
  return bytesOf("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) +
                 "\n");
}

// A damaged header may describe an image of gigabytes that would take minutes to
// decode; beyond a side of 65535 or 2^28 pixels the loader refuses it before decoding,
// whatever the format. 16384 x 16385 is the first row past the pixel limit.
TEST(ImageFileTest, ImagesBeyondACameraFrameAreRefusedBeforeDecoding) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char* name;
    std::vector<uint8_t> (*header)(uint32_t, uint32_t);
    uint32_t w, h;
  };
  // 65536 x 1, 1 x 70000 and 100000 x 3 have few pixels and break the side limit; the other cases
  // keep both sides within 65535 and break the pixel limit. 16384 x 16385 is 268451840 pixels, one
  // row of 16384 more than 2^28.
  const Case cases[] = {
      // The fuzz finding: 2 GB and minutes from 20 bytes.
      {"tga", &tgaHeader, 65314, 4351},
      {"png", &pngHeader, 16384, 16385},
      {"png side", &pngHeader, 65536, 1},
      {"png tall", &pngHeader, 1, 70000},
      {"jpeg", &jpegHeader, 20000, 20000},
      {"bmp", &bmpHeader, 30000, 10000},
      {"gif", &gifHeader, 65535, 65535},
      {"psd", &psdHeader, 20000, 20000},
      {"pnm", &pnmHeader, 100000, 3},
      {"hdr", &hdrHeader, 20000, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.header(c.w, c.h);
    const std::string path = dir.file(std::string(c.name) + ".image");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // 0 keeps the file's own channel count, as the last check of this test shows; the refusal must
    // not depend on what was asked for.
    for (int32_t channels : {0, 1, 4}) {
      EXPECT_RAISES(loadImageFile(path, channels), "Failed to load image: " + path + ": too large (" +
                                                       std::to_string(c.w) + " x " + std::to_string(c.h) + ")");
    }
  }

  // A side of 65535 is still a camera frame's.
  std::vector<uint8_t> wide = bytesOf("P5\n65535 1\n255\n");
  // A full row of pixels follows the header, so this file can really be decoded and the limit is
  // shown to include 65535.
  wide.resize(wide.size() + 65535, 7);
  const std::string path = dir.file("wide.pgm");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wide.data()), wide.size());
  const LoadedImage image = loadImageFile(path, 0);
  EXPECT_EQ(image.size, (IntVector2D{65535, 1}));
  EXPECT_EQ(image.channels, 1);
}

TEST(RasterGeometryTest, BadSizesAndBuffersAreRefused) {
  EXPECT_RAISES(RasterRgb::newWithStride(-1, 2, 6), "RasterRgb: invalid size -1 x 2");
  EXPECT_RAISES(RasterRgb::newWithStride(4, 2, 11), "RasterRgb: stride 11 is below the row size of 4 pixels");
  // The stride is exactly the row size, 40000 * 2, so the total alone is at fault: 40000 * 80000
  // is 3200000000 bytes, more than int32_t can count.
  EXPECT_RAISES(RasterUv::newWithStride(40000, 40000, 80000),
                "RasterUv: 40000 x 40000 with stride 80000 exceeds the largest buffer");
  Ref<ByteBuffer> small = ByteBuffer::allocate(10);
  EXPECT_RAISES(RasterMonochrome::fromBuffer(small, 4, 3, 4),
                "RasterMonochrome: a buffer of 10 bytes is too small for 4 x 3 with stride 4");
  // 5 x 2 fills the 10 bytes exactly and is accepted. The raster shares the buffer instead of
  // copying it, and a count of 2 also shows that the refused call above kept no reference.
  auto ok = RasterMonochrome::fromBuffer(small, 5, 2, 5);
  EXPECT_EQ(small->referenceCount(), 2);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// The bilinear sampler as the documented steps say, one pixel at a time, for an
// untransformed whole source: the fast row paths must give exactly this.
uint8_t referenceBilinear(const RasterPacked& src, int32_t ch, int32_t i, int32_t j, IntVector2D out) {
  const float sy = static_cast<float>(src.height()) * j / static_cast<float>(out.y);
  const float sx = static_cast<float>(src.width()) * i / static_cast<float>(out.x);
  float fy = sy - std::floor(sy);
  float fx = sx - std::floor(sx);
  // At the last row or column the fraction is dropped, which makes the weights of the neighbours
  // beyond it 0.
  if (std::floor(sy) + 1 >= src.height()) fy = 0;
  if (std::floor(sx) + 1 >= src.width()) fx = 0;
  const int32_t x = static_cast<int32_t>(sx);
  const int32_t y = static_cast<int32_t>(sy);
  // The weights belong to the pixel itself, its right neighbour, the one below and the diagonal
  // one; before rounding they add up to 1.
  const float a = (1 - fy) * (1 - fx), b = (1 - fy) * fx, c = fy * (1 - fx), d = fy * fx;
  const int32_t n = src.channels();
  const auto p = [&](int32_t col, int32_t row) { return static_cast<float>(src.row(row)[col * n + ch]); };
  float t = std::trunc(p(x, y) * a);
  // A neighbour is read only when its weight is above 0. That is a bounds check as well: b > 0
  // needs fx > 0, which the lines above allow only while x + 1 is inside the source.
  if (b > 0) t = std::trunc(t + p(x + 1, y) * b);
  if (c > 0) t = std::trunc(t + p(x, y + 1) * c);
  if (d > 0) t = std::trunc(t + p(x + 1, y + 1) * d);
  return static_cast<uint8_t>(t);
}

TEST(ResampleTest, RowPathsMatchTheDocumentedSampler) {
  auto uv = RasterUv::newWithStride(37, 23, 80);
  uint32_t state = 7;
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 74; ++x) {
      // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run. The top byte
      // is used because the low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      uv->row(y)[x] = static_cast<uint8_t>(state >> 24);
    }
  // Enlarges both ways, shrinks both ways, and keeps the width while stretching the height; in the
  // last case sx is a whole number in every column, so blending is vertical only.
  for (IntVector2D size : {IntVector2D{50, 31}, IntVector2D{20, 9}, IntVector2D{37, 40}}) {
    Ref<Image> resized = uv->resize(size, true);
    // Points into the image that resized owns, so it is valid within this loop pass.
    auto* out = static_cast<RasterUv*>(resized.get());
    for (int32_t j = 0; j < size.y; ++j)
      for (int32_t i = 0; i < size.x; ++i)
        for (int32_t ch = 0; ch < 2; ++ch)
          ASSERT_EQ(out->row(j)[i * 2 + ch], referenceBilinear(*uv, ch, i, j, size)) << i << "," << j;
  }
}

}  // namespace
}  // namespace stelmar
