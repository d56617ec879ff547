// Every compiled patch kernel against the plain definition: random planes with odd
// widths and strides, data that starts off any alignment, corners inside, across and far
// outside the source (and at the ends of the 32-bit range), boxes partly off the target
// or without area, and sources one pixel wide or high; then rows of every block width a
// vector row uses over planes that end at an unreadable page, so that a load past the
// plane's last byte faults. The whole target buffer, padding included, must come out
// byte for byte as the reference leaves it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KernelVariants.h"
#include "pipeline/PatchKernels.h"

namespace stelmar {
namespace {

using Kernel = PatchKernel;

const PatchKernelVariant& referenceOf(int32_t channels) {
  for (const PatchKernelVariant& v : patchKernelVariants()) {
    if (v.channels == channels) return v;  // the reference is listed first for its count
  }
  ADD_FAILURE() << "no reference kernel";
  return patchKernelVariants().front();
}

// The variants that run here besides the reference of their channel count.
std::vector<const PatchKernelVariant*> fastVariants(int32_t channels) {
  std::vector<const PatchKernelVariant*> out;
  for (const PatchKernelVariant& v : patchKernelVariants()) {
    if (v.channels != channels || &v == &referenceOf(channels)) continue;
    if (!v.supported) {
      std::printf("[ skipped  ] %s: this machine lacks its instruction set\n", v.name);
      continue;
    }
    out.push_back(&v);
  }
  return out;
}

TEST(PatchKernels, VariantTableNamesItsReferencesAndRunsTheWidest) {
  for (const int32_t channels : {1, 2}) {
    const std::string reference = referenceOf(channels).name;
    EXPECT_EQ(reference, "patchKernel" + std::to_string(channels) + "_C");
    const PatchKernelVariant* widest = nullptr;
    for (const PatchKernelVariant& v : patchKernelVariants()) {
      if (v.channels == channels && v.supported) widest = &v;
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_STREQ(activePatchKernel(channels), widest->name);
  }
}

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

TEST(PatchKernels, EveryVariantMatchesTheDefinitionByteForByte) {
  for (const int32_t channels : {1, 2}) {
    const std::vector<const PatchKernelVariant*> variants = fastVariants(channels);
    std::mt19937 random(15);
    std::uniform_int_distribution<int32_t> size(1, 61);
    std::uniform_int_distribution<int32_t> small(0, 3);
    for (int32_t round = 0; round < 400; ++round) {
      SCOPED_TRACE(::testing::Message() << channels << " channels, round " << round);
      const int32_t sourceWidth = round % 17 == 0 ? 1 : size(random);
      const int32_t sourceHeight = round % 13 == 0 ? 1 : size(random);
      Plane source = makePlane(sourceWidth, sourceHeight, channels, small(random), small(random), random);
      Plane expected = makePlane(size(random), size(random), channels, small(random), small(random), random);
      const Plane untouched = expected;

      std::uniform_int_distribution<int32_t> left(-8, expected.width);
      std::uniform_int_distribution<int32_t> top(-8, expected.height);
      std::uniform_int_distribution<int32_t> extent(round % 11 == 0 ? -2 : 0, 40);
      const IntBox2D box = IntBox2D::createFromValues(left(random), top(random), extent(random), extent(random));
      const PatchCorners corners{randomCorner(random, sourceWidth, sourceHeight),
                                 randomCorner(random, sourceWidth, sourceHeight),
                                 randomCorner(random, sourceWidth, sourceHeight),
                                 randomCorner(random, sourceWidth, sourceHeight)};
      const PatchSource from{source.data(), source.width, source.height, source.stride};
      referenceOf(channels).kernel(
          from, PatchTarget{expected.data(), expected.width, expected.height, expected.stride}, box, corners);
      for (const PatchKernelVariant* v : variants) {
        Plane actual = untouched;
        v->kernel(from, PatchTarget{actual.data(), actual.width, actual.height, actual.stride}, box, corners);
        ASSERT_EQ(expected.bytes, actual.bytes) << v->name;
      }
    }
  }
}

// A plane whose last byte (the end of its last row, padding excluded) is the last
// readable byte before a page without access.
class PlaneBeforeGuardPage {
 public:
  PlaneBeforeGuardPage(int32_t width, int32_t height, int32_t channels, int32_t padding, std::mt19937& random)
      : width_(width), height_(height), stride_(width * channels + padding) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t used = static_cast<size_t>(stride_) * static_cast<size_t>(height - 1) +
                        static_cast<size_t>(width) * static_cast<size_t>(channels);
    mapped_ = (used + page - 1) / page * page + page;
    void* m = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      ADD_FAILURE() << "mmap failed";
      mapped_ = 0;
      return;
    }
    base_ = static_cast<uint8_t*>(m);
    data_ = base_ + (mapped_ - page - used);
    std::uniform_int_distribution<int32_t> byte(0, 255);
    for (size_t i = 0; i < used; ++i) data_[i] = static_cast<uint8_t>(byte(random));
    EXPECT_EQ(mprotect(base_ + mapped_ - page, page, PROT_NONE), 0);
  }
  ~PlaneBeforeGuardPage() {
    if (base_ != nullptr) munmap(base_, mapped_);
  }
  PlaneBeforeGuardPage(const PlaneBeforeGuardPage&) = delete;
  PlaneBeforeGuardPage& operator=(const PlaneBeforeGuardPage&) = delete;
  PatchSource source() const { return PatchSource{data_, width_, height_, stride_}; }

 private:
  int32_t width_;
  int32_t height_;
  int32_t stride_;
  size_t mapped_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

// Whole vectors and their tails: rows of every kernel width, sampled across the source
// corner to corner (either way round, so the bottom-right pixels of the plane are read
// by the rows' first and last samples alike), stretched, turned and squeezed.
TEST(PatchKernels, EveryVariantMatchesTheDefinitionOnWideRowsAtThePlaneEnd) {
  struct Shape {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t padding;
  };
  const Shape shapes[] = {
      {"wide and low, unpadded", 1921, 3, 0},
      {"square, padded", 67, 61, 5},
      {"two rows", 40, 2, 0},
      {"two columns", 2, 40, 1},
  };
  for (const int32_t channels : {1, 2}) {
    const std::vector<const PatchKernelVariant*> variants = fastVariants(channels);
    std::mt19937 random(7);
    for (const Shape& shape : shapes) {
      PlaneBeforeGuardPage plane(shape.width, shape.height, channels, shape.padding, random);
      const int32_t w = shape.width * 65536;
      const int32_t h = shape.height * 65536;
      const PatchCorners walks[] = {
          {{0, 0}, {w, 0}, {0, h}, {w, h}},                          // the plane as it is
          {{w, h}, {0, h}, {w, 0}, {0, 0}},                          // turned half round
          {{0, h}, {w, 0}, {0, h}, {w, 0}},                          // every row the rising diagonal
          {{-w, -h}, {2 * w, h / 3}, {w / 5, 2 * h}, {3 * w, 3 * h}},  // beyond every edge
          {{w / 2, h / 2}, {w / 2 + 70000, h / 2}, {w / 2, h / 2 + 9000}, {w, h}},  // magnified
      };
      for (const int32_t boxWidth : test::kernelWidths()) {
        // Rows that step just within what a vector row's windows hold (under 2 columns a
        // pixel, 1/7 row for one channel and 1/3 for two) and just beyond it.
        const auto squeezed = [boxWidth](int32_t sx, int32_t sy) {
          const IntPoint2D start{32768, 32768};
          const IntPoint2D end{32768 + boxWidth * sx, 32768 + boxWidth * sy};
          return PatchCorners{start, end, {start.x, start.y + 2 * 65536}, {end.x, end.y + 2 * 65536}};
        };
        std::vector<PatchCorners> all(std::begin(walks), std::end(walks));
        if (boxWidth < 1000) {
          for (const IntPoint2D step : {IntPoint2D{131071, 9362}, IntPoint2D{131071, 21845}, IntPoint2D{137626, 0},
                                        IntPoint2D{65536, 14000}, IntPoint2D{65536, 30000}}) {
            all.push_back(squeezed(step.x, step.y));
          }
        }
        for (const PatchCorners& corners : all) {
          SCOPED_TRACE(::testing::Message() << channels << " channels, " << shape.name << ", box width " << boxWidth
                                            << ", corners " << corners.p00.x << " " << corners.p00.y);
          Plane expected = makePlane(boxWidth + 3, 6, channels, 2, 1, random);
          const Plane untouched = expected;
          const IntBox2D box = IntBox2D::createFromValues(1, 0, boxWidth, 5);
          referenceOf(channels).kernel(
              plane.source(), PatchTarget{expected.data(), expected.width, expected.height, expected.stride}, box,
              corners);
          for (const PatchKernelVariant* v : variants) {
            Plane actual = untouched;
            v->kernel(plane.source(), PatchTarget{actual.data(), actual.width, actual.height, actual.stride}, box,
                      corners);
            ASSERT_EQ(expected.bytes, actual.bytes) << v->name;
          }
        }
      }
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
    for (Kernel run : {&patchKernel1_C, &patchKernel1}) {
      uint8_t out = 0;
      // A one-pixel patch samples the average of its corners' positions: all equal here.
      run(source, PatchTarget{&out, 1, 1, 1}, IntBox2D::createFromValues(0, 0, 1, 1),
          PatchCorners{c.position, c.position, c.position, c.position});
      EXPECT_EQ(out, c.expected) << c.name;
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
