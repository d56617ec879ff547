// The point generators nothing in the follower builds: the histogram corners (the
// segment test, its ring cases through every row variant, corners of a drawn rectangle,
// none on flat or ramp images, the spacing), the grid and the seeded circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KernelVariants.h"
#include "analysis/PointGenerator.h"
#include "analysis/SegmentTest.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"

namespace stelmar {
namespace {

using segment_test::kRingX;
using segment_test::kRingY;

struct RingCase {
  const char* what;
  int32_t centre;
  int32_t ring;    // the value of the ring pixels of the run
  int32_t start;   // first ring index of the run
  int32_t length;  // run length; the other ring pixels and the background equal the centre
  bool corner;
  int32_t response;
};

TEST(SegmentTestTest, RingRunsThroughEveryRowVariant) {
  const RingCase cases[] = {
      {"9 brighter by 51", 100, 151, 0, 9, true, 9},
      {"9 brighter by 51 across ring entry 0", 100, 151, 12, 9, true, 9},
      {"9 darker by 51", 100, 49, 5, 9, true, 9},
      {"12 darker by 100", 120, 20, 3, 12, true, 12 * 50},
      {"all 16 brighter", 10, 200, 0, 16, true, 16 * 140},
      {"8 brighter", 100, 200, 2, 8, false, 0},
      {"9 brighter by exactly 50", 100, 150, 0, 9, false, 0},
      {"brighter by 51 up to 255", 204, 255, 7, 9, true, 9},
      {"no brighter above 255 - 50", 205, 255, 7, 9, false, 0},
      {"darker by 51 down to 0", 51, 0, 1, 9, true, 9},
      {"no darker below 50", 50, 0, 1, 9, false, 0},
  };
  // The centre once inside the first vector block and once in the tail of every width.
  constexpr int32_t kWidth = 70;
  constexpr int32_t kStride = kWidth + 6;
  test::forEachSupportedVariant(segmentTestVariants(), [&](const SegmentTestVariant& v) {
    for (const RingCase& c : cases) {
      for (const int32_t at : {20, 66}) {
        SCOPED_TRACE(std::string(c.what) + " at column " + std::to_string(at));
        std::vector<uint8_t> image(static_cast<size_t>(kStride) * 7, static_cast<uint8_t>(c.centre));
        uint8_t* centre = image.data() + 3 * kStride + 3;
        for (int32_t k = c.start; k < c.start + c.length; ++k) {
          centre[at + kRingY[k % 16] * kStride + kRingX[k % 16]] = static_cast<uint8_t>(c.ring);
        }
        std::vector<int32_t> columns(kWidth);
        std::vector<int32_t> responses(kWidth);
        const int32_t found = v.row(centre, kStride, kWidth, columns.data(), responses.data());
        int32_t response = -1;
        for (int32_t i = 0; i < found; ++i) {
          if (columns[static_cast<size_t>(i)] == at) response = responses[static_cast<size_t>(i)];
        }
        EXPECT_EQ(response >= 0, c.corner);
        if (c.corner) {
          EXPECT_EQ(response, c.response);
        }
      }
    }
  });
}

Ref<RasterMonochrome> flat(int32_t w, int32_t h, uint8_t value) {
  Ref<RasterMonochrome> image = RasterMonochrome::newWithStride(w, h, w + 5);
  image->fill(ColorRgba{value, value, value, 255});
  return image;
}

TEST(HistogramCornerPointGeneratorTest, FindsTheCornersOfARectangleOnePerCorner) {
  Ref<RasterMonochrome> image = flat(90, 70, 30);
  for (int32_t y = 20; y < 45; ++y) {
    for (int32_t x = 25; x < 61; ++x) image->setPixel(x, y, 200);
  }
  HistogramCornerPointGenerator generator;
  EXPECT_EQ(generator.minDistance(), 3.0f);
  EXPECT_EQ(generator.responseLimit(), 10000.0f);
  const FeatureList corners = generator.generate(image.get(), 4, IntBox2D::createFromValues(5, 5, 80, 60));
  ASSERT_EQ(corners.count(), 4);
  bool seen[2][2] = {};
  for (int32_t i = 0; i < 4; ++i) {
    const FloatPoint2D p = corners.get(i).position;
    const int32_t right = p.x > 43.0f ? 1 : 0;
    const int32_t bottom = p.y > 32.0f ? 1 : 0;
    // The corner pixels of the rectangle are 25 and 60 across, 20 and 44 down.
    EXPECT_LE(std::fabs(p.x - (right ? 60.0f : 25.0f)), 2.0f) << p.x << ", " << p.y;
    EXPECT_LE(std::fabs(p.y - (bottom ? 44.0f : 20.0f)), 2.0f) << p.x << ", " << p.y;
    EXPECT_FALSE(seen[right][bottom]) << "two points at one corner";
    seen[right][bottom] = true;
  }
  // A box past the image is cut to the pixels whose ring lies inside it.
  EXPECT_EQ(generator.generate(image.get(), 4, IntBox2D::createFromValues(-40, -40, 300, 300)).count(), 4);
  // The same rectangle in the box's corner region only: that corner alone.
  const FeatureList one = generator.generate(image.get(), 4, IntBox2D::createFromValues(50, 35, 20, 20));
  ASSERT_GE(one.count(), 1);
  for (int32_t i = 0; i < one.count(); ++i) EXPECT_GE(one.get(i).position.x, 50.0f);
}

TEST(HistogramCornerPointGeneratorTest, KeepsTheMinimumDistanceBetweenCompetingCorners) {
  Ref<RasterMonochrome> image = flat(60, 60, 30);
  for (int32_t y = 20; y < 40; ++y) {
    for (int32_t x = 20; x < 40; ++x) image->setPixel(x, y, 200);
  }
  const IntBox2D box = IntBox2D::createFromValues(0, 0, 60, 60);
  HistogramCornerPointGenerator generator;
  // Without a distance every pixel the test accepts near the corners is kept.
  generator.setMinDistance(0.0f);
  const int32_t everything = generator.generate(image.get(), 100, box).count();
  generator.setMinDistance(3.0f);
  const FeatureList spaced = generator.generate(image.get(), 100, box);
  EXPECT_GT(everything, spaced.count());
  EXPECT_GE(spaced.count(), 4);
  for (int32_t i = 0; i < spaced.count(); ++i) {
    for (int32_t j = 0; j < i; ++j) {
      EXPECT_GE(FloatPoint2D::distance(spaced.get(i).position, spaced.get(j).position), 3.0f);
    }
  }
}

TEST(HistogramCornerPointGeneratorTest, FindsNothingOnFlatOrRampImagesOrOtherKinds) {
  HistogramCornerPointGenerator generator;
  const IntBox2D box = IntBox2D::createFromValues(0, 0, 64, 64);
  EXPECT_EQ(generator.generate(flat(64, 64, 128).get(), 10, box).count(), 0);
  // Straight ramps, gentle to steep along both axes and diagonals: at most 7 ring pixels
  // lie on either side of a line through the centre, short of the run of 9.
  const float slopes[][2] = {{1.0f, 0.0f}, {0.0f, 3.0f}, {17.0f, 0.0f}, {26.0f, 0.0f}, {3.0f, 3.0f},
                             {13.0f, -13.0f}, {60.0f, 0.0f}, {-40.0f, 25.0f}};
  for (const auto& s : slopes) {
    Ref<RasterMonochrome> ramp = RasterMonochrome::newWithStride(64, 64, 64);
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        const float v = 128.0f + s[0] * static_cast<float>(x - 32) + s[1] * static_cast<float>(y - 32);
        ramp->setPixel(x, y, static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
      }
    }
    EXPECT_EQ(generator.generate(ramp.get(), 10, box).count(), 0) << s[0] << ", " << s[1];
  }
  Ref<RasterMonochrome> square = flat(40, 40, 0);
  for (int32_t y = 10; y < 30; ++y) {
    for (int32_t x = 10; x < 30; ++x) square->setPixel(x, y, 255);
  }
  EXPECT_EQ(generator.generate(square.get(), 0, box).count(), 0);
  EXPECT_EQ(generator.generate(square.get(), 4, IntBox2D::createFromValues(10, 10, 0, 20)).count(), 0);
  EXPECT_EQ(generator.generate(flat(6, 6, 0).get(), 4, box).count(), 0);  // no pixel has its ring inside
  Ref<RasterRgb> colour = RasterRgb::create(40, 40);
  EXPECT_EQ(generator.generate(colour.get(), 4, box).count(), 0);
}

struct GridCase {
  int32_t count;
  IntBox2D box;
  int32_t steps;
};

TEST(GridPointGeneratorTest, StepsAndSpacingFollowTheCount) {
  const GridCase cases[] = {
      {1, IntBox2D::createFromValues(10, 20, 11, 21), 1},    // at least one step: the four corners
      {2, IntBox2D::createFromValues(0, 0, 5, 5), 1},
      {35, IntBox2D::createFromValues(4, 8, 41, 81), 4},     // sqrt 5.9 - 1 truncated
      {36, IntBox2D::createFromValues(4, 8, 41, 81), 5},
      {100, IntBox2D::createFromValues(100, 50, 91, 46), 9},
  };
  GridPointGenerator generator;
  for (const GridCase& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    const FeatureList points = generator.generate(nullptr, c.count, c.box);
    const int32_t side = c.steps + 1;
    ASSERT_EQ(points.count(), side * side);
    const float dx = static_cast<float>(c.box.size.x - 1) / static_cast<float>(c.steps);
    const float dy = static_cast<float>(c.box.size.y - 1) / static_cast<float>(c.steps);
    for (int32_t j = 0; j < side; ++j) {
      for (int32_t i = 0; i < side; ++i) {
        const FloatPoint2D p = points.get(j * side + i).position;
        EXPECT_NEAR(p.x, static_cast<float>(c.box.leftTop.x) + dx * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(p.y, static_cast<float>(c.box.leftTop.y) + dy * static_cast<float>(j), 1e-4f);
      }
    }
    // The grid spans the box from its first pixel to its last.
    EXPECT_EQ(points.get(side * side - 1).position.x, static_cast<float>(c.box.leftTop.x + c.box.size.x - 1));
    EXPECT_EQ(points.get(side * side - 1).position.y, static_cast<float>(c.box.leftTop.y + c.box.size.y - 1));
  }
}

TEST(GridPointGeneratorTest, CutsTheBoxToTheImageAndRefusesNothingToPlace) {
  GridPointGenerator generator;
  Ref<RasterMonochrome> image = flat(50, 40, 0);
  const FeatureList points = generator.generate(image.get(), 9, IntBox2D::createFromValues(-10, 20, 100, 100));
  ASSERT_EQ(points.count(), 9);
  EXPECT_EQ(points.get(0).position.x, 0.0f);
  EXPECT_EQ(points.get(0).position.y, 20.0f);
  EXPECT_EQ(points.get(8).position.x, 49.0f);
  EXPECT_EQ(points.get(8).position.y, 39.0f);
  EXPECT_EQ(generator.generate(image.get(), 0, IntBox2D::createFromValues(0, 0, 10, 10)).count(), 0);
  EXPECT_EQ(generator.generate(image.get(), -3, IntBox2D::createFromValues(0, 0, 10, 10)).count(), 0);
  EXPECT_EQ(generator.generate(image.get(), 9, IntBox2D::createFromValues(60, 0, 10, 10)).count(), 0);
}

bool same(FloatPoint2D a, FloatPoint2D b) { return a.x == b.x && a.y == b.y; }

TEST(CirclePointGeneratorTest, SeededPointsLieInTheCircleInAFixedSequence) {
  const IntBox2D box = IntBox2D::createFromValues(10, 20, 60, 40);
  const FloatPoint2D centre{40.0f, 40.0f};
  const float radius = 20.0f;
  CirclePointGenerator generator(5);
  const FeatureList points = generator.generate(nullptr, 400, box);
  ASSERT_EQ(points.count(), 400);
  float farthest = 0.0f;
  int32_t quadrants[4] = {};
  for (int32_t i = 0; i < points.count(); ++i) {
    const FloatPoint2D p = points.get(i).position;
    const float d = FloatPoint2D::distance(p, centre);
    EXPECT_LE(d, radius * (1.0f + 1e-6f)) << i;  // cos and sin round to within an ulp of the circle
    farthest = std::max(farthest, d);
    ++quadrants[(p.x > centre.x ? 1 : 0) + (p.y > centre.y ? 2 : 0)];
  }
  EXPECT_GT(farthest, 0.95f * radius);
  for (const int32_t q : quadrants) EXPECT_GT(q, 50);

  // The first point is an angle and then a distance from the library's uniform generator.
  FloatUniformRandomGenerator random(0.0f, 1.0f, 5);
  random.setRange(0.0f, 6.2831855f);
  const float angle = random.next();
  random.setRange(0.0f, radius);
  const float distance = random.next();
  EXPECT_EQ(points.get(0).position.x, centre.x + distance * std::cos(angle));
  EXPECT_EQ(points.get(0).position.y, centre.y + distance * std::sin(angle));

  // The same seed repeats the sequence; the next call goes on with it; another seed differs.
  CirclePointGenerator again(5);
  const FeatureList repeated = again.generate(nullptr, 400, box);
  for (int32_t i = 0; i < 400; ++i) ASSERT_TRUE(same(repeated.get(i).position, points.get(i).position)) << i;
  EXPECT_FALSE(same(again.generate(nullptr, 1, box).get(0).position, points.get(0).position));
  again.setSeed(5);
  EXPECT_TRUE(same(again.generate(nullptr, 1, box).get(0).position, points.get(0).position));
  EXPECT_FALSE(same(CirclePointGenerator(6).generate(nullptr, 1, box).get(0).position, points.get(0).position));

  EXPECT_EQ(generator.generate(nullptr, 0, box).count(), 0);
  EXPECT_EQ(generator.generate(flat(5, 5, 0).get(), 4, box).count(), 0);  // the box misses the image
}

}  // namespace
}  // namespace stelmar
