/*
 * Smooths each frame's zoom and virtual camera over a window fed from the post delay, then
 * rewrites the frame's lens correction to match. The window is primed at the start of a stream;
 * after that each call pushes the newest queued frame and takes the mean for the older frame it
 * was handed. The camera's kernel width follows the motion blur, and its correction is limited to
 * the crop. Values must be read from a frame before its zoom and lens slot are overwritten.
 */
#include "stabilizer/StabilizerStepTwoNode.h"

#include "camera/CameraWarp.h"
#include "geometry/FloatTransform3D.h"
#include "graph/FrameHeader.h"
#include "graph/LookAheadFilter.h"
#include "settings/MetaSlots.h"
#include "settings/Settings.h"
#include "stabilizer/CropLimiter.h"
#include "stabilizer/FrameCameraWarp.h"
#include "stabilizer/MotionClassScores.h"
#include "stabilizer/StabilizerCore.h"
#include "stabilizer/StabilizerFrameHistory.h"
#include "stabilizer/TransformHistory.h"

namespace stelmar {
namespace {

float zoomOf(const Frame& frame) {
  const FrameHeader* header = frame.getHeader();
  return usableZoom(header != nullptr ? header->getZoom() : 1.0f);
}

// The virtual camera the first step left: its correction applied to its orientation.
FloatSimilarityTransform3D virtualCameraOf(const Frame& frame) {
  // Without a lens warp the virtual camera is the plain orientation.
  const auto* lens = frame.readMetaEntry<CameraWarp*>(MetaSlots::lensCameraWarp, nullptr);
  const FloatSimilarityTransform3D correction =
      lens != nullptr ? lens->getSimilarity() : FloatSimilarityTransform3D::identity();
  return FloatSimilarityTransform3D::compose(correction, orientationOf(frame));
}

}  // namespace

std::unique_ptr<StabilizerStepTwoNode> StabilizerStepTwoNode::create(Settings& settings, LookAheadFilter* postDelay) {
  if (postDelay == nullptr) return nullptr;
  return std::make_unique<StabilizerStepTwoNode>(settings, postDelay);
}

StabilizerStepTwoNode::StabilizerStepTwoNode(Settings& settings, LookAheadFilter* postDelay)
    : settings_(settings),
      postDelay_(postDelay),
      zoomSmoother_(postDelay != nullptr ? postDelay->getLookAhead() : 0) {
  const int32_t n = getHalfWindow();
  if (settings.getStabilizerSettings().getMode() != StabilizeMode::off) {
    // A null smoother doubles as the switch for mode off: nothing is pushed and finalCorrection
    // returns the frame as it is.
    orientationSmoother_ = std::make_unique<TransformWindowedSmoother>(n);
  }
  const MeshSize mesh = settings.getMeshSize();
  cropLimiter_ = CropLimiter::create(settings.getRenderPlan().uploadsToGpu, mesh.columns, mesh.rows);
  transformHistory_ = std::make_unique<TransformHistory>(settings.getStabilizerSettings().getReduction(), 3);
}

StabilizerStepTwoNode::~StabilizerStepTwoNode() = default;

int32_t StabilizerStepTwoNode::getHalfWindow() const {
  return postDelay_ != nullptr ? postDelay_->getLookAhead() : 0;
}

void StabilizerStepTwoNode::reset() {
  // The empty zoom smoother makes the next apply call prime again, whatever the frame's serial.
  zoomSmoother_.clear();
  if (orientationSmoother_ != nullptr) orientationSmoother_->clear();
  previousRotation_ = Quaternion::identity();
  transformHistory_->reset();
}

void StabilizerStepTwoNode::pushVirtualCamera(const Frame& frame) {
  if (orientationSmoother_ != nullptr && hasCameraSlots(frame)) orientationSmoother_->push(virtualCameraOf(frame));
}

void StabilizerStepTwoNode::prime(const Frame& frame) {
  if (postDelay_ == nullptr) return;
  postDelay_->forEachFutureFrame(
      [this](Frame future) {
        zoomSmoother_.push(zoomOf(future));
        pushVirtualCamera(future);
      },
      frame);
  // The newest frame comes next; padded to 2n values, the window is then full with
  // this frame at its centre.
  const int32_t padded = 2 * getHalfWindow();
  // With n = 2 and frames f0, f1 queued, padding to 4 gives f0 f0 f0 f1; pushing f2 then puts f0
  // at index 2 of five.
  zoomSmoother_.padFront(padded);
  if (orientationSmoother_ != nullptr) orientationSmoother_->padFront(padded);
}

Frame StabilizerStepTwoNode::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header == nullptr) return frame;
  if (header->getSerial() == 0 || zoomSmoother_.isEmpty()) prime(frame);
  const Frame newest = postDelay_ != nullptr ? postDelay_->newestFrame(frame) : frame;
  // Pushed before setZoom, because without a delay newest is this very frame and the window must
  // hold unsmoothed values.
  zoomSmoother_.push(zoomOf(newest));
  header->setZoom(zoomSmoother_.mean(kZoomSigmaRatio));
  return finalCorrection(frame, newest);
}

Frame StabilizerStepTwoNode::finalCorrection(Frame frame, const Frame& newest) {
  if (orientationSmoother_ == nullptr || !hasCameraSlots(frame)) return frame;
  const FrameHeader& header = *frame.getHeader();
  const FloatSimilarityTransform3D orientation = orientationOf(frame);
  // The edits below go to a copy, so pushVirtualCamera still reads the first step's correction
  // when newest is this frame.
  std::unique_ptr<CameraWarp> lens = copyCameraWarp(frame, MetaSlots::lensCameraWarp);
  const auto* sensor = frame.readMetaEntry<CameraWarp*>(MetaSlots::sensorCameraWarp, nullptr);
  const auto* scores = frame.readMetaEntry<MotionClassScores*>(MetaSlots::motionClassScores, nullptr);
  const FloatVector2D size = frame.getSize();
  const float focalLength = header.getFocalLength();

  float ratio = 1.0f / TransformHistory::sigmaDivisorLow;
  if (scores != nullptr) {
    const Quaternion sensorRotation = sensor != nullptr ? sensor->getRotation() : Quaternion::identity();
    // Compares the first step's rotation with the previous frame's final one, so it must run
    // before setRotation replaces the former. The projected image centre gives the motion in
    // pixels; both axes are divided by the width, so 19.2 pixels in a 1920-wide frame become 0.01.
    const Quaternion q = Quaternion::inverse((lens->getRotation() * sensorRotation) *
                                             Quaternion::inverse(previousRotation_));
    const FloatPoint2D p =
        FloatTransform3D::projectPoint2D(Quaternion::toFloatTransform3D(q), {0.0f, 0.0f}, focalLength);
    ratio = transformHistory_->stepTwoSigmaRatio(*scores, {p.x / size.x, p.y / size.x});
  }

  pushVirtualCamera(newest);
  const FloatSimilarityTransform3D smoothed = orientationSmoother_->mean(ratio);
  // Applied to the orientation, this yields the smoothed camera, so it replaces the first step's
  // correction instead of adding to it.
  FloatSimilarityTransform3D correction =
      FloatSimilarityTransform3D::compose(smoothed, FloatSimilarityTransform3D::inverse(orientation));
  // A value that is not finite would otherwise reach the crop limiter and, through
  // previousRotation_, the next frame.
  if (!isFinite(correction)) correction = FloatSimilarityTransform3D::identity();
  lens->setRotation(correction.rotation);
  lens->setTranslation(correction.translation);
  lens->setScaling(correction.scaling);

  const StabilizerSettings& stabilizer = settings_.getStabilizerSettings();
  if (!stabilizerFlagsNoCropLimit(stabilizer.getFlags())) {
    const FloatBox2D crop =
        stabilizerCropBox(stabilizer.getCropFactor(), header.getZoom(), size, frame.getOutputSize());
    cropLimiter_->limit(*lens, size.x, size.y, crop, focalLength);
  }
  // Read after the limiter, so the next frame measures from the correction actually used, and
  // before release empties the pointer.
  previousRotation_ = lens->getRotation();
  return frame.setMetaEntry<CameraWarp*>(MetaSlots::lensCameraWarp, lens.release());
}

}  // namespace stelmar
