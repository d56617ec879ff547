#pragma once

#include <memory>

#include "base/DateTime.h"
#include "geometry/Quaternion.h"
#include "graph/Node.h"

namespace stelmar {

class MotionSensorSettings;
class RelativeOrientationProvider;
class StabilizerSettings;

// Turns the gyroscope into one camera rotation per frame: the rotation between the
// previous frame's centre instant and this one's goes, inverted, into the sensor camera
// model; the accumulated orientation since the first frame goes into the orientation
// slot, and bit 0 of the frame flags (an int32_t) marks the frame as gyro-measured.
// While the movement analyzer sees a tripod the frame's rotation is left as it is.
class GyroOrientationNode : public FilterNode {
 public:
  static constexpr int32_t kGyroMeasuredFlag = 1;

  // A node only in the stabilize modes that need a gyroscope, with a rotation provider.
  static std::unique_ptr<GyroOrientationNode> create(const StabilizerSettings& stabilizer,
                                                     MotionSensorSettings& sensors);

  explicit GyroOrientationNode(RelativeOrientationProvider& provider) : provider_(&provider) {}

  Frame apply(Frame frame) override;
  // The orientation starts again from identity; the next frame is still measured from
  // the last frame before the reset.
  void flush() override { reset(); }
  void reset() { orientation_ = Quaternion::identity(); }

  Quaternion orientation() const { return orientation_; }
  DateTime lastCentreTime() const { return lastCentreTime_; }

 private:
  RelativeOrientationProvider* provider_;
  DateTime lastCentreTime_;
  // Whether lastCentreTime belongs to a frame this node has seen.
  bool hasCentreTime_ = false;
  Quaternion orientation_ = Quaternion::identity();
};

}  // namespace stelmar
