// The settings exports, seen from the records they forward to: the C interface has no
// getter for the mesh size, the proxy words or the overlay bytes.
#include <gtest/gtest.h>

#include <vector>

#include "settings/Settings.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// Each test gets its own settings object. The handle is a Settings underneath, so a value written
// through an export can be read straight from the record it lands in.
class SettingsExportsTest : public ::testing::Test {
 protected:
  void SetUp() override { handle = stelmar_settings_new(); }
  void TearDown() override { stelmar_settings_free(handle); }
  Settings& settings() { return *reinterpret_cast<Settings*>(handle); }

  // The tests compare by position: the stabilizer is at index 0, the tracker at index 3, and the
  // three auto zoom bytes are at 1, 2 and 4.
  std::vector<int> overlayBytes() {
    return {settings().getStabilizerSettings().getOverlay(), settings().getAutoZoomSettings().getFirstOverlay(),
            settings().getAutoZoomSettings().getSecondOverlay(), settings().getTrackerSettings().getOverlay(),
            settings().getAutoZoomSettings().getThirdOverlay()};
  }

  stelmar_settings* handle = nullptr;
};

TEST_F(SettingsExportsTest, NewSettingsAreInitialisedThroughTheSetters) {
  EXPECT_EQ(settings().getMeshSize().columns, 11);
  EXPECT_EQ(settings().getMeshSize().rows, 21);
  EXPECT_EQ(settings().getInputCoordinateSystem(), 0);
  EXPECT_EQ(settings().getOutputCoordinateSystem(), 0);
  EXPECT_EQ(settings().getProxySource(), 0);
  EXPECT_EQ(settings().getProxyTarget(), 0u);
  EXPECT_EQ(settings().getMovementAnalyzerFlag(), 1);
  EXPECT_FALSE(settings().getInputDataPath().has_value());
  EXPECT_TRUE(static_cast<bool>(settings().getOutputAllocator()));
}

TEST_F(SettingsExportsTest, RenderModeSetsTheMeshSize) {
  // Mode 4 comes first because its 9 x 33 mesh differs from the initial 11 x 21; the return to
  // mode 0 then proves that the size is written, not just left alone.
  stelmar_settings_set_render_mode(handle, 4);
  EXPECT_EQ(settings().getMeshSize().columns, 9);
  EXPECT_EQ(settings().getMeshSize().rows, 33);
  stelmar_settings_set_render_mode(handle, 0);
  EXPECT_EQ(settings().getMeshSize().columns, 11);
  EXPECT_EQ(settings().getMeshSize().rows, 21);
  stelmar_settings_set_render_mode(handle, 3);
  EXPECT_EQ(settings().getMeshSize().columns, 11);
  stelmar_settings_set_input_coordinate_system(handle, 2);
  stelmar_settings_set_output_coordinate_system(handle, -1);
  EXPECT_EQ(settings().getInputCoordinateSystem(), 2);
  EXPECT_EQ(settings().getOutputCoordinateSystem(), -1);
}

TEST_F(SettingsExportsTest, OverlayExportsSwitchOnAndOffOnlyTheNamedBits) {
  // Only bits 32 to 63 are set, and none of the five bytes answers to them.
  stelmar_settings_enable_overlays(handle, 0xFFFFFFFF00000000ull);
  EXPECT_EQ(overlayBytes(), (std::vector<int>{0, 0, 0, 0, 0}));
  // 0x2E20 is bits 5, 9, 10, 11 and 13, which together switch on all five bytes; 0x800 below is
  // bit 11 alone and clears just the tracker's.
  stelmar_settings_enable_overlays(handle, 0x2E20);
  EXPECT_EQ(overlayBytes(), (std::vector<int>{1, 1, 1, 1, 1}));
  stelmar_settings_disable_overlays(handle, 0x800);
  EXPECT_EQ(overlayBytes(), (std::vector<int>{1, 1, 1, 0, 1}));
  stelmar_settings_disable_overlays(handle, STELMAR_OVERLAY_STABILIZER | (1ull << 45));
  EXPECT_EQ(overlayBytes(), (std::vector<int>{0, 1, 1, 0, 1}));
  stelmar_settings_disable_overlays(handle, 0x2E20);
  EXPECT_EQ(overlayBytes(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(SettingsExportsTest, ProxyRolesExcludeEachOther) {
  // 3 is binary 11, so both target bits are set; 2 further down is binary 10 and sets only bit 1.
  stelmar_settings_enable_proxy_target(handle, 3);
  EXPECT_EQ(settings().getProxySource(), 0);
  EXPECT_TRUE(settings().getProxyTargetBit0());
  EXPECT_TRUE(settings().getProxyTargetBit1());
  // Taking the source role clears the whole target word, and taking the target role clears the
  // source again.
  stelmar_settings_enable_proxy_source(handle);
  EXPECT_EQ(settings().getProxySource(), 1);
  EXPECT_EQ(settings().getProxyTarget(), 0u);
  stelmar_settings_enable_proxy_target(handle, 2);
  EXPECT_EQ(settings().getProxySource(), 0);
  EXPECT_FALSE(settings().getProxyTargetBit0());
  EXPECT_TRUE(settings().getProxyTargetBit1());
}

TEST_F(SettingsExportsTest, StabilizerExportsMapOntoTheInternalRecord) {
  stelmar_settings_set_stabilizer_mode(handle, 1);
  EXPECT_EQ(settings().getStabilizerSettings().getMode(), StabilizeMode::gyro);
  stelmar_settings_set_stabilizer_latency(handle, 25);
  EXPECT_EQ(settings().getLatency(), 25);
  EXPECT_EQ(settings().lookAheadDelay(), 22);
  // 5 turns the stabilizer off instead of failing, and the latency of 25 set above then reads as
  // 0.
  stelmar_settings_set_stabilizer_mode(handle, 5);
  EXPECT_EQ(settings().getStabilizerSettings().getMode(), StabilizeMode::off);
  EXPECT_EQ(settings().getLatency(), 0);
  // Set while the mode is off, so the reduction flag does not depend on the stabilizer running.
  stelmar_settings_set_stabilizer_reduction(handle, 0.5f);
  EXPECT_TRUE(settings().isStabilizerReductionEnabled());
}

}  // namespace
}  // namespace stelmar
