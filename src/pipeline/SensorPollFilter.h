#pragma once

#include "base/DateTime.h"
#include "graph/Node.h"

namespace stelmar {

class MotionSensorSettings;

// The whole graph of a sensor-logging context: no image work, each frame only makes
// every registered orientation provider and acceleration sensor fetch its samples up to
// the frame's time, so that sensors with logging on record them. Frames pass unchanged.
class SensorPollFilter : public FilterNode {
 public:
  explicit SensorPollFilter(MotionSensorSettings& sensors) : sensors_(sensors) {}

  Frame apply(Frame frame) override;

 private:
  MotionSensorSettings& sensors_;
  DateTime lastTime_;
  // Where the next window starts: one tick after the last one ended.
  DateTime nextFrom_;
};

}  // namespace stelmar
