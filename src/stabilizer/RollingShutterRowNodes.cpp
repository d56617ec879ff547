/*
 * Two filter nodes sample a sensor across a frame's readout and store the samples as rows on a
 * fresh copy of the frame's sensor camera model. Both derive the readout interval from the frame
 * header in the same way and ask for one sample more than there are bands. They replace only their
 * own kind of row, rotation or translation, so both can work on the same frame. A frame without a
 * header or camera slots passes through unchanged.
 */
#include "stabilizer/RollingShutterRowNodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "camera/TransformSequence.h"
#include "graph/FrameHeader.h"
#include "sensors/OrientationProviders.h"
#include "settings/GeneralSettings.h"
#include "settings/MotionSensorSettings.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/FrameCameraWarp.h"

namespace stelmar {
namespace {

// The instants of row 0 and of the last row: mid-exposure of each, the step a whole
// number of ticks.
struct Readout {
  DateTime start;
  DateTime end;
};

// rows must be at least 1, which both constructors ensure. Because the step is whole ticks, the
// end can miss the full shutter time slightly: 1000 ticks over 3 rows give a step of 333 and an
// end at start + 999.
Readout readoutOf(const FrameHeader& header, int32_t rows) {
  const DateTime start = header.getTimestamp() + TimeSpan::divide(header.getExposureTime(), 2);
  const TimeSpan step = TimeSpan::divide(header.getRollingShutterTime(), rows);
  return {start, start + TimeSpan::multiply(step, rows)};
}

}  // namespace

std::unique_ptr<GyroRowsNode> GyroRowsNode::create(const StabilizerSettings& stabilizer,
                                                   const GeneralSettings& general, MotionSensorSettings& sensors,
                                                   int32_t meshRows) {
  // The cast yields null both for a missing provider and for one of another kind, so one test
  // covers both. The node keeps a plain pointer, so the provider must outlive it.
  auto* provider = dynamic_cast<RelativeOrientationProvider*>(sensors.getRotationProvider());
  if (provider == nullptr || !stabilizeModeRequiresGyro(stabilizer.getMode()) || general.getGyroRowsEnabled() == 0) {
    return nullptr;
  }
  // Bands lie between mesh rows: 9 mesh rows give 8 bands and 9 rotations.
  return std::make_unique<GyroRowsNode>(*provider, meshRows - 1);
}

GyroRowsNode::GyroRowsNode(RelativeOrientationProvider& provider, int32_t rows)
    : provider_(&provider), rows_(std::max(rows, 1)) {}

Frame GyroRowsNode::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header == nullptr || !hasCameraSlots(frame)) return frame;
  const Readout readout = readoutOf(*header, rows_);
  // The centre is taken from the undivided shutter time, so the rounding of the band step does not
  // move it.
  const DateTime centre = readout.start + TimeSpan::divide(header->getRollingShutterTime(), 2);
  std::vector<Quaternion> rotations = provider_->getRelativeOrientations(centre, readout.start, readout.end, rows_ + 1);
  for (Quaternion& q : rotations) q = Quaternion::inverse(q);
  std::unique_ptr<CameraWarp> warp = copyCameraWarp(frame, MetaSlots::sensorCameraWarp);
  const FloatVector2D size = frame.getSize();
  warp->setRotationRows(TransformSequence::fromRotations(rotations, size.x, size.y));
  // release() gives up ownership here; the model now travels as the frame's meta entry.
  return frame.setMetaEntry(MetaSlots::sensorCameraWarp, static_cast<MetaValue*>(warp.release()));
}

std::unique_ptr<LensShiftRowsNode> LensShiftRowsNode::create(const GeneralSettings& general,
                                                             MotionSensorSettings& sensors, int32_t meshRows) {
  auto* sensor = dynamic_cast<LensPositionSensor*>(sensors.getLensPositionSensor());
  if (sensor == nullptr || general.getLensShiftRowsEnabled() == 0) return nullptr;
  return std::make_unique<LensShiftRowsNode>(*sensor, meshRows - 1);
}

LensShiftRowsNode::LensShiftRowsNode(LensPositionSensor& sensor, int32_t rows)
    : sensor_(&sensor), rows_(std::max(rows, 1)) {}

Frame LensShiftRowsNode::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header == nullptr || !hasCameraSlots(frame)) return frame;
  const Readout readout = readoutOf(*header, rows_);
  std::vector<FloatVector3D> positions =
      sensor_->samplePositions(readout.start, readout.end, static_cast<size_t>(rows_) + 1);
  float zoom = header->getZoom();
  // The zoom is the host's value and the positions are divided by it: a zoom that is
  // not a positive number would make every row NaN or infinite.
  if (!(zoom > 0.0f) || !std::isfinite(zoom)) {
    // The warning is printed once per node, while the replacement by 1 happens on each affected
    // frame.
    if (!zoomReported_) {
      Debug::print(format("LensShiftRowsNode: zoom %f is not a positive number, 1.0 is used", zoom), 4);
      zoomReported_ = true;
    }
    zoom = 1.0f;
  }
  // A shift of 3 at zoom 2 is stored as 1.5.
  for (FloatVector3D& p : positions) p = p / zoom;
  std::unique_ptr<CameraWarp> warp = copyCameraWarp(frame, MetaSlots::sensorCameraWarp);
  const FloatVector2D size = frame.getSize();
  warp->setTranslationRows(TransformSequence::fromTranslations(positions, size.x, size.y));
  return frame.setMetaEntry(MetaSlots::sensorCameraWarp, static_cast<MetaValue*>(warp.release()));
}

}  // namespace stelmar
