// Every hot kernel of the analysis against its plain reference, bit for bit: random
// images with odd widths and padded strides, the pyramid resampler over halvings and
// free ratios, the 5-tap halving, the Harris responses over random boxes, the segment
// test rows over the shared variant table's widths and misalignments, and the
// Lucas-Kanade sampler and step with windows inside, across and off the image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "AnalysisTestSupport.h"
#include "KernelVariants.h"
#include "analysis/DownsampleGaussian5Tap.h"
#include "analysis/HarrisResponse.h"
#include "analysis/LucasKanade.h"
#include "analysis/PyramidResample.h"
#include "analysis/SegmentTest.h"

namespace stelmar {
namespace {

using analysistest::levelOf;

// The random bytes fill the whole buffer, padding included. A kernel that reads past a row's
// width, where its reference does not, therefore takes in unrelated values and is likely to give a
// different result. Each call advances the caller's generator, so adding or moving a call changes
// all the data drawn after it.
Ref<RasterMonochrome> randomRaster(std::mt19937& random, int32_t w, int32_t h, int32_t padding) {
  Ref<RasterMonochrome> image = RasterMonochrome::newWithStride(w, h, w + padding);
  std::uniform_int_distribution<int32_t> byte(0, 255);
  for (int32_t i = 0; i < image->buffer()->size(); ++i) image->data()[i] = static_cast<uint8_t>(byte(random));
  return image;
}

TEST(KernelEquivalenceTest, PyramidResamplerEqualsItsReferenceWithPaddingUntouched) {
  // The fixed seed repeats the same rounds on every run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> size(1, 97);
  std::uniform_int_distribution<int32_t> pad(0, 7);
  for (int32_t round = 0; round < 400; ++round) {
    const int32_t sw = size(random);
    const int32_t sh = size(random);
    Ref<RasterMonochrome> source = randomRaster(random, sw, sh, pad(random));
    // A third of the rounds halve exactly (the block-mean path), the rest take any ratio.
    int32_t tw = round % 3 == 0 ? std::max(sw / 2, 1) : size(random);
    // The max keeps a side of 1 at 1, where 1 / 2 would give 0. An odd side truncates: 97 goes to
    // 48, a ratio just over 2.
    int32_t th = round % 3 == 0 ? std::max(sh / 2, 1) : size(random);
    const int32_t stride = tw + pad(random);
    // Both targets start with the same filler and are compared at full stride, so a byte written
    // into the padding by only one of the two shows up as a difference.
    std::vector<uint8_t> fast(static_cast<size_t>(stride) * th, 0xA5);
    std::vector<uint8_t> reference = fast;
    resampleLuma(levelOf(*source), LumaTarget{fast.data(), tw, th, stride});
    resampleLumaReference(levelOf(*source), LumaTarget{reference.data(), tw, th, stride});
    ASSERT_EQ(fast, reference) << sw << " x " << sh << " (stride " << source->stride() << ") to " << tw << " x " << th;
  }
}

TEST(KernelEquivalenceTest, HalvingAveragesBlocksAndFreeRatiosInterpolateAtPixelCentres) {
  // 4 x 2 -> 2 x 1: the block means (1+3+5+7+2)/4 and (10+20+30+41+2)/4, rounded.
  const uint8_t pixels[] = {1, 3, 10, 20, 5, 7, 30, 41};
  uint8_t out[2] = {};
  // The source is two rows of four, 1 3 10 20 above 5 7 30 41, so the left block is 1, 3, 5, 7 and
  // the right one 10, 20, 30, 41.
  resampleLuma(LumaLevel{pixels, 4, 2, 4}, LumaTarget{out, 2, 1, 2});
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 25);
  // 5 -> 2 samples at 0.75 and 3.25: 0.25 a + 0.75 b between the neighbours.
  const uint8_t row[] = {0, 100, 0, 0, 200};
  uint8_t two[2] = {};
  // The scale is 5 / 2 = 2.5, and target pixel i samples at (i + 0.5) * 2.5 - 0.5. At 0.75 the
  // result is 0.25 * 0 + 0.75 * 100 = 75. At 3.25 the weights swap sides: 0.75 * 0 + 0.25 * 200 =
  // 50.
  resampleLuma(LumaLevel{row, 5, 1, 5}, LumaTarget{two, 2, 1, 2});
  EXPECT_EQ(two[0], 75);
  EXPECT_EQ(two[1], 50);
}

TEST(KernelEquivalenceTest, EveryDownsampleGaussian5TapVariantEqualsTheReferenceWithPaddingUntouched) {
  const std::vector<DownsampleGaussian5TapVariant>& variants = downsampleGaussian5TapVariants();
  ASSERT_GE(variants.size(), 2u);
  EXPECT_STREQ(variants.front().name, "downsampleGaussian5Tap_C");
  std::mt19937 random(23);
  // The sizes sit on either side of 16 and 32, so rows come out both as whole blocks of 16 and
  // with a few pixels left over. The smallest ones are narrower than the five taps.
  const int32_t sizes[] = {1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 33, 34};
  std::vector<std::pair<int32_t, int32_t>> cases = {{641, 481}, {640, 480}, {1, 481}, {641, 1}};
  for (const int32_t w : sizes) {
    for (const int32_t h : {1, 2, 3, 5, 6}) cases.push_back({w, h});
  }
  // A failed ASSERT inside this lambda returns from the lambda only: the variant's remaining cases
  // are dropped, but the test body goes on. The generator is shared, so each variant meets
  // different images; the reference is recomputed for every case, which keeps the comparison
  // valid.
  test::forEachSupportedVariant(variants, [&](const DownsampleGaussian5TapVariant& v) {
    for (size_t c = 0; c < cases.size(); ++c) {
      const auto [w, h] = cases[c];
      Ref<RasterMonochrome> source = randomRaster(random, w, h, static_cast<int32_t>(c % 4) * 3);
      // Here the target rounds up, unlike the truncating halving above: 641 gives 321, and 1 stays
      // 1.
      const int32_t tw = (w + 1) / 2;
      const int32_t th = (h + 1) / 2;
      // Source padding cycles through 0, 3, 6, 9 and target padding through 0, 5, 10. The periods
      // 4 and 3 share no factor, so every pairing occurs within 12 cases.
      const int32_t stride = tw + static_cast<int32_t>(c % 3) * 5;
      std::vector<uint8_t> got(static_cast<size_t>(stride) * th, 0xA5);
      std::vector<uint8_t> expected = got;
      v.run(levelOf(*source), LumaTarget{got.data(), tw, th, stride});
      downsampleGaussian5Tap_C(levelOf(*source), LumaTarget{expected.data(), tw, th, stride});
      ASSERT_EQ(got, expected) << w << " x " << h << " (stride " << source->stride() << ") into stride " << stride;
    }
  });
  EXPECT_STREQ(activeDownsampleGaussian5Tap(), variants.back().name);
}

TEST(KernelEquivalenceTest, EverySegmentTestRowEqualsTheReference) {
  const std::vector<SegmentTestVariant>& variants = segmentTestVariants();
  ASSERT_GE(variants.size(), 2u);
  EXPECT_STREQ(variants.front().name, "SegmentTestRow_C");
  std::mt19937 random(19);
  constexpr int32_t kSentinel = -7;
  test::forEachSupportedVariant(variants, [&](const SegmentTestVariant& v) {
    test::forEachKernelCase(v.name, [&](int32_t width, int32_t misalignment) {
      const int32_t stride = width + 2 * segment_test::kReach + misalignment;
      test::KernelBuffer image(static_cast<size_t>(stride) * 7, misalignment);
      // The tested row is the fourth of seven and starts at column 3, which leaves three rows
      // above it, three below and three columns to its left for the test to read.
      const uint8_t* centre = image.data() + 3 * stride + 3;
      // Noise over the whole range (corners everywhere), faint noise (none: the compass
      // points reject every pixel) and blocks of random levels (some of each).
      for (int32_t content = 0; content < 3; ++content) {
        // Faint noise stays between 100 and 140, so no two of its pixels differ by more than 40.
        std::uniform_int_distribution<int32_t> level(content == 1 ? 100 : 0, content == 1 ? 140 : 255);
        std::vector<int32_t> blocks(static_cast<size_t>(stride / 5 + 2) * 3);
        for (int32_t& b : blocks) b = level(random);
        for (int32_t y = 0; y < 7; ++y) {
          for (int32_t x = 0; x < stride; ++x) {
            // Blocks are 5 wide and 3 high, the last block row being cut to one line. Pixel x =
            // 12, y = 4 takes block 2 of block row 1. The two extra blocks per row keep x / 5 in
            // range for any stride.
            const int32_t value = content == 2 ? blocks[static_cast<size_t>((y / 3) * (stride / 5 + 2) + x / 5)]
                                               : level(random);
            image.data()[y * stride + x] = static_cast<uint8_t>(value);
          }
        }
        // The four entries beyond width catch a kernel that stores whole vectors past the end. The
        // arrays are compared at full length, so the entries after the found count must also match
        // what the reference leaves there.
        std::vector<int32_t> columns(static_cast<size_t>(width) + 4, kSentinel);
        std::vector<int32_t> responses = columns;
        std::vector<int32_t> expectedColumns = columns;
        std::vector<int32_t> expectedResponses = columns;
        const int32_t found = v.row(centre, stride, width, columns.data(), responses.data());
        const int32_t expected =
            SegmentTestRow_C(centre, stride, width, expectedColumns.data(), expectedResponses.data());
        ASSERT_EQ(found, expected) << "content " << content;
        ASSERT_EQ(columns, expectedColumns) << "content " << content;
        ASSERT_EQ(responses, expectedResponses) << "content " << content;
        if (content == 1) {
          ASSERT_EQ(found, 0);
        }
      }
      ASSERT_TRUE(image.guardIntact());
    });
  });
  // This allows a single step down: with the last entry unsupported, the second one must be
  // active. A table of more than three entries would need more cases here.
  EXPECT_STREQ(activeSegmentTest(), variants.back().supported ? variants.back().name : variants[1].name);
}

TEST(KernelEquivalenceTest, HarrisResponsesEqualTheReference) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-40.0f, 40.0f);
  for (int32_t round = 0; round < 200; ++round) {
    const int32_t w = std::uniform_int_distribution<int32_t>(3, 90)(random);
    const int32_t h = std::uniform_int_distribution<int32_t>(3, 30)(random);
    std::vector<float> dx(static_cast<size_t>(w * h));
    std::vector<float> dy(dx.size());
    for (size_t i = 0; i < dx.size(); ++i) {
      dx[i] = value(random);
      dy[i] = value(random);
    }
    // Both outputs start at -1, so a border value that only one of the two writes is noticed.
    std::vector<float> fast(dx.size(), -1.0f);
    std::vector<float> reference(dx.size(), -1.0f);
    harrisResponses(dx.data(), dy.data(), w, h, 0.07f, fast.data());
    harrisResponsesReference(dx.data(), dy.data(), w, h, 0.07f, reference.data());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
    ASSERT_EQ(std::memcmp(fast.data(), reference.data(), fast.size() * sizeof(float)), 0) << w << " x " << h;
  }
}

TEST(KernelEquivalenceTest, PatchSamplerEqualsTheReferenceInsideAcrossAndOffTheImage) {
  std::mt19937 random(13);
  for (int32_t round = 0; round < 2000; ++round) {
    const int32_t w = std::uniform_int_distribution<int32_t>(1, 61)(random);
    const int32_t h = std::uniform_int_distribution<int32_t>(1, 23)(random);
    Ref<RasterMonochrome> image = randomRaster(random, w, h, round % 5);
    // Up to the widest window's patch (33), so every vector width and tail is met.
    const int32_t pw = std::uniform_int_distribution<int32_t>(1, 33)(random);
    const int32_t ph = std::uniform_int_distribution<int32_t>(1, 13)(random);
    // Positions run from 8 pixels before the image to 8 past it, so a narrow patch can lie wholly
    // outside while a wide one reaches back in. The sampler must still return 0 for these.
    const float cx = std::uniform_real_distribution<float>(-8.0f, static_cast<float>(w) + 8.0f)(random);
    const float cy = std::uniform_real_distribution<float>(-8.0f, static_cast<float>(h) + 8.0f)(random);
    std::vector<float> fast(static_cast<size_t>(pw * ph), -1.0f);
    std::vector<float> reference = fast;
    ASSERT_EQ(samplePatchBilinear(levelOf(*image), fast.data(), pw, pw, ph, cx, cy), 0);
    ASSERT_EQ(samplePatchBilinearReference(levelOf(*image), reference.data(), pw, pw, ph, cx, cy), 0);
    ASSERT_EQ(std::memcmp(fast.data(), reference.data(), fast.size() * sizeof(float)), 0)
        << w << " x " << h << " patch " << pw << " x " << ph << " at " << cx << ", " << cy;
  }
}

TEST(KernelEquivalenceTest, EveryLucasKanadeVariantEqualsTheReferenceStep) {
  const std::vector<LucasKanadeVariant>& variants = lucasKanadeVariants();
  ASSERT_GE(variants.size(), 2u);
  EXPECT_STREQ(variants.front().name, "trackFeaturesPyramidalLK_C");
  for (const LucasKanadeVariant& v : variants) {
    if (!v.supported) {
      std::printf("[ skipped  ] %s: this machine lacks its instruction set\n", v.name);
      continue;
    }
    SCOPED_TRACE(v.name);
    // Seeded anew for each variant, so all of them are tested on the same images and features.
    std::mt19937 random(17);
    for (int32_t round = 0; round < 80; ++round) {
      // Setting the lowest bit makes every width odd: 20 becomes 21, and 81 stays 81.
      const int32_t w = std::uniform_int_distribution<int32_t>(20, 81)(random) | 1;
      const int32_t h = std::uniform_int_distribution<int32_t>(20, 61)(random);
      const float sx = std::uniform_real_distribution<float>(-2.0f, 2.0f)(random);
      const float sy = std::uniform_real_distribution<float>(-2.0f, 2.0f)(random);
      // Both images are made with the same last argument, the round, and differ in content by the
      // shift, at most 2 pixels along each axis.
      Ref<RasterMonochrome> a = analysistest::texture(w, h, 0.0f, 0.0f, w + 3, static_cast<uint32_t>(round));
      Ref<RasterMonochrome> b = analysistest::texture(w, h, sx, sy, w + 1, static_cast<uint32_t>(round));
      // Mostly the usual 9 x 9 window, whose unclipped windows take the fused rows; the
      // others take the general sampler and sums.
      LucasKanadeParameters parameters;
      // Every fourth round takes a half window from 2 to 8, a window of 5 to 17 pixels: round 7
      // gives 2, round 27 gives 8. Round 23 happens to give 4 again.
      parameters.halfWindow = round % 4 == 3 ? 2 + round % 7 : 4;
      std::vector<Feature> features;
      for (int32_t i = 0; i < 40; ++i) {
        // Positions near and past the edges too, so that clipped windows are exercised.
        const float x = std::uniform_real_distribution<float>(-6.0f, static_cast<float>(w) + 6.0f)(random);
        const float y = std::uniform_real_distribution<float>(-6.0f, static_cast<float>(h) + 6.0f)(random);
        Feature f = Feature::create(x, y);
        // Only position is replaced by the halved coordinates; whatever else create set from x and
        // y stays at full scale.
        f.position = FloatPoint2D{x / 2.0f, y / 2.0f};
        features.push_back(f);
      }
      // The reference list must be a copy. Building it with create again would hand out new ids,
      // and the byte comparison below would fail on those alone.
      std::vector<Feature> reference = features;
      std::vector<int32_t> status(features.size(), 1);
      std::vector<int32_t> referenceStatus = status;
      v.track(features.data(), status.data(), static_cast<int32_t>(features.size()), parameters, 0, levelOf(*a),
              levelOf(*b));
      trackFeaturesPyramidalLKReference(reference.data(), referenceStatus.data(),
                                        static_cast<int32_t>(reference.size()), parameters, 0, levelOf(*a),
                                        levelOf(*b));
      ASSERT_EQ(status, referenceStatus) << round;
      ASSERT_EQ(std::memcmp(features.data(), reference.data(), features.size() * sizeof(Feature)), 0) << round;
    }
  }
  // The entry point runs the widest variant this machine has.
  const LucasKanadeVariant* widest = nullptr;
  for (const LucasKanadeVariant& v : variants) {
    // The last supported entry wins, so the table has to run from narrowest to widest, and at
    // least one entry must be supported for the pointer to be set.
    if (v.supported) widest = &v;
  }
  EXPECT_STREQ(activeLucasKanade(), widest->name);
}

}  // namespace
}  // namespace stelmar
