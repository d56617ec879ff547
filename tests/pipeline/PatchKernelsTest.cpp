// The fast patch rows against the plain definition: random planes with odd widths and
// strides, data that starts off any alignment, corners inside, across and far outside
// the source (and at the ends of the 32-bit range), boxes partly off the target or
// without area, and sources one pixel wide or high. The whole target buffer, padding
// included, must come out byte for byte as the reference leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/PatchKernels.h"

namespace stelmar {
namespace {

using Kernel = void (*)(const PatchSource&, const PatchTarget&, IntBox2D, const PatchCorners&);

struct KernelPair {
  const char* name;
  int32_t channels;
  Kernel reference;
  Kernel fast;
};

const KernelPair kKernels[] = {
    {"one channel", 1, &patchKernel1_C, &patchKernel1},
    {"two channels", 2, &patchKernel2_C, &patchKernel2},
};

// A plane in a buffer of its own, starting `offset` bytes in so that rows are not aligned.
struct Plane {
  std::vector<uint8_t> bytes;
  int32_t width;
  int32_t height;
  int32_t stride;
  int32_t offset;
  uint8_t* data() { return bytes.data() + offset; }
};

Plane makePlane(int32_t width, int32_t height, int32_t channels, int32_t padding, int32_t offset,
                std::mt19937& random) {
  Plane plane{{}, width, height, width * channels + padding, offset};
  plane.bytes.resize(static_cast<size_t>(plane.stride) * static_cast<size_t>(height) + static_cast<size_t>(offset));
  std::uniform_int_distribution<int32_t> byte(0, 255);
  for (uint8_t& b : plane.bytes) b = static_cast<uint8_t>(byte(random));
  return plane;
}

IntPoint2D randomCorner(std::mt19937& random, int32_t width, int32_t height) {
  std::uniform_int_distribution<int32_t> pick(0, 9);
  std::uniform_int_distribution<int32_t> x(-width * 65536 / 4, width * 65536 * 5 / 4);
  std::uniform_int_distribution<int32_t> y(-height * 65536 / 4, height * 65536 * 5 / 4);
  switch (pick(random)) {
    case 0: return IntPoint2D{INT32_MIN, INT32_MAX};
    case 1: return IntPoint2D{INT32_MAX, INT32_MIN};
    default: return IntPoint2D{x(random), y(random)};
  }
}

TEST(PatchKernels, FastRowsMatchTheDefinitionByteForByte) {
  std::mt19937 random(15);
  std::uniform_int_distribution<int32_t> size(1, 61);
  std::uniform_int_distribution<int32_t> small(0, 3);
  for (const KernelPair& kernel : kKernels) {
    for (int32_t round = 0; round < 400; ++round) {
      SCOPED_TRACE(::testing::Message() << kernel.name << ", round " << round);
      const int32_t sourceWidth = round % 17 == 0 ? 1 : size(random);
      const int32_t sourceHeight = round % 13 == 0 ? 1 : size(random);
      Plane source = makePlane(sourceWidth, sourceHeight, kernel.channels, small(random), small(random), random);
      Plane expected = makePlane(size(random), size(random), kernel.channels, small(random), small(random), random);
      Plane actual = expected;

      std::uniform_int_distribution<int32_t> left(-8, expected.width);
      std::uniform_int_distribution<int32_t> top(-8, expected.height);
      std::uniform_int_distribution<int32_t> extent(round % 11 == 0 ? -2 : 0, 40);
      const IntBox2D box = IntBox2D::createFromValues(left(random), top(random), extent(random), extent(random));
      const PatchCorners corners{randomCorner(random, sourceWidth, sourceHeight),
                                 randomCorner(random, sourceWidth, sourceHeight),
                                 randomCorner(random, sourceWidth, sourceHeight),
                                 randomCorner(random, sourceWidth, sourceHeight)};
      const PatchSource from{source.data(), source.width, source.height, source.stride};
      kernel.reference(from, PatchTarget{expected.data(), expected.width, expected.height, expected.stride}, box,
                       corners);
      kernel.fast(from, PatchTarget{actual.data(), actual.width, actual.height, actual.stride}, box, corners);
      ASSERT_EQ(expected.bytes, actual.bytes);
    }
  }
}

// The definition itself on cases worked by hand: a corner on a pixel centre gives that
// pixel, halfway between two gives their rounded mean, and a patch without area or a
// source without pixels leaves the target alone.
TEST(PatchKernels, DefinitionOnWorkedCases) {
  // 2 x 2 source: 10 20 / 30 41.
  std::vector<uint8_t> pixels{10, 20, 30, 41};
  const PatchSource source{pixels.data(), 2, 2, 2};
  struct Case {
    const char* name;
    IntPoint2D position;  // 16.16, before the half-pixel shift
    uint8_t expected;
  };
  const Case cases[] = {
      {"left-top centre", {32768, 32768}, 10},
      {"right-bottom centre", {98304, 98304}, 41},
      {"between the top two", {65536, 32768}, 15},
      {"the middle of all four", {65536, 65536}, 25},  // (10 + 20 + 30 + 41) / 4 = 25.25
      {"far outside clamps to the last pixel", {1 << 30, 1 << 30}, 41},
  };
  for (const Case& c : cases) {
    for (const KernelPair& kernel : kKernels) {
      if (kernel.channels != 1) continue;
      for (Kernel run : {kernel.reference, kernel.fast}) {
        uint8_t out = 0;
        // A one-pixel patch samples the average of its corners' positions: all equal here.
        run(source, PatchTarget{&out, 1, 1, 1}, IntBox2D::createFromValues(0, 0, 1, 1),
            PatchCorners{c.position, c.position, c.position, c.position});
        EXPECT_EQ(out, c.expected) << c.name;
      }
    }
  }
  for (Kernel run : {&patchKernel1_C, &patchKernel1, &patchKernel2_C, &patchKernel2}) {
    uint8_t out[4] = {7, 7, 7, 7};
    const PatchCorners corners{{32768, 32768}, {32768, 32768}, {32768, 32768}, {32768, 32768}};
    run(source, PatchTarget{out, 1, 1, 4}, IntBox2D::createFromValues(0, 0, 0, 1), corners);
    run(source, PatchTarget{out, 1, 1, 4}, IntBox2D::createFromValues(0, 0, 1, 0), corners);
    run(PatchSource{pixels.data(), 0, 2, 2}, PatchTarget{out, 1, 1, 4}, IntBox2D::createFromValues(0, 0, 1, 1),
        corners);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 7);
  }
}

}  // namespace
}  // namespace stelmar
