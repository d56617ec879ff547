/*
 * Pins the exact results of the colour conversion tables, the colour value types and the pen,
 * mostly against literal values, so that a change in rounding, clamping or offset shows at once.
 * The raw tables are read first, then the conversions built on them are checked in both
 * directions, and the later tests turn to alpha, packing, blending, parsing and opacity. No test
 * loads the tables: they must be loaded before the first one runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "draw/Color.h"
#include "draw/Pen.h"

namespace stelmar {
namespace {

// A table holds runs of 256 products, one run per input channel, with 8 fraction bits. In table G
// they start at 0 for y, 256 for u and 512 for v, and chroma is centred on 128: entry 256 + 0 is
// -88 * (0 - 128) = 11264.
TEST(ColorConvertTest, TablesHoldTheFixedPointCoefficients) {
  ASSERT_TRUE(ColorConvert::loaded());
  const int32_t* g = ColorConvert::table(ColorConvert::Table::G);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[255], 256 * 255);
  EXPECT_EQ(g[256 + 0], -88 * -128);
  EXPECT_EQ(g[512 + 255], -182 * 127);
  const int32_t* u = ColorConvert::table(ColorConvert::Table::U);
  EXPECT_EQ(u[10], -430);
  EXPECT_EQ(u[512 + 2], 256);
}

struct YuvToRgbCase {
  ColorYuv yuv;
  ColorRgb rgb;
};

TEST(ColorConvertTest, YuvToRgbClampsPerChannel) {
  // For (0, 0, 0) green is (0 + 88 * 128 + 182 * 128) >> 8 = 135, while red and blue fall below 0
  // and clamp.
  const YuvToRgbCase cases[] = {
      {{0, 128, 128}, {0, 0, 0}},       {{255, 128, 128}, {255, 255, 255}},
      {{128, 128, 128}, {128, 128, 128}}, {{0, 0, 0}, {0, 135, 0}},
      {{255, 255, 255}, {255, 121, 255}},
  };
  for (const auto& c : cases) {
    const ColorRgb rgb = c.yuv.toColorRgb();
    EXPECT_EQ(rgb, c.rgb) << int(c.yuv.y) << "," << int(c.yuv.u) << "," << int(c.yuv.v) << " gave " << int(rgb.r)
                          << "," << int(rgb.g) << "," << int(rgb.b);
  }
}

TEST(ColorConvertTest, RgbToYuvAddsTheOffsetAfterTheShift) {
  // Pure red gets its u from -43 * 255 = -10965, which the shift by 8 rounds down to -43, and 128
  // more makes 85; rounding towards zero would give 86.
  const YuvToRgbCase cases[] = {
      {{254, 128, 128}, {255, 255, 255}}, {{75, 85, 255}, {255, 0, 0}}, {{149, 43, 21}, {0, 255, 0}},
      {{28, 255, 107}, {0, 0, 255}},      {{18, 134, 122}, {10, 20, 30}},
  };
  for (const auto& c : cases) {
    const ColorYuv yuv = c.rgb.toColorYuv();
    EXPECT_EQ(yuv, c.yuv) << int(yuv.y) << "," << int(yuv.u) << "," << int(yuv.v);
    EXPECT_EQ(c.rgb.toColorMonochrome().y, c.yuv.y);
  }
  // The named constant is not what the table gives for red.
  EXPECT_NE(ColorYuv::red(), ColorRgb::red().toColorYuv());
}

TEST(ColorConvertTest, ConversionsKeepOrDefaultAlpha) {
  EXPECT_EQ(ColorRgba(255, 0, 0, 7).toColorYuva(), ColorYuva(75, 85, 255, 7));
  EXPECT_EQ(ColorRgb(255, 0, 0).toColorYuva().a, 255);
  EXPECT_EQ(ColorYuva(255, 128, 128, 9).toColorRgba(), ColorRgba(255, 255, 255, 9));
  EXPECT_EQ(ColorUv(128, 128).toColorRgba(), ColorRgba(128, 128, 128, 255));
  EXPECT_EQ(ColorUv(3, 4).toColorYuv(), ColorYuv(128, 3, 4));
  EXPECT_EQ(ColorMonochrome(77).toColorRgb(), ColorRgb(77, 77, 77));
  EXPECT_EQ(ColorMonochrome(77).toColorUv(), ColorUv(128, 128));
  // A UV colour has no luma: it reads as 0 here but as 128 on the way to YUV.
  EXPECT_EQ(ColorUv(3, 4).toColorMonochrome(), ColorMonochrome(0));
  EXPECT_EQ(ColorRgba(255, 0, 0, 1).toColorUv(), ColorUv(85, 255));
}

TEST(ColorTest, DefaultsAndPacking) {
  // The default chroma is 127, one below the 128 that converts to no colour.
  EXPECT_EQ(ColorUv(), ColorUv(127, 127));
  EXPECT_EQ(ColorYuv(), ColorYuv(0, 127, 127));
  EXPECT_EQ(ColorRgb(), ColorRgb(0, 0, 0));
  EXPECT_EQ(ColorRgba(1, 2, 3, 4).packed(), 0x04030201u);
  EXPECT_EQ(ColorRgb(1, 2, 3).packed(), 0x030201u);
  EXPECT_EQ(ColorRgba::fromPacked(0x04030201u), ColorRgba(1, 2, 3, 4));
}

TEST(ColorTest, LerpTruncatesAndBilinearRounds) {
  EXPECT_EQ(ColorRgb::lerp(ColorRgb::black(), ColorRgb::white(), 0.5f), ColorRgb(127, 127, 127));
  // A weight of 2 would carry 200 on to -200, which has to end at 0.
  EXPECT_EQ(ColorMonochrome::lerp(ColorMonochrome(200), ColorMonochrome(0), 2.0f), ColorMonochrome(0));
  // The inner interpolations stay in float: 127.5 on both rows, + 0.5, gives 128.
  EXPECT_EQ(ColorMonochrome::bilinear(0.5f, 0.5f, ColorMonochrome(0), ColorMonochrome(255), ColorMonochrome(0),
                                      ColorMonochrome(255)),
            ColorMonochrome(128));
  EXPECT_EQ(ColorUv::bilinear(0.0f, 1.0f, ColorUv(1, 2), ColorUv(3, 4), ColorUv(5, 6), ColorUv(7, 8)), ColorUv(5, 6));
  EXPECT_FLOAT_EQ(ColorRgb::distance(ColorRgb(0, 0, 0), ColorRgb(3, 4, 0)), 5.0f);
  EXPECT_FLOAT_EQ(ColorMonochrome::distance(ColorMonochrome(3), ColorMonochrome(10)), 7.0f);
  const FloatTuple4 f = ColorRgba(255, 0, 51, 255).toFloatTuple4();
  EXPECT_FLOAT_EQ(f.x, 1.0f);
  EXPECT_FLOAT_EQ(f.z, 0.2f);
}

// One part is grey, two are grey and alpha, three are opaque RGB. Parts are cut to a byte, not
// clamped: 300 becomes 300 - 256 = 44 and -1 becomes 255; text that is no number counts as 0.
TEST(ColorTest, ParseReadsOneToFourParts) {
  struct Case {
    const char* text;
    ColorRgba expected;
  } cases[] = {
      {"10,20,30", {10, 20, 30, 255}},
      {"7", {7, 7, 7, 255}},
      {"300,0,0,128", {44, 0, 0, 128}},
      {"5, 9", {5, 5, 5, 9}},
      {"x", {0, 0, 0, 255}},
      {"-1", {255, 255, 255, 255}},
      // More than four parts: the first four, nothing written past them.
      {"1,2,3,4,5,6", {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorRgba::parse(c.text), c.expected) << c.text;
  }
}

// Without the clamp an opacity of 1.01 would give 257, which cut to a byte is 1, nearly
// transparent.
TEST(PenTest, OpacityClampsBeforeTruncating) {
  struct Case {
    float opacity;
    uint8_t alpha;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {-0.3f, 0}, {1.01f, 255}, {100.0f, 255}, {NAN, 0}, {0.0f, 0}};
  for (const auto& c : cases) {
    Pen pen;
    pen.setOpacity(c.opacity);
    EXPECT_EQ(pen.color().a, c.alpha) << c.opacity;
  }
  Pen pen;
  EXPECT_EQ(pen.color(), ColorRgba::black());
  EXPECT_FLOAT_EQ(pen.width(), 1.0f);
  EXPECT_EQ(pen.opacity(), 1.0);
  pen.setAlpha(3);
  EXPECT_EQ(pen.color(), ColorRgba(0, 0, 0, 3));
  EXPECT_EQ(Pen(ColorRgb(1, 2, 3)).color(), ColorRgba(1, 2, 3, 255));
}

}  // namespace
}  // namespace stelmar
