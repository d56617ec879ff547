/*
 * Checks the stabilizer's settings record: what a fresh one holds, and how setters change values
 * that getters later derive. The mode drives the crop factor, so the order of setMode and
 * setCropFactor calls matters. The latency is clamped when it is set and then split into two
 * counts that add up to it. Free functions that classify a mode number or translate it to and from
 * the API's value are checked by tables.
 */
#include "settings/StabilizerSettings.h"

#include <gtest/gtest.h>

#include <climits>

namespace stelmar {
namespace {

TEST(StabilizerSettingsTest, FreshRecordIsOffAndUncropped) {
  StabilizerSettings settings;
  EXPECT_EQ(settings.getMode(), StabilizeMode::off);
  EXPECT_EQ(settings.getFlags(), 0);
  EXPECT_EQ(settings.getLatency(), 0);
  EXPECT_EQ(settings.getOverlay(), 0);
  EXPECT_FLOAT_EQ(settings.getCropFactor(), 1.0f);
  EXPECT_FLOAT_EQ(settings.getReduction(), 0.0f);
  EXPECT_EQ(settings.getMotionBlurReduction(), 0);
}

TEST(StabilizerSettingsTest, ModeSwitchesTheDefaultCrop) {
  StabilizerSettings settings;
  settings.setMode(StabilizeMode::gyro);
  EXPECT_FLOAT_EQ(settings.getCropFactor(), 0.8f);
  settings.setMode(StabilizeMode::off);
  EXPECT_FLOAT_EQ(settings.getCropFactor(), 1.0f);

  // A chosen crop survives switching on, but not switching off.
  settings.setCropFactor(0.9f);
  settings.setMode(StabilizeMode::gyro);
  EXPECT_FLOAT_EQ(settings.getCropFactor(), 0.9f);
  settings.setMode(StabilizeMode::off);
  EXPECT_FLOAT_EQ(settings.getCropFactor(), 1.0f);

  // Within FLT_EPSILON of 1.0 counts as uncropped.
  settings.setCropFactor(1.0f + 1.0e-7f);
  // In float, 1.0f + 1.0e-7f rounds to the next value above 1, exactly FLT_EPSILON away, so the
  // comparison has to include its bound for 0.8 to be chosen.
  settings.setMode(StabilizeMode::opticalFlow);
  EXPECT_FLOAT_EQ(settings.getCropFactor(), 0.8f);
}

TEST(StabilizerSettingsTest, ModePredicatesAndApiMapping) {
  struct Row {
    int32_t mode;
    bool gyro, flow, translation;
  };
  const Row rows[] = {{0, false, false, false}, {1, false, true, false}, {2, true, false, false},
                      {3, true, false, true},   {4, true, false, false}, {5, false, false, true}};
  for (const Row& row : rows) {
    EXPECT_EQ(stabilizeModeRequiresGyro(row.mode), row.gyro) << row.mode;
    EXPECT_EQ(stabilizeModeUsesOpticalFlow(row.mode), row.flow) << row.mode;
    EXPECT_EQ(stabilizeModeRegulatesTranslation(row.mode), row.translation) << row.mode;
    // The mapping loses detail: modes 1 to 5 become 1, and 1 comes back as gyro, so optical flow
    // does not survive a round trip.
    EXPECT_EQ(stabilizeModeToApi(row.mode), row.mode == 0 ? 0 : 1) << row.mode;
  }
  for (int32_t api : {-1, 0, 2, 7, INT_MAX}) {
    EXPECT_EQ(stabilizeModeFromApi(api), StabilizeMode::off) << api;
  }
  EXPECT_EQ(stabilizeModeFromApi(1), StabilizeMode::gyro);
  EXPECT_TRUE(stabilizerFlagsPassThrough(1));
  EXPECT_FALSE(stabilizerFlagsPassThrough(2));
  EXPECT_TRUE(stabilizerFlagsNoCropLimit(3));
}

TEST(StabilizerSettingsTest, LatencySplitsIntoLookAheadAndPostDelay) {
  struct Row {
    int32_t latency, lookAhead, post;
  };
  // Below 20 the whole latency is post delay. From 20 on, three frames stay there and the rest is
  // look-ahead: 25 gives 22 + 3.
  const Row rows[] = {{0, 0, 0}, {1, 0, 1}, {19, 0, 19}, {20, 17, 3}, {25, 22, 3}, {120, 117, 3}};
  StabilizerSettings settings;
  for (const Row& row : rows) {
    settings.setLatency(row.latency);
    EXPECT_EQ(settings.getLookAheadCount(), row.lookAhead) << row.latency;
    EXPECT_EQ(settings.getPostDelay(), row.post) << row.latency;
    EXPECT_EQ(settings.getLookAheadCount() + settings.getPostDelay(), row.latency);
  }
}

// A negative latency gave negative delays and queue capacities, a huge one overflowed
// the derived counts and held that many frames.
TEST(StabilizerSettingsTest, LatencyIsClampedToItsDocumentedRange) {
  StabilizerSettings settings;
  settings.setLatency(-5);
  EXPECT_EQ(settings.getLatency(), 0);
  EXPECT_EQ(settings.getPostDelay(), 0);
  settings.setLatency(INT_MIN);
  EXPECT_EQ(settings.getLatency(), 0);
  settings.setLatency(StabilizerSettings::maximumLatency + 1);
  EXPECT_EQ(settings.getLatency(), StabilizerSettings::maximumLatency);
  settings.setLatency(INT_MAX);
  // The literal pins the limit itself; the check against maximumLatency above would follow a
  // changed constant.
  EXPECT_EQ(settings.getLatency(), 120);
  EXPECT_EQ(settings.getLookAheadCount(), 117);
  EXPECT_EQ(settings.getPostDelay(), 3);
}

}  // namespace
}  // namespace stelmar
