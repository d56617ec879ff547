/*
 * Accumulates sensor warps into a pose that replaces the orientation slot's translation, and its
 * rotation in modes that need no gyroscope. Beside it, the regulator turns accelerometer and image
 * motion into a correlation factor and a quality factor, both smoothed over time, whose product
 * update returns. It compares consecutive frames, so frames must arrive in time order; reset
 * starts a new sequence.
 */
#include "stabilizer/TranslationRegulator.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraWarp.h"
#include "graph/FrameHeader.h"
#include "sensors/SensorKinds.h"
#include "settings/MetaSlots.h"
#include "settings/MotionSensorSettings.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/FrameCameraWarp.h"

namespace stelmar {
namespace {

// The step is scaled by elapsed time: dt = tau covers about 63 % of the way to b, dt = 0 none.
float smooth(float a, float b, float dt, float tau) { return a + (b - a) * (1.0f - std::exp(-dt / tau)); }

}  // namespace

TranslationRegulator::TranslationRegulator(AccelerationSensor* accelerometer, bool useAccelerometer)
    : accelerometer_(useAccelerometer ? accelerometer : nullptr) {}

void TranslationRegulator::reset() {
  lastVelocity_ = {0.0f, 0.0f};
  lastTime_ = DateTime();
  shortWindows_.clear();
  longWindows_.clear();
}

float TranslationRegulator::update(const FrameHeader& header, FloatVector2D translation, float quality) {
  // The time reference lies half the exposure plus half the readout after the timestamp, so
  // intervals run from mid-frame to mid-frame.
  const DateTime middle = header.getTimestamp() + TimeSpan::divide(header.getExposureTime(), 2) +
                          TimeSpan::divide(header.getRollingShutterTime(), 2);
  // Zero ticks means no previous frame: such a call only stores its time and returns the factors
  // unchanged.
  if (lastTime_.ticks() != 0) {
    const TimeSpan dt = middle - lastTime_;
    const auto dtTicks = static_cast<float>(dt.ticks());
    if (accelerometer_ != nullptr && dt.ticks() > 0) {
      FloatVector3D a = FloatVector3D::zero();
      const std::unique_ptr<AccelerationMeasurements> set = accelerometer_->fetchMeasurements(lastTime_, dt);
      if (!set->samples().empty()) {
        for (const AccelerationMeasurement& s : set->samples()) a = a + s.vector();
        a = a / static_cast<float>(set->samples().size());
      }
      const float seconds = dtTicks / static_cast<float>(TimeUnits::kTicksPerSecond);
      const FloatVector2D velocity{translation.x / seconds, translation.y / seconds};
      const FloatVector2D imageAcceleration{(velocity.x - lastVelocity_.x) / seconds,
                                            (velocity.y - lastVelocity_.y) / seconds};
      shortWindows_.add({-a.x, -a.y}, imageAcceleration);
      // The long windows take means of the short ones, and only from nine pairs on.
      if (shortWindows_.count() > kMinimumSamples) {
        longWindows_.add(shortWindows_.first().mean(), shortWindows_.second().mean());
      }
      if (longWindows_.isFull()) {
        // A focal length of 1500 multiplies the slope by 15000 before it is clamped.
        float r = longWindows_.regressionFirstOnSecond() / (kNormalisation / header.getFocalLength());
        r = std::isnan(r) ? 0.0f : std::clamp(r, 0.0f, 1.0f);
        correlationFactor_ = smooth(correlationFactor_, r, dtTicks, kCorrelationTime);
      }
      lastVelocity_ = velocity;
    } else {
      // Without an accelerometer the rating rests on quality alone.
      correlationFactor_ = 1.0f;
    }
    const float q = std::isnan(quality) ? 0.0f : std::clamp(quality, 0.0f, 1.0f);
    qualityFactor_ = smooth(qualityFactor_, q, dtTicks, kQualityTime);
  }
  lastTime_ = middle;
  return correlationFactor_ * qualityFactor_;
}

std::unique_ptr<TranslationRegulatorNode> TranslationRegulatorNode::create(const StabilizerSettings& stabilizer,
                                                                           MotionSensorSettings& sensors) {
  const int32_t mode = stabilizer.getMode();
  if (!stabilizeModeRegulatesTranslation(mode)) return nullptr;
  // A sensor that is missing or of another type casts to null, which the regulator takes as no
  // accelerometer.
  return std::make_unique<TranslationRegulatorNode>(
      !stabilizeModeRequiresGyro(mode), dynamic_cast<AccelerationSensor*>(sensors.getAccelerationSensor()));
}

TranslationRegulatorNode::TranslationRegulatorNode(bool regulatesRotation, AccelerationSensor* accelerometer)
    : regulatesRotation_(regulatesRotation), regulator_(accelerometer, !regulatesRotation) {}

void TranslationRegulatorNode::reset() {
  pose_ = FloatSimilarityTransform3D::identity();
  lastTime_ = DateTime();
  regulator_.reset();
}

Frame TranslationRegulatorNode::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header == nullptr || !hasCameraSlots(frame)) return frame;
  if (frame.getMetaEntry(MetaSlots::focusObject) == nullptr) regulator_.update(*header, {0.0f, 0.0f}, 0.0f);
  lastTime_ = header->getTimestamp();
  const auto* warp = frame.readMetaEntry<CameraWarp*>(MetaSlots::sensorCameraWarp, nullptr);
  // A frame without a sensor warp keeps the pose reached so far.
  if (warp != nullptr) pose_ = FloatSimilarityTransform3D::compose(warp->getSimilarity(), pose_);
  // The slot's scaling is kept, and its rotation too unless regulatesRotation_ is set.
  FloatSimilarityTransform3D o =
      frame.readMetaEntry(MetaSlots::orientation, FloatSimilarityTransform3D::identity());
  o.translation = pose_.translation;
  if (regulatesRotation_) o.rotation = pose_.rotation;
  return frame.setMetaEntry(MetaSlots::orientation, o);
}

}  // namespace stelmar
