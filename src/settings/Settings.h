#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "camera/DeviceCalibration.h"
#include "settings/FeatureSettings.h"
#include "settings/GeneralSettings.h"
#include "settings/RegionOverlaySettings.h"
#include "settings/SensorGeometry.h"
#include "settings/StabilizerSettings.h"
#include "settings/TrackerSettings.h"
#include "base/RefCounted.h"

namespace stelmar {

// Columns and rows of the warp mesh.
struct MeshSize {
  int32_t columns = 0;
  int32_t rows = 0;
};

class Image;
class Frame;

// The render modes a host can ask for. The settings keep the host's value as given
// (an unknown one builds a context that renders nothing).
enum class RenderMode : int32_t { openGl = 0, openGlYuvOptimized = 3, cpu = 4 };

// The image context a render mode's workers own.
enum class ImageContextKind { none, cpu, openGl, openGlYuvOptimized };

// What a render mode asks of the graph and the context, derived once when the mode is
// set; the assembly and the context read this instead of comparing modes.
struct RenderPlan {
  int32_t mode = 0;
  // Frames are uploaded to the GPU after calibration, and the GPU-only stages (luma
  // mapping, region overlay, debug image) are built. Every mode but the CPU one.
  bool uploadsToGpu = false;
  // The GPU output is read back into a CPU raster at the end of the graph.
  bool readsBackRasterOutput = false;
  // The host's graphic buffers are locked around the CPU render.
  bool locksGraphicBuffers = false;
  // A fence of the frame's GPU work goes into its render-fence slot.
  bool fencesRender = false;
  ImageContextKind imageContext = ImageContextKind::none;
  // Mode 4 (CPU) uses a (9, 33) mesh, every other mode (11, 21).
  MeshSize meshSize;

  static RenderPlan derive(int32_t mode);
  bool isKnown() const { return imageContext != ImageContextKind::none; }
};

// The overlay bits of stelmar_settings_enable_overlays; the last value of each word is
// the union of the others.
struct OverlayFlags {
  static constexpr uint64_t stabilizer = 0x20;
  static constexpr uint64_t stabilizerAll = 0x20;
  static constexpr uint64_t autoZoomFirst = 0x200;
  static constexpr uint64_t autoZoomSecond = 0x400;
  static constexpr uint64_t tracker = 0x800;
  static constexpr uint64_t autoZoomThird = 0x2000;
  static constexpr uint64_t featureAll = 0x2E00;
};


// Makes the image a frame is rendered into.
using OutputAllocator = std::function<Ref<Image>(const Frame& frame)>;

// The whole configuration of a context. The host builds it on its own thread; once a
// context takes it, the context's threads only read it, except for the device
// calibration and the output allocator, which the context sets while building.
class Settings {
 public:
  Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  ~Settings();

  GeneralSettings& getGeneralSettings() { return *generalSettings_; }
  LumaMappingSettings& getLumaMappingSettings() { return *lumaMappingSettings_; }
  InfoOverlaySettings& getInfoOverlaySettings() { return *infoOverlaySettings_; }
  RegionOverlaySettings& getRegionOverlaySettings() { return *regionOverlaySettings_; }
  RadialCorrectionSettings& getRadialCorrectionSettings() { return *radialCorrectionSettings_; }
  ParallelBranchSettings& getParallelBranchSettings() { return *parallelBranchSettings_; }
  AutoZoomSettings& getAutoZoomSettings() { return *autoZoomSettings_; }
  TrackerLinkedSettings& getTrackerLinkedSettings() { return *trackerLinkedSettings_; }
  StabilizerSettings& getStabilizerSettings() { return *stabilizerSettings_; }
  TrackerSettings& getTrackerSettings() { return *trackerSettings_; }
  const StabilizerSettings& getStabilizerSettings() const { return *stabilizerSettings_; }
  const AutoZoomSettings& getAutoZoomSettings() const { return *autoZoomSettings_; }
  const TrackerSettings& getTrackerSettings() const { return *trackerSettings_; }
  const ParallelBranchSettings& getParallelBranchSettings() const { return *parallelBranchSettings_; }
  const TrackerLinkedSettings& getTrackerLinkedSettings() const { return *trackerLinkedSettings_; }

  // None until the pipeline stores one; the settings release the stored calibration
  // (and the one it replaces).
  DeviceCalibration* getDeviceCalibration() const { return deviceCalibration_.get(); }
  void setDeviceCalibration(std::unique_ptr<DeviceCalibration> calibration);

  PostStageSettings& getPostStageSettings() { return *postStageSettings_; }
  SensorGeometry& getSensorGeometry() { return *sensorGeometry_; }
  // Releases the previous geometry. A null geometry is refused: the settings always
  // hold one.
  void setSensorGeometry(std::unique_ptr<SensorGeometry> geometry);

  MeshSize getMeshSize() const { return meshSize_; }
  void setMeshSize(MeshSize size) { meshSize_ = size; }
  int32_t getRenderMode() const { return renderPlan_.mode; }
  const RenderPlan& getRenderPlan() const { return renderPlan_; }
  // Derives the render plan and resets the mesh size to the plan's.
  void setRenderMode(int32_t mode);

  const OutputAllocator& getOutputAllocator() const { return outputAllocator_; }
  void setOutputAllocator(OutputAllocator allocator) { outputAllocator_ = std::move(allocator); }
  // A new empty image of the kind and size of the frame header's input image; none
  // for a frame without header or input image.
  static Ref<Image> defaultOutputAllocator(const Frame& frame);

  const std::optional<std::string>& getInputDataPath() const { return inputDataPath_; }
  void setInputDataPath(std::optional<std::string> path) { inputDataPath_ = std::move(path); }
  int32_t getRenderOutputImage() const { return renderOutputImage_; }
  void setRenderOutputImage(int32_t value) { renderOutputImage_ = value; }
  int32_t getInputCoordinateSystem() const { return inputCoordinateSystem_; }
  void setInputCoordinateSystem(int32_t value) { inputCoordinateSystem_ = value; }
  int32_t getOutputCoordinateSystem() const { return outputCoordinateSystem_; }
  void setOutputCoordinateSystem(int32_t value) { outputCoordinateSystem_ = value; }
  uint8_t getProxySource() const { return proxySource_; }
  void setProxySource(uint8_t value) { proxySource_ = value; }
  uint32_t getProxyTarget() const { return proxyTarget_; }
  void setProxyTarget(uint32_t value) { proxyTarget_ = value; }
  bool getProxyTargetBit0() const { return (proxyTarget_ & 1u) != 0; }
  bool getProxyTargetBit1() const { return (proxyTarget_ & 2u) != 0; }
  uint8_t getSynchronizeResult() const { return synchronizeResult_; }
  void setSynchronizeResult(uint8_t value) { synchronizeResult_ = value; }
  uint8_t getSensorLoggerEnabled() const { return sensorLoggerEnabled_; }
  void setSensorLoggerEnabled(uint8_t value) { sensorLoggerEnabled_ = value; }
  const std::optional<std::string>& getDeviceName() const { return deviceName_; }
  void setDeviceName(std::optional<std::string> name) { deviceName_ = std::move(name); }
  // The stabilizer reduction clamped to [0, 1]; NaN stores 0.
  void setStabilizerReduction(float value);
  bool isStabilizerReductionEnabled() const { return stabilizerSettings_->getReduction() > 0.0f; }
  uint8_t getMovementAnalyzerFlag() const { return movementAnalyzerEnabled_; }
  void setMovementAnalyzerFlag(uint8_t value) { movementAnalyzerEnabled_ = value; }
  int32_t getDelayMonitorsEnabled() const { return delayMonitorsEnabled_; }
  float getTargetFps() const { return targetFps_; }
  void setTargetFps(float fps) { targetFps_ = fps; }
  float getLensDistortionCorrectionFactor() const { return lensDistortionCorrectionFactor_; }
  // Clamped to [0, 1]; NaN stores 0.
  void setLensDistortionCorrectionFactor(float factor);

  MotionSensorSettings& getMotionSensorSettings() { return generalSettings_->getMotionSensorSettings(); }

  // Frames that every configuration delays a result by. This is the one rule for both
  // the processing context's result latency and the main graph's delays: the graph
  // builds exactly lookAheadDelay(), postDelay() and autoZoomDelay() frames of delay,
  // whose sum this is, so no context ever waits for a frame its graph still holds.
  // The stabilizer contributes only when its mode is not 0 (otherwise there is no
  // stabilizer to delay for), the auto zoom only when its mode is not 0.
  int32_t getLatency() const;
  int32_t lookAheadDelay() const;
  int32_t postDelay() const;
  int32_t autoZoomDelay() const;

  // Whether any configured stage needs the motion measured from the images.
  bool needsImageMotion() const;

  // Switches the overlays of the set bits among 0x20, 0x200, 0x400, 0x800 and 0x2000
  // of the low 32 bits; every other bit is ignored.
  void setOverlays(uint64_t flags, uint8_t on);

  // Forwards that the C interface does not export.
  void setStabilizerModeInternal(int32_t mode) { stabilizerSettings_->setMode(mode); }
  void setTrackerMode(int32_t mode) { trackerSettings_->setMode(mode); }
  int32_t getTrackerMode() const { return trackerSettings_->getMode(); }
  void setTrackerRegion(FloatBox2D region) { trackerSettings_->setRegion(region); }
  FloatBox2D getTrackerRegion() const { return trackerSettings_->getRegion(); }
  void setTrackerCount(int32_t count) { trackerSettings_->setCount(count); }
  int32_t getTrackerCount() const { return trackerSettings_->getCount(); }
  void setAutoZoomMode(int32_t mode) { autoZoomSettings_->setMode(mode); }
  int32_t getAutoZoomMode() const { return autoZoomSettings_->getMode(); }
  void setAutoZoomLatency(int32_t frames) { autoZoomSettings_->setLatency(frames); }
  void setAutoZoomParameter1(uint8_t value) { autoZoomSettings_->setParameter1(value); }
  void setAutoZoomParameter2(uint8_t value) { autoZoomSettings_->setParameter2(value); }
  void setAutoZoomParameter3(uint8_t value) { autoZoomSettings_->setParameter3(value); }
  void setAutoZoomParameter4(int32_t value);  // clamped to [0, 2147483647]
  void setAutoZoomParameter5(float value);    // clamped to [0, 1]
  void setAutoZoomParameter6(float value);    // clamped to [0, 1]

 private:
  std::unique_ptr<GeneralSettings> generalSettings_;
  std::unique_ptr<LumaMappingSettings> lumaMappingSettings_;
  std::unique_ptr<InfoOverlaySettings> infoOverlaySettings_;
  std::unique_ptr<RegionOverlaySettings> regionOverlaySettings_;
  std::unique_ptr<RadialCorrectionSettings> radialCorrectionSettings_;
  std::unique_ptr<ParallelBranchSettings> parallelBranchSettings_;
  std::unique_ptr<AutoZoomSettings> autoZoomSettings_;
  std::unique_ptr<TrackerLinkedSettings> trackerLinkedSettings_;
  std::unique_ptr<StabilizerSettings> stabilizerSettings_;
  std::unique_ptr<TrackerSettings> trackerSettings_;
  std::unique_ptr<DeviceCalibration> deviceCalibration_;
  std::unique_ptr<PostStageSettings> postStageSettings_;
  std::unique_ptr<SensorGeometry> sensorGeometry_;
  MeshSize meshSize_;
  RenderPlan renderPlan_;
  OutputAllocator outputAllocator_;
  std::optional<std::string> inputDataPath_;
  int32_t renderOutputImage_ = 1;
  int32_t inputCoordinateSystem_ = 0;
  int32_t outputCoordinateSystem_ = 0;
  uint8_t proxySource_ = 0;
  uint32_t proxyTarget_ = 0;
  uint8_t synchronizeResult_ = 1;
  uint8_t sensorLoggerEnabled_ = 0;
  std::optional<std::string> deviceName_;
  uint8_t movementAnalyzerEnabled_ = 1;
  int32_t delayMonitorsEnabled_ = 0;
  float targetFps_ = 30.0f;
  float lensDistortionCorrectionFactor_ = 0.0f;
};

}  // namespace stelmar
