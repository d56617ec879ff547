/*
 * Measures each frame's rotation over the interval since the previous frame's centre and stores it
 * in the frame's slots. apply() carries the last centre instant and the accumulated orientation
 * from call to call, so its result depends on frames arriving in stream order. Frames without a
 * header or camera slots pass through and leave that state unchanged.
 */
#include "stabilizer/GyroOrientationNode.h"

#include "camera/CameraWarp.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "graph/FrameHeader.h"
#include "sensors/OrientationProviders.h"
#include "settings/MetaSlots.h"
#include "settings/MotionSensorSettings.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/FrameCameraWarp.h"
#include "stabilizer/MotionClassScores.h"

namespace stelmar {

std::unique_ptr<GyroOrientationNode> GyroOrientationNode::create(const StabilizerSettings& stabilizer,
                                                                 MotionSensorSettings& sensors) {
  // dynamic_cast turns a null provider, or one of another kind, into null, so one test covers
  // both.
  auto* provider = dynamic_cast<RelativeOrientationProvider*>(sensors.getRotationProvider());
  if (provider == nullptr || !stabilizeModeRequiresGyro(stabilizer.getMode())) return nullptr;
  return std::make_unique<GyroOrientationNode>(*provider);
}

Frame GyroOrientationNode::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header == nullptr || !hasCameraSlots(frame)) return frame;
  // An exposure of 10 ms and a rolling shutter time of 20 ms put the centre 15 ms after the
  // timestamp.
  const DateTime t = header->getTimestamp() + TimeSpan::divide(header->getExposureTime(), 2) +
                     TimeSpan::divide(header->getRollingShutterTime(), 2);
  // The first frame, and the first this node sees, measure an empty interval: anything
  // else would integrate from the start of time.
  if (header->getSerial() == 0 || !hasCentreTime_) lastCentreTime_ = t;

  std::unique_ptr<CameraWarp> warp = copyCameraWarp(frame, MetaSlots::sensorCameraWarp);
  const auto* scores = frame.readMetaEntry<MotionClassScores*>(MetaSlots::motionClassScores, nullptr);
  const MotionClass motion = scores == nullptr ? MotionClass::moving : scores->argmax();
  if (motion != MotionClass::tripod) {
    warp->setRotation(Quaternion::inverse(provider_->getRelativeOrientation(lastCentreTime_, t)));
  }
  // Read before release() empties the pointer. A tripod frame still accumulates the rotation its
  // model already held.
  const Quaternion rotation = warp->getRotation();
  frame = frame.setMetaEntry(MetaSlots::sensorCameraWarp, static_cast<MetaValue*>(warp.release()));

  const int32_t flags = frame.readMetaEntry<int32_t>(MetaSlots::frameFlags, 0);
  frame = frame.setMetaEntry<int32_t>(MetaSlots::frameFlags, flags | kGyroMeasuredFlag);

  // Advances on tripod frames too, so the next interval never spans more than one step.
  lastCentreTime_ = t;
  hasCentreTime_ = true;
  orientation_ = rotation * orientation_;

  FloatSimilarityTransform3D o =
      frame.readMetaEntry(MetaSlots::orientation, FloatSimilarityTransform3D::identity());
  o.rotation = orientation_;
  return frame.setMetaEntry(MetaSlots::orientation, o);
}

}  // namespace stelmar
