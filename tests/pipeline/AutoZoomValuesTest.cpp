#include <gtest/gtest.h>

#include "pipeline/AutoZoomValues.h"

namespace stelmar {
namespace {

// Boxes are compared to 1e-3 px: the products of 0.999 are not exact in floats.
void expectBox(FloatBox2D box, float left, float top, float width, float height) {
  EXPECT_NEAR(box.leftTop.x, left, 1e-3f);
  EXPECT_NEAR(box.leftTop.y, top, 1e-3f);
  EXPECT_NEAR(box.size.x, width, 1e-3f);
  EXPECT_NEAR(box.size.y, height, 1e-3f);
}

TEST(AutoZoomBoundsTest, CropBoxOfTheDefaultAndOfGivenBounds) {
  expectBox(AutoZoomBounds::toCropBox(AutoZoomBounds::forOutput({1920.0f, 1080.0f}), false), -959.04f, -539.46f,
            1918.08f, 1078.92f);

  AutoZoomBounds b = AutoZoomBounds::create({1000.0f, 500.0f}, {}, {}, {100.0f, 50.0f}, {10.0f, 20.0f}, {}, {}, 2.0f,
                                            0.0f, 0.0f, 0, 0);
  EXPECT_FLOAT_EQ(b.factor, 0.999f);
  b.factor = 0.5f;
  expectBox(AutoZoomBounds::toCropBox(b, false), -490.0f, -230.0f, 1000.0f, 500.0f);
  // The alternate box is centred on the reference point over the scale.
  expectBox(AutoZoomBounds::toCropBox(b, true), 50.0f - 250.0f, 25.0f - 125.0f, 500.0f, 250.0f);
}

TEST(AutoZoomBoundsTest, TypedBoxesFollowTheirFlags) {
  AutoZoomBounds b = AutoZoomBounds::create({100.0f, 50.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}, {10.0f, 10.0f}, {},
                                            {20.0f, 30.0f}, {40.0f, 50.0f}, 3.0f, 2.0f, 0.5f, 1, 0);
  b.factor = 1.0f;
  b.lastFactor = 4.0f;
  // Type one: flag set, so centred on point + offset, size × first factor.
  expectBox(AutoZoomBounds::typeOneBox(b, false), 21.0f - 100.0f, 32.0f - 50.0f, 200.0f, 100.0f);
  // Type two: flag clear, so centred on the reference point.
  expectBox(AutoZoomBounds::typeTwoBox(b, false), 10.0f - 25.0f, 10.0f - 12.5f, 50.0f, 25.0f);
  // Alternate type one: D = ((21, 32) - (10, 10)) × (3 - 2) / (4 - 2) = (5.5, 11).
  expectBox(AutoZoomBounds::typeOneBox(b, true), 15.5f - 100.0f / 3, 21.0f - 50.0f / 3, 200.0f / 3, 100.0f / 3);
}

TEST(AutoZoomFlagsTest, PairOperations) {
  using F = AutoZoomFlags;
  EXPECT_EQ(F::cancelOpposites(2 | 8 | 4), 4u);
  EXPECT_EQ(F::cancelOpposites(2 | 8 | 4 | 16), 0u);
  EXPECT_EQ(F::cancelOpposites(1 | 2 | 4), 1u | 2u | 4u);
  EXPECT_TRUE(F::hasAll(0x1e));
  EXPECT_FALSE(F::hasAll(0x1c));
  EXPECT_TRUE(F::isNone(1 | 32));
  EXPECT_FALSE(F::isNone(16));
  EXPECT_EQ(F::clearPairs(0x3f), 1u | 32u);
}

TEST(ClonedMetaValueTest, CreateKeepsTheDefaultsOfWeightAndLastValue) {
  const ClonedMetaValue v = ClonedMetaValue::create(7, 1, 1.0f, 2.0f, -3.0f, 4.0f, 0, 5, 6);
  EXPECT_EQ(v.id, 7);
  expectBox(v.box, -2.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_EQ(v.pair[1], 6);
  EXPECT_FLOAT_EQ(v.weight, 1.0f);
  EXPECT_EQ(v.lastValue, 0);
}

}  // namespace
}  // namespace stelmar
