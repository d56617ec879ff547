/*
 * Checks the top-level settings object: its defaults, the render plan derived from the render
 * mode, and the calls that it forwards to nested records for stabilizing, tracking and zoom. Some
 * results have to agree with the graph, above all the latency, which must equal the sum of the
 * delays of the stages. Further tests cover who owns the replaceable parts, the default output
 * allocator and the slot numbers of the value table.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include "settings/MetaSlots.h"
#include "base/Exception.h"
#include "draw/RasterMonochrome.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

TEST(SettingsTest, RenderModeSetsTheMeshSize) {
  Settings settings;
  EXPECT_EQ(settings.getMeshSize().columns, 11);
  EXPECT_EQ(settings.getMeshSize().rows, 21);
  // The mesh size follows from the mode and is replaced with it, so going to the CPU and back must
  // restore 11 by 21. A size left over from the previous mode would show in the last checks.
  settings.setRenderMode(static_cast<int32_t>(RenderMode::cpu));
  EXPECT_EQ(settings.getMeshSize().columns, 9);
  EXPECT_EQ(settings.getMeshSize().rows, 33);
  EXPECT_FALSE(settings.getRenderPlan().uploadsToGpu);
  settings.setRenderMode(static_cast<int32_t>(RenderMode::openGlYuvOptimized));
  EXPECT_EQ(settings.getMeshSize().columns, 11);
  EXPECT_EQ(settings.getMeshSize().rows, 21);
  EXPECT_TRUE(settings.getRenderPlan().uploadsToGpu);
}

// What each render mode asks of the graph and the context, derived once from the mode.
TEST(SettingsTest, RenderPlanOfEachMode) {
  struct Case {
    int32_t mode;
    bool upload, readBack, lock, fence;
    ImageContextKind context;
    int32_t columns;
  };
  // Mode 0 reads the raster output back, mode 3 fences the render instead, and mode 4 uploads
  // nothing and locks graphic buffers.
  const Case cases[] = {
      {0, true, true, false, false, ImageContextKind::openGl, 11},
      {3, true, false, false, true, ImageContextKind::openGlYuvOptimized, 11},
      {4, false, false, true, false, ImageContextKind::cpu, 9},
      // An unknown mode keeps the GPU stages of the old comparisons and makes no context.
      {7, true, false, false, false, ImageContextKind::none, 11},
  };
  for (const Case& c : cases) {
    const RenderPlan plan = RenderPlan::derive(c.mode);
    // The plan keeps the number it was given, even the unknown 7.
    EXPECT_EQ(plan.mode, c.mode);
    EXPECT_EQ(plan.uploadsToGpu, c.upload) << c.mode;
    EXPECT_EQ(plan.readsBackRasterOutput, c.readBack) << c.mode;
    EXPECT_EQ(plan.locksGraphicBuffers, c.lock) << c.mode;
    EXPECT_EQ(plan.fencesRender, c.fence) << c.mode;
    EXPECT_EQ(plan.imageContext, c.context) << c.mode;
    EXPECT_EQ(plan.meshSize.columns, c.columns) << c.mode;
    // A mode is known exactly when it has an image context, which in this table leaves out just 7.
    EXPECT_EQ(plan.isKnown(), c.context != ImageContextKind::none) << c.mode;
  }
}

TEST(SettingsTest, FreshSettingsHoldTheirRecordsWithDefaults) {
  Settings settings;
  // Null here, and no value in the two fields below, stand for data that nobody has supplied.
  EXPECT_EQ(settings.getDeviceCalibration(), nullptr);
  EXPECT_FALSE(settings.getDeviceName().has_value());
  EXPECT_FALSE(settings.getInputDataPath().has_value());
  EXPECT_EQ(settings.getMovementAnalyzerFlag(), 1);
  EXPECT_EQ(settings.getDelayMonitorsEnabled(), 0);
  EXPECT_EQ(settings.getRenderOutputImage(), 1);
  EXPECT_EQ(settings.getProxySource(), 0);
  EXPECT_EQ(settings.getProxyTarget(), 0u);
  EXPECT_FALSE(settings.isStabilizerReductionEnabled());

  const GeneralSettings& general = settings.getGeneralSettings();
  EXPECT_EQ(general.getPyramidSize().x, 768);
  EXPECT_EQ(general.getPyramidSize().y, 480);
  EXPECT_EQ(general.getPyramidLevels(), 3);
  EXPECT_EQ(general.getMotionCsvEnabled(), 0);
  EXPECT_EQ(general.getDebugBoxesFlag(), 0);
  EXPECT_EQ(general.getDebugTracksFlag(), 0);
  EXPECT_EQ(general.getFeatureFlags(), 127);
  EXPECT_EQ(general.getGyroRowsEnabled(), 1);
  EXPECT_EQ(general.getLensShiftRowsEnabled(), 1);
  EXPECT_EQ(general.getFirstFlag(), 0);
  EXPECT_EQ(general.getLastFlag(), 0);
  EXPECT_TRUE(settings.getMotionSensorSettings().getSensors().empty());

  // A geometry exists from the start, and the setter refuses null, so a reader gets a reference
  // without having to check.
  const SensorGeometry& geometry = settings.getSensorGeometry();
  EXPECT_FLOAT_EQ(geometry.activePhysicalSize().x, 4.0f);
  EXPECT_FLOAT_EQ(geometry.activePhysicalSize().y, 3.0f);

  const TrackerSettings& tracker = settings.getTrackerSettings();
  EXPECT_EQ(tracker.getMode(), 0);
  EXPECT_EQ(tracker.getCount(), 5);
  EXPECT_FLOAT_EQ(tracker.getRegion().size.x, 0.0f);
  // Adding the switches checks that the three are off in one step.
  EXPECT_EQ(tracker.getOverlay() + tracker.getDrawFeatures() + tracker.getSpareSwitch(), 0);

  EXPECT_FALSE(settings.getRegionOverlaySettings().isEnabled());
  EXPECT_EQ(settings.getRegionOverlaySettings().getReferenceSize().x, 1920);
  EXPECT_EQ(settings.getRegionOverlaySettings().getReferenceSize().y, 1080);
}

TEST(SettingsTest, TrackerCountIsClamped) {
  TrackerSettings tracker;
  // The tracker count is limited to 1 through 10 without an error.
  tracker.setCount(0);
  EXPECT_EQ(tracker.getCount(), 1);
  tracker.setCount(11);
  EXPECT_EQ(tracker.getCount(), 10);
}

TEST(SettingsTest, OverlayBitsSwitchTheirRecords) {
  Settings settings;
  // Collects the five overlay switches from three different records: stabilizer, first and second
  // zoom overlay, tracker, third zoom overlay.
  auto bytes = [&settings] {
    return std::vector<int>{settings.getStabilizerSettings().getOverlay(),
                            settings.getAutoZoomSettings().getFirstOverlay(),
                            settings.getAutoZoomSettings().getSecondOverlay(),
                            settings.getTrackerSettings().getOverlay(),
                            settings.getAutoZoomSettings().getThirdOverlay()};
  };
  // Bits above the low 32 are ignored, so nothing turns on.
  settings.setOverlays(0xFFFFFFFF00000000ull, 1);
  EXPECT_EQ(bytes(), (std::vector<int>{0, 0, 0, 0, 0}));
  // 0x2E20 is 0x20 + 0x200 + 0x400 + 0x800 + 0x2000, one bit for each of the five switches.
  settings.setOverlays(0x2E20, 1);
  EXPECT_EQ(bytes(), (std::vector<int>{1, 1, 1, 1, 1}));
  // The second argument is the value to store where a bit is set. 0x800 with 0 turns the tracker
  // overlay off, and a clear bit means "leave as it is", not "off".
  settings.setOverlays(0x800, 0);
  EXPECT_EQ(bytes(), (std::vector<int>{1, 1, 1, 0, 1}));
  // Bits that name nothing leave everything alone.
  settings.setOverlays(0xFFFFFFFFull & ~0x2E20ull, 0);
  EXPECT_EQ(bytes(), (std::vector<int>{1, 1, 1, 0, 1}));
  // 0x20 turns the stabilizer overlay off, while bit 40 in the same mask has no effect.
  settings.setOverlays(0x20 | (1ull << 40), 0);
  EXPECT_EQ(bytes(), (std::vector<int>{0, 1, 1, 0, 1}));
}

TEST(SettingsTest, ProxyTargetBits) {
  Settings settings;
  // 3 sets both bits; 2 sets the upper one alone, so the two getters must not depend on each
  // other.
  settings.setProxyTarget(3);
  EXPECT_TRUE(settings.getProxyTargetBit0());
  EXPECT_TRUE(settings.getProxyTargetBit1());
  settings.setProxyTarget(2);
  EXPECT_FALSE(settings.getProxyTargetBit0());
  EXPECT_TRUE(settings.getProxyTargetBit1());
}

TEST(SettingsTest, NeedsImageMotion) {
  struct Row {
    int32_t stabilizer, tracker, branch, linked;
    bool expected;
  };
  // A row sets at most one mode, so each true row shows that this stage needs image motion on its
  // own. The mode number matters, not just that it is nonzero: stabilizer mode 1 needs it and 2
  // does not, tracker mode 2 needs it and 1 and 3 do not.
  const Row rows[] = {{0, 0, 0, 0, false}, {1, 0, 0, 0, true},  {2, 0, 0, 0, false}, {0, 2, 0, 0, true},
                      {0, 1, 0, 0, false}, {0, 3, 0, 0, false}, {0, 0, 3, 0, true},  {0, 0, 0, 1, true}};
  for (const Row& row : rows) {
    // Built anew for each row, or a mode left from an earlier row could make a later one true.
    Settings settings;
    settings.setStabilizerModeInternal(row.stabilizer);
    settings.setTrackerMode(row.tracker);
    settings.getParallelBranchSettings().setMode(row.branch);
    settings.getTrackerLinkedSettings().setMode(row.linked);
    EXPECT_EQ(settings.needsImageMotion(), row.expected)
        << row.stabilizer << " " << row.tracker << " " << row.branch << " " << row.linked;
  }
}

// The result latency and the delays the graph builds must agree, or a context waits
// forever for a result its graph never releases. The auto-zoom latency is reached only
// through the unexported forward.
TEST(SettingsTest, LatencyAgreesWithTheGraphDelaysForEveryMode) {
  for (int32_t mode = 0; mode < StabilizeMode::count; ++mode) {
    for (int32_t zoomMode : {0, 1, 2}) {
      // The values reach below zero and far up to 500, so extreme requests must also give delays
      // that agree and are not negative.
      for (int32_t latency : {-4, 0, 1, 19, 20, 25, 120, 500}) {
        for (int32_t zoomLatency : {-1, 0, 3, 500}) {
          Settings settings;
          settings.setStabilizerModeInternal(mode);
          settings.getStabilizerSettings().setLatency(latency);
          settings.setAutoZoomMode(zoomMode);
          settings.setAutoZoomLatency(zoomLatency);
          // The first two delays share the stabilizer's latency between them; the third is the
          // auto zoom's own.
          const int32_t graphDelays = settings.lookAheadDelay() + settings.postDelay() + settings.autoZoomDelay();
          EXPECT_EQ(settings.getLatency(), graphDelays) << mode << " " << zoomMode << " " << latency;
          EXPECT_GE(settings.lookAheadDelay(), 0);
          EXPECT_GE(settings.postDelay(), 0);
          EXPECT_GE(settings.autoZoomDelay(), 0);
          // The bound leaves room for one maximum from the stabilizer and one from the auto zoom.
          EXPECT_LE(settings.getLatency(), 2 * StabilizerSettings::maximumLatency);
        }
      }
    }
  }
}

TEST(SettingsTest, LatencyCountsOnlyActiveStages) {
  Settings settings;
  settings.getStabilizerSettings().setLatency(25);
  settings.setAutoZoomLatency(4);
  // Both latencies are stored by now, but neither counts until the mode of its stage is switched
  // on.
  EXPECT_EQ(settings.getLatency(), 0);
  settings.setStabilizerModeInternal(StabilizeMode::gyro);
  EXPECT_EQ(settings.getLatency(), 25);
  // The stabilizer's 25 is split into 22 frames of look-ahead and 3 afterwards. With auto zoom on,
  // its 4 come on top, which makes 29.
  EXPECT_EQ(settings.lookAheadDelay(), 22);
  EXPECT_EQ(settings.postDelay(), 3);
  settings.setAutoZoomMode(1);
  EXPECT_EQ(settings.getLatency(), 29);
}

TEST(SettingsTest, UnexportedAutoZoomForwardsClamp) {
  Settings settings;
  // Results are read from the nested record, so the limits must hold on this forwarded path too:
  // -7 becomes 0, 1.5 becomes 1 and -1 becomes 0.
  settings.setAutoZoomParameter4(-7);
  EXPECT_EQ(settings.getAutoZoomSettings().getInteger13(), 0);
  settings.setAutoZoomParameter5(1.5f);
  EXPECT_FLOAT_EQ(settings.getAutoZoomSettings().getFloat12(), 1.0f);
  settings.setAutoZoomParameter6(-1.0f);
  EXPECT_FLOAT_EQ(settings.getAutoZoomSettings().getFloat19(), 0.0f);
}

TEST(SettingsTest, DeviceCalibrationAndSensorGeometryAreOwned) {
  // Static because a local class can't use an automatic variable of the function around it.
  static int released = 0;
  struct Calibration : DeviceCalibration {
    ~Calibration() override { ++released; }
  };
  {
    Settings settings;
    settings.setDeviceCalibration(std::make_unique<Calibration>());
    // The first calibration is freed as soon as it is replaced, which gives a count of 1; the
    // second goes with the settings.
    settings.setDeviceCalibration(std::make_unique<Calibration>());
    EXPECT_EQ(released, 1);
    settings.setSensorGeometry(std::make_unique<SensorGeometry>());
    // Unlike the calibration, which starts out null, the geometry may not be taken away.
    EXPECT_THROW(settings.setSensorGeometry(nullptr), Exception);
  }
  EXPECT_EQ(released, 2);
}

TEST(SettingsTest, DefaultOutputAllocatorMakesAnImageLikeTheInput) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(17, 9);
  FrameHeader* header = new FrameHeader();
  // Holds the header through the allocator calls; the decrement at the end gives this reference
  // back and must stay after the last use of the header.
  header->increment();
  header->setInputImage(image.get());
  Settings settings;
  // The allocator takes the shape from the input image in the header and makes a new image of the
  // same type and size, here 17 by 9. Returning the input itself would let output overwrite it.
  Ref<Image> output = settings.getOutputAllocator()(Frame::fromImage(header, image.get()));
  ASSERT_NE(output, nullptr);
  EXPECT_NE(output.get(), image.get());
  EXPECT_NE(dynamic_cast<RasterMonochrome*>(output.get()), nullptr);
  EXPECT_EQ(output->size().x, 17);
  EXPECT_EQ(output->size().y, 9);
  // A frame without a header has no input image to copy the shape of.
  EXPECT_EQ(Settings::defaultOutputAllocator(Frame::fromImage(nullptr, image.get())), nullptr);
  header->decrement();
}

TEST(MetaSlotsTest, SlotIndices) {
  // 24 slots run from 0 to 23, the last being renderFence. This is why a table of 23 entries is
  // refused when it is created.
  EXPECT_EQ(MetaSlots::count(), 24);
  const std::vector<int32_t> all = MetaSlots::all();
  ASSERT_EQ(all.size(), 24u);
  EXPECT_EQ(all.front(), 0);
  EXPECT_EQ(all.back(), 23);
  EXPECT_EQ(MetaSlots::pyramidImage, 10);
  EXPECT_EQ(MetaSlots::trackedObjects, 2);
  EXPECT_EQ(MetaSlots::renderFence, 23);
}

}  // namespace
}  // namespace stelmar
