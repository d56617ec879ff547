/*
 * Prepares one frame's inputs for StabilizerCore and stores the corrected lens model back on the
 * frame. It works on copies of the frame's sensor and lens models, cleans the sensor motion,
 * measures the time since the last processed frame and brings the history up to date before the
 * core runs. The history is shared with the core by reference, so the order within apply matters.
 * Frames must arrive in stream order, because path, history and timestamp carry over.
 */
#include "stabilizer/StabilizerNode.h"

#include "base/Debug.h"
#include "camera/CameraWarp.h"
#include "graph/FrameHeader.h"
#include "graph/LookAheadFilter.h"
#include "settings/MetaSlots.h"
#include "settings/Settings.h"
#include "stabilizer/FrameCameraWarp.h"
#include "stabilizer/MotionClassScores.h"

namespace stelmar {

std::unique_ptr<StabilizerNode> StabilizerNode::create(Settings& settings, LookAheadFilter* lookAheadDelay) {
  // In the off mode there is no node at all, so callers must accept null.
  if (settings.getStabilizerSettings().getMode() == StabilizeMode::off) return nullptr;
  return std::make_unique<StabilizerNode>(settings, lookAheadDelay);
}

// Without a look-ahead delay the half window is 0. The core is built in the body because it needs
// the finished history.
StabilizerNode::StabilizerNode(Settings& settings, LookAheadFilter* lookAheadDelay)
    : settings_(settings),
      lookAheadDelay_(lookAheadDelay),
      history_(std::make_unique<StabilizerFrameHistory>(lookAheadDelay != nullptr ? lookAheadDelay->getLookAhead()
                                                                                  : 0)) {
  const MeshSize mesh = settings.getMeshSize();
  core_ = std::make_unique<StabilizerCore>(settings.getStabilizerSettings(), mesh.columns, mesh.rows,
                                           settings.getRenderPlan().uploadsToGpu, *history_);
}

StabilizerNode::~StabilizerNode() = default;

void StabilizerNode::reset() {
  history_->clear();
  core_->reset();
  // Zero ticks mark that there is no previous frame, so the next interval is kFirstIntervalTicks.
  // The emptied history likewise triggers a new prefill.
  previousTimestamp_ = DateTime::fromTicks(0);
}

// Needs a look-ahead delay; apply checks for one. The push that follows in apply then drops the
// oldest entry if the window was filled.
void StabilizerNode::prefillHistory(const Frame& frame) {
  lookAheadDelay_->forEachFutureFrame([this](Frame future) { history_->push(future); }, frame);
  history_->fill();
}

Frame StabilizerNode::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header == nullptr || !hasCameraSlots(frame)) return frame;
  const StabilizerSettings& stabilizer = settings_.getStabilizerSettings();
  const int32_t mode = stabilizer.getMode();

  std::unique_ptr<CameraWarp> sensor = copyCameraWarp(frame, MetaSlots::sensorCameraWarp);
  const auto* flow = frame.readMetaEntry<CameraWarp*>(MetaSlots::opticalFlowMotion, nullptr);
  // Only the similarity comes from the optical flow; the rows of the sensor model stay. The change
  // is made on the local copy, so the history, which copies the frame's own slot, does not see it.
  if (mode == StabilizeMode::opticalFlow && flow != nullptr) {
    sensor->setTranslation(flow->getTranslation());
    sensor->setScaling(flow->getScaling());
    sensor->setRotation(flow->getRotation());
  }
  if (!isFinite(sensor->getSimilarity())) {
    // A gyroscope or host that delivers NaN or infinity must not poison the path,
    // which every later frame builds on.
    Debug::print("StabilizerNode: the sensor camera model is not a finite number; the identity is used", 4);
    sensor->setRotation(Quaternion::identity());
    sensor->setTranslation(FloatVector3D::zero());
    sensor->setScaling(1.0f);
  }
  if (mode == StabilizeMode::opticalFlow && !readGraphMeta<bool>(MetaSlots::opticalFlowReset, false)) {
    setGraphMeta<bool>(MetaSlots::opticalFlowReset, true);
  }

  std::unique_ptr<CameraWarp> lens = copyCameraWarp(frame, MetaSlots::lensCameraWarp);
  const auto* scores = frame.readMetaEntry<MotionClassScores*>(MetaSlots::motionClassScores, nullptr);

  const FloatVector2D frameSize = frame.getSize();
  const FloatVector2D outputSize = frame.getOutputSize();
  // Both sides must be positive; otherwise the frame's own size stands in, for which the scale is
  // 1.
  const FloatVector2D shape = outputSize.x > 0.0f && outputSize.y > 0.0f ? outputSize : frameSize;
  const float scale = outputScale(frameSize, shape);

  const DateTime timestamp = header->getTimestamp();
  // Frames that returned early above do not update the timestamp, so the next interval spans the
  // gap they leave.
  lastInterval_ = previousTimestamp_.ticks() != 0 ? DateTime::difference(timestamp, previousTimestamp_)
                                                  : TimeSpan::fromTicks(kFirstIntervalTicks);
  previousTimestamp_ = timestamp;

  if (lookAheadDelay_ != nullptr) {
    // The first frame of a stream, and the first after a reset, see the whole queue;
    // otherwise the window would lag the current frame until it refilled.
    if (header->getSerial() == 0 || history_->isEmpty()) prefillHistory(frame);
    // Must come before process, where a look-ahead path filter reads the window.
    history_->push(lookAheadDelay_->newestFrame(frame));
  }

  // process changes the lens model in place, so its return value is not needed, and the same
  // object is then handed to the frame.
  core_->process(*sensor, *lens, frameSize, shape, stabilizer.getCropFactor(), scale, header->getZoom(),
                 header->getFocalLength(), lastInterval_, scores);
  return frame.setMetaEntry<CameraWarp*>(MetaSlots::lensCameraWarp, lens.release());
}

}  // namespace stelmar
