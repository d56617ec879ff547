/*
 * Owns the feature settings and works out what follows from them together. The constructor creates
 * each feature's object, which is why the reference getters dereference without a null test; the
 * device calibration alone starts out null. A render mode becomes a plan once, when it is set,
 * while the delays and needsImageMotion are computed from the current feature modes at each call,
 * so a mode change leaves nothing to refresh.
 */
#include "settings/Settings.h"

#include <algorithm>

#include "settings/Clamp.h"
#include "base/Debug.h"
#include "draw/Image.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"

namespace stelmar {

Settings::Settings()
    : generalSettings_(std::make_unique<GeneralSettings>()),
      lumaMappingSettings_(std::make_unique<LumaMappingSettings>()),
      infoOverlaySettings_(std::make_unique<InfoOverlaySettings>()),
      regionOverlaySettings_(std::make_unique<RegionOverlaySettings>()),
      radialCorrectionSettings_(std::make_unique<RadialCorrectionSettings>()),
      parallelBranchSettings_(std::make_unique<ParallelBranchSettings>()),
      autoZoomSettings_(std::make_unique<AutoZoomSettings>()),
      trackerLinkedSettings_(std::make_unique<TrackerLinkedSettings>()),
      stabilizerSettings_(std::make_unique<StabilizerSettings>()),
      trackerSettings_(std::make_unique<TrackerSettings>()),
      postStageSettings_(std::make_unique<PostStageSettings>()),
      sensorGeometry_(std::make_unique<SensorGeometry>()) {
  // Also fills the mesh size, which would otherwise stay 0 by 0 instead of 11 by 21.
  setRenderMode(static_cast<int32_t>(RenderMode::openGl));
  setInputCoordinateSystem(0);
  setOutputCoordinateSystem(0);
  setRenderOutputImage(1);
  setProxySource(0);
  setSynchronizeResult(1);
  setProxyTarget(0);
  setInputDataPath(std::nullopt);
  setSensorLoggerEnabled(0);
  setOutputAllocator(&Settings::defaultOutputAllocator);
  setDeviceName(std::nullopt);
  setMovementAnalyzerFlag(1);
  setLensDistortionCorrectionFactor(0.0f);
}

// The resets are written out because members would otherwise be destroyed in reverse declaration
// order, with the calibration going before the general settings.
Settings::~Settings() {
  // The general settings go first: they release the registered sensors, which may
  // still refer to the calibration.
  generalSettings_.reset();
  lumaMappingSettings_.reset();
  infoOverlaySettings_.reset();
  radialCorrectionSettings_.reset();
  regionOverlaySettings_.reset();
  parallelBranchSettings_.reset();
  trackerLinkedSettings_.reset();
  autoZoomSettings_.reset();
  stabilizerSettings_.reset();
  trackerSettings_.reset();
  postStageSettings_.reset();
  deviceCalibration_.reset();
  sensorGeometry_.reset();
}

// A pointer obtained earlier from getDeviceCalibration must not be used after this call.
void Settings::setDeviceCalibration(std::unique_ptr<DeviceCalibration> calibration) {
  deviceCalibration_ = std::move(calibration);
}

void Settings::setSensorGeometry(std::unique_ptr<SensorGeometry> geometry) {
  if (!geometry) {
    Debug::error("Settings need a sensor geometry");
  }
  sensorGeometry_ = std::move(geometry);
}

Ref<Image> Settings::defaultOutputAllocator(const Frame& frame) {
  FrameHeader* header = frame.getHeader();
  Image* input = header != nullptr ? header->getInputImage() : nullptr;
  return input != nullptr ? input->create(input->size()) : nullptr;
}

// Mode 0 uploads and reads back, mode 3 uploads and fences, and mode 4 only locks the host's
// buffers. An unknown mode such as 7 still gets uploadsToGpu and the 11 by 21 mesh, but its
// context kind is none, so isKnown is what tells it apart.
RenderPlan RenderPlan::derive(int32_t mode) {
  RenderPlan plan;
  plan.mode = mode;
  const bool cpu = mode == static_cast<int32_t>(RenderMode::cpu);
  plan.uploadsToGpu = !cpu;
  plan.readsBackRasterOutput = mode == static_cast<int32_t>(RenderMode::openGl);
  plan.locksGraphicBuffers = cpu;
  plan.fencesRender = mode == static_cast<int32_t>(RenderMode::openGlYuvOptimized);
  switch (mode) {
    case static_cast<int32_t>(RenderMode::openGl): plan.imageContext = ImageContextKind::openGl; break;
    case static_cast<int32_t>(RenderMode::openGlYuvOptimized):
      plan.imageContext = ImageContextKind::openGlYuvOptimized;
      break;
    case static_cast<int32_t>(RenderMode::cpu): plan.imageContext = ImageContextKind::cpu; break;
    default: plan.imageContext = ImageContextKind::none; break;
  }
  plan.meshSize = cpu ? MeshSize{9, 33} : MeshSize{11, 21};
  return plan;
}

// Overwrites an earlier setMeshSize, so a custom mesh has to be set after the mode.
void Settings::setRenderMode(int32_t mode) {
  renderPlan_ = RenderPlan::derive(mode);
  meshSize_ = renderPlan_.meshSize;
}

void Settings::setLensDistortionCorrectionFactor(float factor) {
  lensDistortionCorrectionFactor_ = clampSetting(factor, 0.0f, 1.0f);
}

void Settings::setStabilizerReduction(float value) {
  stabilizerSettings_->setReduction(clampSetting(value, 0.0f, 1.0f));
}

// With the stabilizer on, a latency of 30 splits into 27 frames here and 3 in postDelay; a latency
// of 10 gives 0 here and 10 there.
int32_t Settings::lookAheadDelay() const {
  return stabilizerSettings_->getMode() != StabilizeMode::off ? stabilizerSettings_->getLookAheadCount() : 0;
}

int32_t Settings::postDelay() const {
  return stabilizerSettings_->getMode() != StabilizeMode::off ? stabilizerSettings_->getPostDelay() : 0;
}

int32_t Settings::autoZoomDelay() const {
  return autoZoomSettings_->getMode() != 0 ? autoZoomSettings_->getLatency() : 0;
}

int32_t Settings::getLatency() const {
  // The stabilizer's whole latency equals lookAheadDelay plus postDelay, because the post delay is
  // defined as the remainder. Latency 30 with an auto zoom latency of 5 gives 35.
  const int32_t stabilizer =
      stabilizerSettings_->getMode() != StabilizeMode::off ? stabilizerSettings_->getLatency() : 0;
  return stabilizer + autoZoomDelay();
}

bool Settings::needsImageMotion() const {
  // The gyro modes do not count here, and of the tracker modes only 2 does.
  return stabilizeModeUsesOpticalFlow(stabilizerSettings_->getMode()) || trackerSettings_->getMode() == 2 ||
         parallelBranchSettings_->getMode() != 0 || trackerLinkedSettings_->getMode() != 0;
}

// A set bit selects an overlay and the second argument is the value it gets, so 0x220 with 0
// switches off the stabilizer and first auto zoom overlays and leaves the others as they were.
void Settings::setOverlays(uint64_t flags, uint8_t on) {
  const uint32_t low = static_cast<uint32_t>(flags);
  if ((low & OverlayFlags::stabilizer) != 0) stabilizerSettings_->setOverlay(on);
  if ((low & OverlayFlags::autoZoomFirst) != 0) autoZoomSettings_->setFirstOverlay(on);
  if ((low & OverlayFlags::autoZoomSecond) != 0) autoZoomSettings_->setSecondOverlay(on);
  if ((low & OverlayFlags::tracker) != 0) trackerSettings_->setOverlay(on);
  if ((low & OverlayFlags::autoZoomThird) != 0) autoZoomSettings_->setThirdOverlay(on);
}

void Settings::setAutoZoomParameter4(int32_t value) { autoZoomSettings_->setParameter4(std::max(value, 0)); }

void Settings::setAutoZoomParameter5(float value) {
  autoZoomSettings_->setParameter5(clampSetting(value, 0.0f, 1.0f));
}

void Settings::setAutoZoomParameter6(float value) {
  autoZoomSettings_->setParameter6(clampSetting(value, 0.0f, 1.0f));
}

}  // namespace stelmar
