// Every compiled colour row against its plain reference (the variant table), the
// reference rows against the per-pixel table conversions, the plane helpers in both row
// orders, and each conversion to grey against the per-pixel path it replaces.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "KernelVariants.h"
#include "draw/ColorRows.h"
#include "draw/DrawState.h"
#include "draw/PixelWriter.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

using test::KernelBuffer;

// Takes the first row of the kind, whatever its name, so the tests below mean something only while
// the table keeps that order.
const ColorRowVariant& referenceOf(ColorRowKind kind) {
  for (const ColorRowVariant& v : colorRowVariants()) {
    if (v.kind == kind) return v;  // the reference is listed first for its kind
  }
  // ADD_FAILURE records the failure but does not leave the function, so some row still has to be
  // returned; the front one may be of another kind.
  ADD_FAILURE() << "no reference row";
  return colorRowVariants().front();
}

int32_t outputBytes(ColorRowKind kind) { return kind == ColorRowKind::YuvToRgb ? 3 : 4; }

TEST(ColorRowVariantsTest, ReferencesAreListedFirstAndNamedSo) {
  std::map<ColorRowKind, int32_t> seen;
  for (const ColorRowVariant& v : colorRowVariants()) {
    const std::string name = v.name;
    // operator[] starts a missing count at 0, so the check runs just for the first row of each
    // kind; the later rows only raise the count.
    if (seen[v.kind]++ == 0) {
      EXPECT_EQ(name.substr(name.size() - 2), "_C") << name;
    }
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(ColorRowVariantsTest, EveryVariantEqualsItsReference) {
  std::mt19937 random(3);
  for (const ColorRowVariant& v : colorRowVariants()) {
    // An unsupported row is reported and skipped, as running instructions the machine lacks would
    // end the whole test program.
    if (!v.supported) {
      std::printf("[ skipped  ] %s: this machine lacks its instruction set\n", v.name);
      continue;
    }
    const ColorRowVariant& reference = referenceOf(v.kind);
    test::forEachKernelCase(v.name, [&](int32_t width, int32_t misalignment) {
      const auto w = static_cast<size_t>(width);
      // One (u, v) pair serves two pixels and an odd last pixel still needs a whole pair: a width
      // of 5 gives 2 * 3 = 6 bytes.
      const size_t chromaBytes = 2 * ((w + 1) / 2);
      if (v.fromYuv != nullptr) {
        const size_t out = w * static_cast<size_t>(outputBytes(v.kind));
        KernelBuffer luma(w, misalignment);
        KernelBuffer chroma(chromaBytes, misalignment);
        luma.randomise(random);
        chroma.randomise(random);
        // The reference writes at offset 0 and the row under test at the given misalignment, so a
        // result that depends on alignment differs.
        KernelBuffer expected(out, 0);
        KernelBuffer got(out, misalignment);
        reference.fromYuv(luma.data(), chroma.data(), expected.data(), width);
        v.fromYuv(luma.data(), chroma.data(), got.data(), width);
        ASSERT_EQ(got.bytes(), expected.bytes());
        ASSERT_TRUE(got.guardIntact()) << "written past the row";
      } else {
        const size_t in = w * (v.kind == ColorRowKind::RgbaToLuma ? 4 : 3);
        // RGB to RGBA goes through the same toYuv pointer, with its packed output in the place of
        // the luma, so the luma buffers must hold 4 bytes per pixel here.
        const size_t out = v.kind == ColorRowKind::RgbToRgba ? 4 * w : w;
        const bool withChroma = v.kind == ColorRowKind::RgbToYuv;
        KernelBuffer packed(in, misalignment);
        packed.randomise(random);
        // A row that gives chroma runs twice, first with a null chroma pointer, which asks for
        // luma alone, then with both outputs. The other kinds take just the null pass.
        for (const bool chromaToo : {false, true}) {
          if (chromaToo && !withChroma) continue;
          KernelBuffer expectedLuma(out, 0);
          KernelBuffer expectedChroma(chromaBytes, 0);
          KernelBuffer luma(out, misalignment);
          KernelBuffer chroma(chromaBytes, misalignment);
          reference.toYuv(packed.data(), expectedLuma.data(), chromaToo ? expectedChroma.data() : nullptr, width);
          v.toYuv(packed.data(), luma.data(), chromaToo ? chroma.data() : nullptr, width);
          ASSERT_EQ(luma.bytes(), expectedLuma.bytes());
          ASSERT_EQ(chroma.bytes(), expectedChroma.bytes()) << (chromaToo ? "chroma" : "chroma written when null");
          ASSERT_TRUE(luma.guardIntact() && chroma.guardIntact()) << "written past the row";
        }
      }
    });
  }
}

// The references hold the tables for every input: every (u, v) pair with every luma,
// and every (r, g) with blues that cover both parities.
TEST(ColorRowVariantsTest, ReferencesEqualTheTables) {
  std::vector<uint8_t> luma(256);
  std::vector<uint8_t> chroma(256);
  std::vector<uint8_t> out(4 * 256);
  // The luma ramp puts all 256 values in one row, so one call per (u, v) pair covers 256 triples
  // and the 65536 pairs cover all 16777216.
  for (int32_t x = 0; x < 256; ++x) luma[x] = static_cast<uint8_t>(x);
  for (int32_t u = 0; u < 256; ++u) {
    for (int32_t v = 0; v < 256; ++v) {
      for (int32_t x = 0; x < 256; x += 2) {
        chroma[x] = static_cast<uint8_t>(u);
        chroma[x + 1] = static_cast<uint8_t>(v);
      }
      referenceOf(ColorRowKind::YuvToRgba).fromYuv(luma.data(), chroma.data(), out.data(), 256);
      for (int32_t x = 0; x < 256; ++x) {
        const ColorRgb e = ColorConvert::yuvToRgb(luma[x], static_cast<uint8_t>(u), static_cast<uint8_t>(v));
        ASSERT_EQ(ColorRgb(out[4 * x], out[4 * x + 1], out[4 * x + 2]), e) << u << " " << v << " " << x;
        ASSERT_EQ(out[4 * x + 3], 255);
      }
    }
  }
  std::vector<uint8_t> rgba(4 * 256);
  for (int32_t r = 0; r < 256; ++r) {
    for (int32_t g = 0; g < 256; ++g) {
      for (int32_t b = 0; b < 256; ++b) {
        rgba[4 * b] = static_cast<uint8_t>(r);
        rgba[4 * b + 1] = static_cast<uint8_t>(g);
        rgba[4 * b + 2] = static_cast<uint8_t>(b);
        // Alpha varies with the colour, as in 255 ^ 1 = 254, so a luma that let alpha in would
        // differ from the table.
        rgba[4 * b + 3] = static_cast<uint8_t>(r ^ b);
      }
      referenceOf(ColorRowKind::RgbaToLuma).toYuv(rgba.data(), luma.data(), nullptr, 256);
      for (int32_t b = 0; b < 256; ++b) {
        ASSERT_EQ(luma[b], ColorConvert::rgbToLuma(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)));
      }
    }
  }
}

// A negative height writes the rows bottom-up, as libyuv's planes do.
TEST(ColorRowVariantsTest, PlanesInBothRowOrders) {
  std::mt19937 random(5);
  // Both sizes are odd, so the last chroma pair serves one column and the last chroma row one row:
  // 19 pairs make 38 bytes, and 5 rows need 3 chroma rows.
  const int32_t w = 37;
  const int32_t h = 5;
  std::vector<uint8_t> luma(w * h);
  std::vector<uint8_t> chroma(38 * 3);
  std::vector<uint8_t> rgba(4 * w * h);
  for (auto* v : {&luma, &chroma, &rgba}) {
    for (uint8_t& b : *v) b = static_cast<uint8_t>(random());
  }
  for (const int32_t sign : {1, -1}) {
    SCOPED_TRACE(sign);
    std::vector<uint8_t> rgb(3 * w * h);
    yuvPlaneToRgb(luma.data(), w, chroma.data(), 38, rgb.data(), 3 * w, w, sign * h);
    std::vector<uint8_t> grey(w * h);
    rgbaPlaneToLuma(rgba.data(), 4 * w, grey.data(), w, w, sign * h);
    for (int32_t y = 0; y < h; ++y) {
      // The source is read from the top for either sign; only the output order turns. With h = 5
      // and a negative height, source row 0 is expected in output row 4 and row 3 in row 1.
      const int32_t outRow = sign > 0 ? y : h - 1 - y;
      std::vector<uint8_t> rowRgb(3 * w);
      // Two luma rows share a chroma row: rows 2 and 3 read chroma row 1, and row 4 has row 2 to
      // itself.
      referenceOf(ColorRowKind::YuvToRgb).fromYuv(luma.data() + y * w, chroma.data() + (y / 2) * 38, rowRgb.data(), w);
      ASSERT_EQ(std::vector<uint8_t>(rgb.begin() + outRow * 3 * w, rgb.begin() + (outRow + 1) * 3 * w), rowRgb);
      std::vector<uint8_t> rowGrey(w);
      referenceOf(ColorRowKind::RgbaToLuma).toYuv(rgba.data() + y * 4 * w, rowGrey.data(), nullptr, w);
      ASSERT_EQ(std::vector<uint8_t>(grey.begin() + outRow * w, grey.begin() + (outRow + 1) * w), rowGrey);
    }
  }
}

// Fills the padding after each row as well, so that a conversion that takes padding for pixels
// meets random values there. Only the low 8 bits of each 32-bit draw are kept.
void fillRandom(const Ref<ByteBuffer>& buffer, std::mt19937& random) {
  for (int64_t i = 0; i < buffer->size(); ++i) buffer->pointer()[i] = static_cast<uint8_t>(random());
}

// The per-pixel path every fast conversion to grey replaces.
std::vector<uint8_t> greyPerPixel(const RasterImage& raster) {
  std::vector<uint8_t> out;
  // The lambda captures nothing, so the output vector reaches it through the context pointer and
  // must live until the walk is over.
  raster.forEachPixelMonochrome(
      PixelCallbackMonochrome{[](ColorMonochrome c, void* context) { static_cast<std::vector<uint8_t>*>(context)->push_back(c.y); },
                              &out, Owner::Stack});
  return out;
}

// Copies the visible pixels of each row and leaves out the padding, so rasters of different
// strides can be compared as plain vectors.
std::vector<uint8_t> pixelsOf(const RasterMonochrome& grey) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < grey.height(); ++y) out.insert(out.end(), grey.row(y), grey.row(y) + grey.width());
  return out;
}

TEST(ColorRowVariantsTest, ConversionsToGreyEqualThePerPixelPath) {
  std::mt19937 random(9);
  struct Size {
    int32_t w, h;
  };
  // The widths all lie one past a multiple of 16, so a row that works in blocks of 16 also has a
  // remainder to handle, and width 1 is nothing but remainder.
  for (const Size s : {Size{1, 1}, Size{17, 3}, Size{33, 2}, Size{65, 5}, Size{97, 4}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    // Padded strides, so that a conversion that ignores them shows.
    Ref<RasterRgb> rgb = RasterRgb::newWithStride(s.w, s.h, 3 * s.w + 5);
    Ref<RasterRgba> rgba = RasterRgba::newWithStride(s.w, s.h, 4 * s.w + 8);
    Ref<RasterUv> uv = RasterUv::newWithStride(s.w, s.h, 2 * s.w + 2);
    // The stride is rounded up to whole chroma pairs before the padding is added: a width of 17
    // gives 18 + 6 = 24.
    Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::createWithStride(s.w, s.h, (s.w + 1) / 2 * 2 + 6);
    fillRandom(rgb->buffer(), random);
    fillRandom(rgba->buffer(), random);
    fillRandom(uv->buffer(), random);
    fillRandom(yuv->luma()->buffer(), random);
    fillRandom(yuv->chroma()->buffer(), random);
    for (RasterImage* source : std::initializer_list<RasterImage*>{rgb.get(), rgba.get(), uv.get(), yuv.get()}) {
      Ref<RasterMonochrome> grey = RasterMonochrome::convertFrom(source);
      ASSERT_EQ(pixelsOf(*grey), greyPerPixel(*source)) << source->className();
    }
  }
}

template <typename Color, typename Callback>
std::vector<Color> perPixel(const RasterImage& raster, void (RasterImage::*each)(Callback) const) {
  std::vector<Color> out;
  (raster.*each)(Callback{[](Color c, void* context) { static_cast<std::vector<Color>*>(context)->push_back(c); }, &out,
                          Owner::Stack});
  return out;
}

// Every conversion between the kinds, fast rows or not, against the per-pixel path of
// its source: RGB and RGBA take forEachPixelRgb, YUV takes each pixel's luma and each
// 2 x 2 block's top-left chroma from forEachPixelYuv.
TEST(ColorRowVariantsTest, ConversionsEqualThePerPixelPath) {
  std::mt19937 random(21);
  for (const int32_t w : {1, 17, 34, 65}) {
    const int32_t h = 3;
    SCOPED_TRACE(w);
    Ref<RasterRgb> rgb = RasterRgb::newWithStride(w, h, 3 * w + 1);
    Ref<RasterRgba> rgba = RasterRgba::newWithStride(w, h, 4 * w + 4);
    Ref<RasterUv> uv = RasterUv::newWithStride(w, h, 2 * w + 2);
    Ref<RasterMonochrome> grey = RasterMonochrome::newWithStride(w, h, w + 3);
    Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::createWithStride(w, h, (w + 1) / 2 * 2 + 4);
    for (const Ref<ByteBuffer>* b : {&rgb->buffer(), &rgba->buffer(), &uv->buffer(), &grey->buffer(), &yuv->luma()->buffer(),
                                     &yuv->chroma()->buffer()}) {
      fillRandom(*b, random);
    }
    for (RasterImage* source :
         std::initializer_list<RasterImage*>{rgb.get(), rgba.get(), uv.get(), grey.get(), yuv.get()}) {
      SCOPED_TRACE(source->className());
      const std::vector<ColorRgb> colours = perPixel<ColorRgb>(*source, &RasterImage::forEachPixelRgb);
      const std::vector<ColorYuv> yuvs = perPixel<ColorYuv>(*source, &RasterImage::forEachPixelYuv);
      if (source != rgb.get()) {
        Ref<RasterRgb> out = RasterRgb::convertFrom(source);
        // Index i runs along the rows: with w = 17, i = 20 is pixel (3, 1). This holds only while
        // the per-pixel walk goes row by row from the top left.
        for (int32_t i = 0; i < w * h; ++i) ASSERT_EQ(out->getPixel(i % w, i / w), colours[i]) << i;
      }
      if (source != rgba.get()) {
        Ref<RasterRgba> out = RasterRgba::convertFrom(source);
        for (int32_t i = 0; i < w * h; ++i) {
          const ColorRgba p = out->getPixel(i % w, i / w);
          ASSERT_EQ(ColorRgb(p.r, p.g, p.b), colours[i]) << i;
          ASSERT_EQ(p.a, 255) << i;
        }
      }
      if (source != yuv.get()) {
        Ref<RasterYuv420Semiplanar> out = RasterYuv420Semiplanar::convertFrom(source);
        for (int32_t i = 0; i < w * h; ++i) {
          const int32_t x = i % w;
          const int32_t y = i / w;
          // Clearing the lowest bit of x and y gives the top-left pixel of the 2 x 2 block: with w
          // = 17, pixel (5, 1) takes its chroma from (4, 0), at index 4.
          const ColorYuv corner = yuvs[(y & ~1) * w + (x & ~1)];
          const ColorYuv got = out->getPixel(x, y);
          ASSERT_EQ(got.y, yuvs[i].y) << i;
          ASSERT_EQ(got.u, corner.u) << i;
          ASSERT_EQ(got.v, corner.v) << i;
        }
      }
    }
  }
}

// A YUV input is drawn onto grey from its own luma plane, with the converted result.
TEST(ColorRowVariantsTest, GreyDrawOfYuvReadsTheLumaInPlace) {
  Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::create(8, 4);
  // 7 * 31 = 217 still fits a byte, so the 32 luma values are distinct and a drawn value tells
  // which pixel it came from.
  for (int32_t i = 0; i < 32; ++i) yuv->luma()->data()[i] = static_cast<uint8_t>(7 * i);
  Ref<RasterMonochrome> target = RasterMonochrome::create(4, 2);
  DrawState::create(target.get()).setInputImage(yuv.get()).setInterpolate(false).draw();
  Ref<RasterMonochrome> converted = RasterMonochrome::convertFrom(yuv.get());
  Ref<RasterMonochrome> expected = RasterMonochrome::create(4, 2);
  DrawState::create(expected.get()).setInputImage(converted.get()).setInterpolate(false).draw();
  EXPECT_EQ(pixelsOf(*target), pixelsOf(*expected));
  // Halving 8 x 4 without interpolation takes every second pixel of every second row: indices 0,
  // 2, 4, 6 and 16, 18, 20, 22, times 7. The literal values also catch a mistake that both draws
  // share.
  EXPECT_EQ(pixelsOf(*target), (std::vector<uint8_t>{0, 14, 28, 42, 112, 126, 140, 154}));
}

}  // namespace
}  // namespace stelmar
