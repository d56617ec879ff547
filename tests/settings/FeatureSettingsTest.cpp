/*
 * Pins the starting values of the per-feature settings records, the ranges their setters enforce
 * and the rule that makes the info overlay active. The tests work on records built on the spot, so
 * no state passes from one to another.
 */
#include "settings/FeatureSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stelmar {
namespace {

TEST(FeatureSettingsTest, InitialValues) {
  LumaMappingSettings luma;
  EXPECT_EQ(luma.getMode(), 0);
  EXPECT_FLOAT_EQ(luma.getFirstFraction(), 0.5f);
  EXPECT_FLOAT_EQ(luma.getSecondFraction(), 0.5f);
  EXPECT_EQ(luma.getCount(), 2);

  InfoOverlaySettings info;
  EXPECT_EQ(info.getFirstEnabled(), 1);
  EXPECT_EQ(info.getSecondEnabled(), 1);
  EXPECT_TRUE(info.isActive());
  // The overlay starts active through its two switches alone; the options add nothing yet.
  EXPECT_FALSE(info.getOptions().isActive());

  RadialCorrectionSettings radial;
  EXPECT_FLOAT_EQ(radial.getStrength(), 1.0f);
  EXPECT_EQ(radial.getEnabled(), 0);

  ParallelBranchSettings branch;
  EXPECT_EQ(branch.getMode(), 0);
  EXPECT_EQ(branch.getFlag(), 0);

  AutoZoomSettings zoom;
  EXPECT_EQ(zoom.getMode(), 0);
  EXPECT_EQ(zoom.getLatency(), 0);
  EXPECT_EQ(zoom.getInteger13(), 100);
  EXPECT_FLOAT_EQ(zoom.getFirstFloat(), 0.4f);
  EXPECT_FLOAT_EQ(zoom.getSecondFloat(), 1.0f);
  EXPECT_FLOAT_EQ(zoom.getFloat11(), 0.2f);
  EXPECT_FLOAT_EQ(zoom.getFloat12(), 0.5f);
  EXPECT_FLOAT_EQ(zoom.getFloat19(), 0.5f);
  EXPECT_EQ(zoom.getByte8(), 1);
  EXPECT_EQ(zoom.getByte9(), 1);
  EXPECT_EQ(zoom.getByte10(), 1);
  EXPECT_EQ(zoom.getInterval().ticks(), 5000000);
  EXPECT_EQ(zoom.getFirstOverlay() + zoom.getSecondOverlay() + zoom.getThirdOverlay(), 0);
  EXPECT_FLOAT_EQ(AutoZoomSettings::constantC(), 100.0f / 3.0f);

  EXPECT_EQ(TrackerLinkedSettings().getMode(), 0);

  PostStageSettings post;
  EXPECT_EQ(post.getEnabled(), 0);
  EXPECT_FLOAT_EQ(post.getFirstFactor(), 2.0f);
  EXPECT_FLOAT_EQ(post.getSecondFactor(), 2.0f);
}

TEST(FeatureSettingsTest, RangesEnforcedBySetters) {
  LumaMappingSettings luma;
  // The count is held between 1 and 10 by moving it to the nearer end, so 0 becomes 1 and 11
  // becomes 10; no error is raised.
  luma.setCount(0);
  EXPECT_EQ(luma.getCount(), 1);
  luma.setCount(11);
  EXPECT_EQ(luma.getCount(), 10);
  luma.setFirstFraction(-0.5f);
  EXPECT_FLOAT_EQ(luma.getFirstFraction(), 0.0f);
  luma.setSecondFraction(1.5f);
  EXPECT_FLOAT_EQ(luma.getSecondFraction(), 1.0f);
  // NaN fails every ordered comparison, so a plain pair of range checks would let it through. The
  // setter stores the lower bound instead.
  luma.setFirstFraction(std::nanf(""));
  EXPECT_FLOAT_EQ(luma.getFirstFraction(), 0.0f);

  RadialCorrectionSettings radial;
  // Strength has the wider range of 0 to 10.
  radial.setStrength(12.0f);
  EXPECT_FLOAT_EQ(radial.getStrength(), 10.0f);
  radial.setStrength(-1.0f);
  EXPECT_FLOAT_EQ(radial.getStrength(), 0.0f);
}

TEST(FeatureSettingsTest, InfoOverlayActivity) {
  InfoOverlaySettings info;
  // One remaining switch is enough to keep the overlay active.
  info.setFirstEnabled(0);
  EXPECT_TRUE(info.isActive());
  info.setSecondEnabled(0);
  EXPECT_FALSE(info.isActive());
  // getOptions gives access to the stored record, so these assignments change info itself. Either
  // field suffices with both switches off: enabled at 1, or a value of 3 while enabled is 0.
  info.getOptions().enabled = 1;
  EXPECT_TRUE(info.isActive());
  info.getOptions().enabled = 0;
  info.getOptions().value = 3;
  EXPECT_TRUE(info.isActive());
}

}  // namespace
}  // namespace stelmar
