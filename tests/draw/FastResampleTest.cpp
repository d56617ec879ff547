// The resampler's row paths against a plain per-pixel bilinear: random sources of every
// pixel size with odd widths and padded strides, source boxes inside, across and off the
// source, viewports partly off the target, flips, and scale ratios that take the exact
// integer rows (halves, thirds of two, sixteenths) as well as the float blend. The whole
// target buffer, padding included, must come out byte for byte as the reference leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/Resample.h"

namespace stelmar {
namespace {

// Pixel sizes 1 to 4 stand for grey, UV, RGB and RGBA; anything else also falls into the RGBA
// case, so callers must keep to that range.
Ref<RasterPacked> makeRaster(int32_t pixelSize, int32_t width, int32_t height, int32_t stride) {
  switch (pixelSize) {
    case 1: return RasterMonochrome::newWithStride(width, height, stride);
    case 2: return RasterUv::newWithStride(width, height, stride);
    case 3: return RasterRgb::newWithStride(width, height, stride);
    default: return RasterRgba::newWithStride(width, height, stride);
  }
}

// Fills the padding as well. In a target this gives every byte a known start value, so a stray
// write beyond the pixels can be seen.
void fillRandom(RasterPacked& raster, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> byte(0, 255);
  const int32_t size = raster.buffer()->size();
  for (int32_t i = 0; i < size; ++i) raster.data()[i] = static_cast<uint8_t>(byte(random));
}

// One axis of a sample. An index outside 0 to size - 1 means that the position lies off the source
// and gets the background; the fraction is the weight of the next pixel.
struct Sample {
  int64_t index;  // the truncated coordinate, flipped
  float fraction;
};

// The sample position along one axis of output index i, as the resampler defines it.
Sample sampleAt(int32_t boxStart, int32_t boxSize, int32_t viewSize, int32_t i, int32_t sourceSize, bool flip) {
  // Multiplied before divided, in float, as another order could round differently. A box of 480
  // onto 320 puts output index 1 at 480 * 1 / 320 = 1.5: pixel 1, fraction 0.5.
  const float s = static_cast<float>(boxStart) + static_cast<float>(boxSize) * static_cast<float>(i) /
                                                     static_cast<float>(viewSize);
  const int64_t edge = std::min<int64_t>(static_cast<int64_t>(boxStart) + boxSize, sourceSize);
  const float fl = std::floor(s);
  float fraction = s - fl;
  // No blend across the end of the box or source: with 4 pixels onto 8, output index 7 lies at
  // 3.5, where the next pixel would be 4, so pixel 3 is taken alone.
  if (!(fl + 1.0f < static_cast<float>(edge))) fraction = 0.0f;
  // Truncated, while the fraction comes from floor, which differs below 0: at -0.5 the index is 0
  // and the fraction 0.5, so pixels 0 and 1 are blended although the position is off the source.
  const float t = std::trunc(s);
  // Converting a float outside the integer range is undefined, so far positions become -1, which
  // is off the source. Flipped, -1 turns into sourceSize, which is off it as well.
  const int64_t index = t >= -2.0e9f && t <= 2.0e9f ? static_cast<int64_t>(t) : -1;
  // The flip mirrors the index but not the fraction. With 4 pixels, 1.5 becomes index 2 with
  // fraction 0.5, and the blend still goes on to index 3.
  return Sample{flip ? sourceSize - 1 - index : index, fraction};
}

// Truncation after every partial sum, in float.
uint8_t blendReference(float p00, float p10, float p01, float p11, float fx, float fy) {
  const float a = (1.0f - fy) * (1.0f - fx);
  const float b = (1.0f - fy) * fx;
  const float c = fy * (1.0f - fx);
  const float d = fy * fx;
  // The loss adds up: four pixels of 255 with both fractions 0.5 weigh 63.75 each and give 63,
  // 126, 189 and at last 252, not 255. Rounding once at the end would not match.
  float t = std::trunc(p00 * a);
  t = std::trunc(t + p10 * b);
  t = std::trunc(t + p01 * c);
  t = std::trunc(t + p11 * d);
  return static_cast<uint8_t>(t);
}

// Writes the visible part of the viewport into target and leaves every other byte, padding
// included, as it was; the tests rely on this when they start from a copy of the target. A null
// transform means none.
void referenceBilinear(std::vector<uint8_t>& target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                       const RasterPacked& source, int32_t ps, IntBox2D box, IntBox2D viewport, bool flipX,
                       bool flipY, const uint8_t* background, const FloatTransform3D* transform = nullptr) {
  const int32_t W = source.width();
  const int32_t H = source.height();
  const FloatTransform3D inv = transform == nullptr ? FloatTransform3D::identity() : FloatTransform3D::inverse(*transform);
  for (int32_t j = 0; j < viewport.size.y; ++j) {
    const int64_t ty = static_cast<int64_t>(viewport.leftTop.y) + j;
    // Rows off the target are skipped, but j keeps counting from the viewport's top, so clipping
    // does not move the samples of the rows that remain.
    if (ty < 0 || ty >= targetHeight) continue;
    const Sample sy = sampleAt(box.leftTop.y, box.size.y, viewport.size.y, j, H, flipY);
    for (int32_t i = 0; i < viewport.size.x; ++i) {
      const int64_t tx = static_cast<int64_t>(viewport.leftTop.x) + i;
      if (tx < 0 || tx >= targetWidth) continue;
      uint8_t* out = target.data() + ty * targetStride + tx * ps;
      Sample sx = sampleAt(box.leftTop.x, box.size.x, viewport.size.x, i, W, flipX);
      // A copy for this pixel: under a transform the row index depends on x too, and sy has to
      // stay intact for the next pixel.
      Sample syq = sy;
      if (transform != nullptr) {
        // The untransformed grid point carried by the inverse, truncated; the fractions
        // stay those of the grid.
        const float xf = static_cast<float>(sx.index);
        const float yf = static_cast<float>(sy.index);
        const float qx = std::trunc(inv.a * xf + inv.e * yf + inv.i + inv.m);
        const float qy = std::trunc(inv.b * xf + inv.f * yf + inv.j + inv.n);
        // The range is tested in float before the conversion, so huge values do not reach the
        // cast, and NaN, which fails both comparisons, gives -1. A position of -0.4 was truncated
        // to -0, which passes as 0.
        sx.index = qx >= 0.0f && qx < static_cast<float>(W) ? static_cast<int64_t>(qx) : -1;
        syq.index = qy >= 0.0f && qy < static_cast<float>(H) ? static_cast<int64_t>(qy) : -1;
      }
      // Tested after the transform, since it can carry a grid point from off the source back into
      // it, and the other way round.
      if (sx.index < 0 || sx.index >= W || syq.index < 0 || syq.index >= H) {
        std::copy(background, background + ps, out);
        continue;
      }
      // The right and lower neighbours stop at the last pixel. A flip or a transform can give the
      // last index together with a fraction above 0, where index + 1 would be off the source.
      const int64_t x1 = std::min<int64_t>(sx.index + 1, W - 1);
      const int64_t y1 = std::min<int64_t>(syq.index + 1, H - 1);
      for (int32_t ch = 0; ch < ps; ++ch) {
        const auto at = [&](int64_t x, int64_t y) { return static_cast<float>(source.row(int32_t(y))[x * ps + ch]); };
        out[ch] = blendReference(at(sx.index, syq.index), at(x1, syq.index), at(sx.index, y1), at(x1, y1), sx.fraction,
                                 sy.fraction);
      }
    }
  }
}

// Where two buffers first differ, as text.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected, int32_t stride) {
  // Both buffers must have the same size. The position is in bytes, not pixels: with a stride of
  // 10, i = 23 is row 2, byte 3, and a byte beyond the pixels points to the padding.
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != expected[i]) {
      return "first difference at row " + std::to_string(i / stride) + " byte " + std::to_string(i % stride) +
             ": " + std::to_string(got[i]) + " instead of " + std::to_string(expected[i]);
    }
  }
  return "equal";
}

// A viewport size for a box size: the ratios the exact rows take, and any other.
int32_t viewSizeFor(int32_t boxSize, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> pick(0, 7);
  // Integer division makes some ratios inexact: a box of 9 gives 6, exactly 3:2, while 10 gives 6
  // as well, which is not. max keeps a box of 1 from giving a viewport of 0, by which the sample
  // position is divided.
  switch (pick(random)) {
    case 0: return std::max(1, boxSize * 2 / 3);   // 3:2 when boxSize is a multiple of 3
    case 1: return std::max(1, boxSize / 2);        // 2:1
    case 2: return boxSize;                         // 1:1
    case 3: return boxSize * 2;                     // halves
    case 4: return boxSize * 16;                    // sixteenths
    case 5: return boxSize * 32;                    // thirty-seconds: the float blend
    case 6: return std::max(1, boxSize * 3 / 4);    // thirds: the float blend
    default: return std::uniform_int_distribution<int32_t>(1, 90)(random);
  }
}

TEST(FastResampleTest, BilinearRowsEqualThePerPixelReference) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int32_t> pixelSize(1, 4);
  std::uniform_int_distribution<int32_t> small(0, 6);
  std::uniform_int_distribution<int32_t> coin(0, 1);
  int32_t cases = 0;
  for (int32_t round = 0; round < 3000; ++round) {
    const int32_t ps = pixelSize(random);
    const int32_t W = std::uniform_int_distribution<int32_t>(1, 75)(random);
    const int32_t H = std::uniform_int_distribution<int32_t>(1, 12)(random);
    Ref<RasterPacked> source = makeRaster(ps, W, H, W * ps + small(random));
    fillRandom(*source, random);

    IntBox2D box = IntBox2D::createFromValues(0, 0, W, H);
    switch (small(random) % 3) {
      case 0: break;  // the whole source
      case 1: {       // a crop inside
        const int32_t x = std::uniform_int_distribution<int32_t>(0, W - 1)(random);
        const int32_t y = std::uniform_int_distribution<int32_t>(0, H - 1)(random);
        box = IntBox2D::createFromValues(x, y, std::uniform_int_distribution<int32_t>(1, W - x)(random),
                                         std::uniform_int_distribution<int32_t>(1, H - y)(random));
        break;
      }
      default:  // reaching off the source on any side
        // The box starts 3 before to 3 after the origin and is 2 smaller to 4 larger than the
        // source, so a source 1 pixel wide could get a size of -1.
        box = IntBox2D::createFromValues(small(random) - 3, small(random) - 3, W + small(random) - 2,
                                         H + small(random) - 2);
        if (box.size.x < 1) box.size.x = 1;
        if (box.size.y < 1) box.size.y = 1;
        break;
    }
    const int32_t vw = viewSizeFor(box.size.x, random);
    const int32_t vh = std::min(viewSizeFor(box.size.y, random), 40);
    // Wide rows are left out, which bounds the work; the count at the end checks that enough cases
    // remain.
    if (static_cast<int64_t>(vw) * ps > 3000) continue;
    // Mostly the whole target; sometimes shifted partly off it.
    int32_t tw = vw;
    int32_t th = vh;
    IntBox2D viewport = IntBox2D::createFromValues(0, 0, vw, vh);
    if (small(random) == 0) {
      tw = std::max(1, vw + small(random) - 3);
      th = std::max(1, vh + small(random) - 3);
      viewport.leftTop = IntPoint2D{small(random) - 3, small(random) - 3};
    }
    const int32_t targetStride = tw * ps + small(random);
    Ref<RasterPacked> target = makeRaster(ps, tw, th, targetStride);
    fillRandom(*target, random);
    const bool flipX = small(random) == 0;
    const bool flipY = small(random) == 0;
    const uint8_t background[4] = {11, 22, 33, 44};

    // Taken before the resampler runs, so that bytes it must not touch are compared with their old
    // values.
    std::vector<uint8_t> expected(target->data(), target->data() + target->buffer()->size());
    // Equal strides are part of the condition, as only then can one copy carry the whole buffer.
    // With other strides the target is expected to keep its own padding.
    const bool unchanged = tw == W && th == H && targetStride == source->stride() && !flipX && !flipY &&
                           box.leftTop.x == 0 && box.leftTop.y == 0 && box.size.x == W && box.size.y == H &&
                           viewport.leftTop.x == 0 && viewport.leftTop.y == 0 && vw == W && vh == H;
    if (unchanged) {
      // Nothing changes: one block copy, padding included.
      expected.assign(source->data(), source->data() + source->buffer()->size());
    } else {
      referenceBilinear(expected, tw, th, targetStride, *source, ps, box, viewport, flipX, flipY, background);
    }
    _resizePacked(*target, ps, source->data(), *source, box, viewport, FloatTransform3D::identity(), true, flipX,
                  flipY, background);
    const std::vector<uint8_t> got(target->data(), target->data() + target->buffer()->size());
    ASSERT_TRUE(got == expected) << firstDifference(got, expected, targetStride) << "; pixel size " << ps << ", source " << W << " x " << H << ", box (" << box.leftTop.x
                             << ", " << box.leftTop.y << ", " << box.size.x << ", " << box.size.y << "), viewport ("
                             << viewport.leftTop.x << ", " << viewport.leftTop.y << ", " << vw << ", " << vh
                             << ") on " << tw << " x " << th << (flipX ? ", flip x" : "") << (flipY ? ", flip y" : "");
    ++cases;
  }
  // Guards against a change in the sizes that would skip most rounds and let the test pass with
  // little checked.
  EXPECT_GT(cases, 2000);
}

// Draws through a transform (rotations, scalings, shifts that move the source partly or
// wholly away, mirrorings) at equal and other sizes, with flips and partial viewports:
// every byte as the per-pixel form gives it.
TEST(FastResampleTest, TransformedBilinearEqualsThePerPixelReference) {
  std::mt19937 random(77);
  std::uniform_int_distribution<int32_t> pixelSize(1, 4);
  std::uniform_int_distribution<int32_t> small(0, 6);
  std::uniform_real_distribution<float> angle(-0.6f, 0.6f);
  std::uniform_real_distribution<float> scale(0.5f, 2.0f);
  std::uniform_real_distribution<float> shift(-20.0f, 20.0f);
  for (int32_t round = 0; round < 1500; ++round) {
    const int32_t ps = pixelSize(random);
    const int32_t W = std::uniform_int_distribution<int32_t>(1, 70)(random);
    const int32_t H = std::uniform_int_distribution<int32_t>(1, 30)(random);
    Ref<RasterPacked> source = makeRaster(ps, W, H, W * ps + small(random));
    fillRandom(*source, random);
    const IntBox2D box = IntBox2D::createFromValues(0, 0, W, H);
    // Mostly the size the video path draws at (no fractions), else another size.
    const bool sameSize = small(random) < 4;
    // At equal size the grid positions are whole numbers, so the fractions are 0 and the blend
    // gives back a single pixel; this comes up in four of seven rounds.
    const int32_t vw = sameSize ? W : viewSizeFor(W, random);
    const int32_t vh = sameSize ? H : std::min(viewSizeFor(H, random), 40);
    if (static_cast<int64_t>(vw) * ps > 3000) continue;
    IntBox2D viewport = IntBox2D::createFromValues(0, 0, vw, vh);
    int32_t tw = vw;
    int32_t th = vh;
    if (small(random) == 0) {
      tw = std::max(1, vw + small(random) - 3);
      th = std::max(1, vh + small(random) - 3);
      viewport.leftTop = IntPoint2D{small(random) - 3, small(random) - 3};
    }
    const float c = std::cos(angle(random));
    const float sn = std::sin(angle(random));
    const float k = scale(random);
    FloatTransform3D transform = FloatTransform3D::identity();
    // The matrix can always be inverted. Its determinant is k * k * (c * c + sn * sn), or with the
    // mirror k * k * (sn * sn - c * c); within 0.6 radians c is at least 0.82 and sn at most 0.57
    // in size, so neither is 0.
    transform.a = k * c;
    transform.b = k * sn;
    transform.e = -k * sn;
    transform.f = k * c;
    transform.m = shift(random);
    transform.n = shift(random);
    if (small(random) == 0) transform.a = -transform.a;  // a mirror
    const int32_t targetStride = tw * ps + small(random);
    Ref<RasterPacked> target = makeRaster(ps, tw, th, targetStride);
    fillRandom(*target, random);
    const bool flipX = small(random) == 0;
    const bool flipY = small(random) == 0;
    const uint8_t background[4] = {11, 22, 33, 44};
    std::vector<uint8_t> expected(target->data(), target->data() + target->buffer()->size());
    referenceBilinear(expected, tw, th, targetStride, *source, ps, box, viewport, flipX, flipY, background, &transform);
    _resizePacked(*target, ps, source->data(), *source, box, viewport, transform, true, flipX, flipY, background);
    const std::vector<uint8_t> got(target->data(), target->data() + target->buffer()->size());
    ASSERT_TRUE(got == expected) << firstDifference(got, expected, targetStride) << "; pixel size " << ps << ", source "
                                 << W << " x " << H << " onto " << vw << " x " << vh << (flipX ? ", flip x" : "")
                                 << (flipY ? ", flip y" : "");
  }
}

// Rows at 1:1 are copied (or copied reversed) only while the float positions are whole
// numbers; wider ones, whose positions round, take the blend: both as the reference.
TEST(FastResampleTest, OneToOneRowsEqualTheReferenceAtEveryWidth) {
  std::mt19937 random(13);
  // A float holds whole numbers exactly up to 2^24 = 16777216. At width 4096 the largest product,
  // 4096 * 4095 = 16773120, stays below it; at 5000 it is 24995000, so products can round and
  // positions miss the whole number.
  for (const int32_t width : {40, 4096, 5000, 8200}) {
    for (const int32_t ps : {1, 2}) {
      for (const bool flipX : {false, true}) {
        Ref<RasterPacked> source = makeRaster(ps, width, 3, width * ps);
        fillRandom(*source, random);
        Ref<RasterPacked> target = makeRaster(ps, width, 3, width * ps + 4);
        fillRandom(*target, random);
        const IntBox2D box = IntBox2D::createFromValues(0, 0, width, 3);
        const uint8_t background[4] = {0, 0, 0, 0};
        std::vector<uint8_t> expected(target->data(), target->data() + target->buffer()->size());
        referenceBilinear(expected, width, 3, target->stride(), *source, ps, box, box, flipX, false, background);
        _resizePacked(*target, ps, source->data(), *source, box, box, FloatTransform3D::identity(), true, flipX, false,
                      background);
        const std::vector<uint8_t> got(target->data(), target->data() + target->buffer()->size());
        ASSERT_TRUE(got == expected) << firstDifference(got, expected, target->stride()) << "; width " << width
                                     << ", pixel size " << ps << (flipX ? ", flip x" : "");
      }
    }
  }
}

// Camera-sized frames at the ratios the video path uses.
TEST(FastResampleTest, FrameResizesEqualThePerPixelReference) {
  std::mt19937 random(5);
  struct Case {
    int32_t ps, w, h, tw, th;
  };
  // 480 to 320 is 3:2 and 640 to 320 is 2:1 on both axes. 321 x 181 to 160 x 90 just misses 2:1,
  // 333 x 101 to 222 x 67 is 3:2 in width only, and the last case enlarges by 3.
  for (const Case c : {Case{1, 480, 270, 320, 180}, Case{2, 480, 270, 320, 180}, Case{1, 640, 360, 320, 180},
                       Case{2, 321, 181, 160, 90}, Case{1, 333, 101, 222, 67}, Case{3, 96, 54, 64, 36},
                       Case{4, 96, 54, 48, 27}, Case{1, 100, 80, 300, 240}}) {
    Ref<RasterPacked> source = makeRaster(c.ps, c.w, c.h, c.w * c.ps);
    fillRandom(*source, random);
    Ref<RasterPacked> packed = makeRaster(c.ps, c.tw, c.th, c.tw * c.ps);
    const IntBox2D box = IntBox2D::createFromValues(0, 0, c.w, c.h);
    const IntBox2D viewport = IntBox2D::createFromValues(0, 0, c.tw, c.th);
    const uint8_t background[4] = {0, 0, 0, 0};
    std::vector<uint8_t> expected(packed->data(), packed->data() + packed->buffer()->size());
    referenceBilinear(expected, c.tw, c.th, packed->stride(), *source, c.ps, box, viewport, false, false, background);
    _resizePacked(*packed, c.ps, source->data(), *source, box, viewport, FloatTransform3D::identity(), true, false,
                  false, background);
    const std::vector<uint8_t> got(packed->data(), packed->data() + packed->buffer()->size());
    ASSERT_TRUE(got == expected) << firstDifference(got, expected, packed->stride()) << "; " << c.ps << " channels, " << c.w << " x " << c.h << " to " << c.tw << " x " << c.th;
  }
}

}  // namespace
}  // namespace stelmar
