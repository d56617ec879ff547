/*
 * Checks the geometry constructors and record layouts that a host relies on when it exchanges
 * small structs with the library. Components are compared exactly, since the constructors are to
 * store them and not compute with them; the box constructor is the exception, as it moves a
 * negative size to the opposite edge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "stelmar.h"

TEST(GeometryExports, ConstructorsKeepTheComponents) {
  const stelmar_float_point_3d p = stelmar_float_point_3d_new(1.5f, -2.0f, 3.25f);
  EXPECT_EQ(p.x, 1.5f);
  EXPECT_EQ(p.y, -2.0f);
  EXPECT_EQ(p.z, 3.25f);
  const stelmar_float_vector_3d v = stelmar_float_vector_3d_new(-0.0f, 1e30f, 7.0f);
  // EXPECT_EQ takes -0 and +0 as equal, so only the sign bit shows that the minus survived.
  EXPECT_TRUE(std::signbit(v.x));
  EXPECT_EQ(v.y, 1e30f);
  EXPECT_EQ(v.z, 7.0f);
  const stelmar_float_vector_2d w = stelmar_float_vector_2d_new(640.0f, 480.0f);
  EXPECT_EQ(w.x, 640.0f);
  EXPECT_EQ(w.y, 480.0f);
  const stelmar_int_vector_2d size = stelmar_int_vector_2d_new(1920, -1080);
  EXPECT_EQ(size.x, 1920);
  EXPECT_EQ(size.y, -1080);
}

// Hosts lay the records out from the header: plain 32-bit fields in declaration order.
TEST(GeometryExports, RecordsArePlainFieldsInOrder) {
  EXPECT_EQ(sizeof(stelmar_float_point_3d), 12u);
  EXPECT_EQ(offsetof(stelmar_float_point_3d, z), 8u);
  EXPECT_EQ(sizeof(stelmar_float_vector_3d), 12u);
  EXPECT_EQ(sizeof(stelmar_float_vector_2d), 8u);
  EXPECT_EQ(sizeof(stelmar_int_vector_2d), 8u);
  EXPECT_EQ(sizeof(stelmar_float_box_2d), 16u);
  EXPECT_EQ(offsetof(stelmar_float_box_2d, size), 8u);
  EXPECT_EQ(offsetof(stelmar_int_box_2d, size), 8u);
}

TEST(GeometryExports, BoxNormalisesANegativeSize) {
  struct Case {
    float left, top, width, height;
    float expectedLeft, expectedTop, expectedWidth, expectedHeight;
  };
  // In the first row, left 10 with width -4 spans 6 to 10, so the box starts at 6 and is 4 wide;
  // its height of 6 is kept.
  const Case cases[] = {
      {10, 10, -4, 6, 6, 10, 4, 6},
      {10, 10, 4, -6, 10, 4, 4, 6},
      {0, 0, -1, -2, -1, -2, 1, 2},
      {1, 2, 3, 4, 1, 2, 3, 4},
  };
  for (const Case& c : cases) {
    const stelmar_float_box_2d box = stelmar_float_box_2d_new(c.left, c.top, c.width, c.height);
    EXPECT_EQ(box.left_top.x, c.expectedLeft);
    EXPECT_EQ(box.left_top.y, c.expectedTop);
    EXPECT_EQ(box.size.x, c.expectedWidth);
    EXPECT_EQ(box.size.y, c.expectedHeight);
  }
  // A NaN width passes through as NaN and leaves the left edge at 0.
  const stelmar_float_box_2d nan = stelmar_float_box_2d_new(0, 0, std::numeric_limits<float>::quiet_NaN(), 1);
  EXPECT_TRUE(std::isnan(nan.size.x));
  EXPECT_EQ(nan.left_top.x, 0.0f);
}
