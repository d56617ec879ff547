#include "pipeline/SensorPollFilter.h"

#include "settings/MotionSensorSettings.h"
#include "graph/FrameHeader.h"
#include "sensors/OrientationProviders.h"
#include "sensors/SensorKinds.h"

namespace stelmar {

Frame SensorPollFilter::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header == nullptr) return frame;
  const DateTime t = header->getTimestamp();
  // Windows are centred between frames; the first frame, with no previous one, gets
  // half of a nominal 33-tick interval.
  const TimeSpan half = lastTime_.ticks() != 0 ? DateTime::difference(t, lastTime_) / 2 : TimeSpan::fromTicks(33) / 2;
  const DateTime from = DateTime::add(lastTime_, half);
  const DateTime to = DateTime::add(t, half);
  for (MotionSensor* sensor : sensors_.getSensors()) {
    if (auto* provider = dynamic_cast<RelativeOrientationProvider*>(sensor)) {
      provider->getRelativeOrientation(from, to);
    } else if (auto* acceleration = dynamic_cast<AccelerationSensor*>(sensor)) {
      acceleration->measurementsBetween(from, DateTime::difference(to, from));
    }
  }
  lastTime_ = t;
  return frame;
}

}  // namespace stelmar
