/*
 * Feeds 2D vectors into fixed-size windows and checks the ring order, the statistics of one window
 * and the regression between two. Adding to a full window overwrites its oldest slot, and slot()
 * reads by storage position, not by age. Means and variances cover only the filled slots, so an
 * empty window yields NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Exception.h"
#include "geometry/FloatVector2DWindow.h"

namespace stelmar {
namespace {

TEST(FloatVector2DWindow, RingOverwritesTheOldestSlot) {
  FloatVector2DWindow window(3);
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) window.add({x, 0});
  // The fourth value wraps around to slot 0, which leaves slot 1 as the oldest and as the next one
  // to be written.
  EXPECT_EQ(window.slot(0).x, 4.0f);
  EXPECT_EQ(window.slot(1).x, 2.0f);
  EXPECT_EQ(window.slot(2).x, 3.0f);
  EXPECT_THROW(window.slot(3), Exception);
  EXPECT_THROW(window.slot(-1), Exception);
  EXPECT_EQ(window.count(), 3);
  EXPECT_TRUE(window.isFull());
  EXPECT_EQ(window.writeIndex(), 1);
  EXPECT_TRUE(FloatVector2D::equals(window.mean(), {3, 0}));
  // The values 4, 2 and 3 differ from their mean by 1, -1 and 0. The squares add up to 2 and are
  // divided by the count 3, not by 2.
  EXPECT_FLOAT_EQ(window.variance(), 2.0f / 3.0f);
  window.clear();
  EXPECT_EQ(window.count(), 0);
  EXPECT_FALSE(window.isFull());
  window.add({10, 10});
  EXPECT_TRUE(FloatVector2D::equals(window.sum(), {10, 10}));  // the cached sum was dropped
}

TEST(FloatVector2DWindow, EmptyWindowsGiveNaN) {
  FloatVector2DWindow a(4);
  FloatVector2DWindow b(4);
  EXPECT_TRUE(std::isnan(a.mean().x));
  EXPECT_TRUE(std::isnan(a.variance()));
  EXPECT_TRUE(std::isnan(FloatVector2DWindow::covariance(a, b)));
  EXPECT_TRUE(std::isnan(FloatVector2DWindow::correlation(a, b)));
}

TEST(FloatVector2DWindow, RejectsAWindowWithoutSlots) {
  EXPECT_THROW(FloatVector2DWindow(0), Exception);
  EXPECT_THROW(FloatVector2DWindowPair(-1), Exception);
}

TEST(FloatVector2DWindowPair, RegressionOfLinearlyRelatedWindows) {
  FloatVector2DWindowPair pair(16);
  for (int k = 0; k < 8; ++k) {
    // The y values cycle through 0, 1, 2 while x grows, so the two components vary differently.
    const FloatVector2D b{static_cast<float>(k), static_cast<float>(k % 3)};
    pair.add(b * 2.0f, b);
  }
  EXPECT_EQ(pair.count(), 8);
  EXPECT_FALSE(pair.isFull());
  // first = 2 second: covariance 2 var(second), regression 2 and 0.5, correlation 1.
  EXPECT_NEAR(pair.regressionFirstOnSecond(), 2.0f, 1e-5f);
  EXPECT_NEAR(pair.regressionSecondOnFirst(), 0.5f, 1e-5f);
  EXPECT_NEAR(pair.correlation(), 1.0f, 1e-5f);
  EXPECT_NEAR(pair.covariance(), 2.0f * pair.second().variance(), 1e-4f);
  EXPECT_TRUE(FloatVector2D::equals(pair.first().mean(), pair.second().mean() * 2.0f));
  pair.clear();
  EXPECT_EQ(pair.count(), 0);
}

}  // namespace
}  // namespace stelmar
