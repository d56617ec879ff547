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
  // A window ends half way to the next frame, estimated from the last interval; the
  // first frame, with no previous one, gets half of a nominal 33-tick interval.
  const TimeSpan half = lastTime_.ticks() != 0 ? DateTime::difference(t, lastTime_) / 2 : TimeSpan::fromTicks(33) / 2;
  const DateTime to = DateTime::add(t, half);
  lastTime_ = t;
  // Windows tile time: the fetches include both ends, so each starts one tick after the
  // previous one ended, and no sample between two frames is skipped or fetched twice.
  // A frame whose window would end before that (a repeated or earlier timestamp, or a
  // shorter interval than the last) has nothing new to poll.
  if (DateTime::lessThan(to, nextFrom_)) return frame;
  const DateTime from = nextFrom_;
  nextFrom_ = DateTime::add(to, TimeSpan::fromTicks(1));
  for (MotionSensor* sensor : sensors_.getSensors()) {
    if (auto* provider = dynamic_cast<RelativeOrientationProvider*>(sensor)) {
      provider->getRelativeOrientation(from, to);
    } else if (auto* acceleration = dynamic_cast<AccelerationSensor*>(sensor)) {
      acceleration->measurementsBetween(from, DateTime::difference(to, from));
    }
  }
  return frame;
}

}  // namespace stelmar
