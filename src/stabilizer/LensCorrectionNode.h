#pragma once

#include <cstdint>
#include <memory>

#include "geometry/Point2D.h"
#include "graph/Node.h"

namespace stelmar {

class Calibration;
class LensDistortion;

// Puts the device's lens, with the correction strength and scale, into each frame's lens
// camera model and shortens the header focal length by the scale. An automatic scale
// is computed for the lens the calibration holds and kept until that lens changes.
class LensCorrectionNode : public FilterNode {
 public:
  static constexpr const char* kSparseGridMessage =
      "Using sparse grid together with lens correction, result may be unreliable.";

  // A node only when the calibration has a lens distortion. A mesh whose smaller side
  // is below 5 (and whose area is not 0) is reported once, here.
  static std::unique_ptr<LensCorrectionNode> create(const Calibration* calibration, IntVector2D meshSize,
                                                    float correctionFactor);

  LensCorrectionNode(const Calibration& calibration, IntVector2D meshSize, float correctionFactor)
      : calibration_(&calibration), meshSize_(meshSize), correctionFactor_(correctionFactor) {}

  Frame apply(Frame frame) override;

  // The largest scale that keeps the undistorted border of the mesh's lower-right
  // quadrant inside the frame; 1.0 where no border point can be measured (a mesh of
  // one column or row, a focal length that is not a positive number).
  static float autoScale(const LensDistortion& lens, FloatVector2D frameSize, IntVector2D meshSize, float focal);

  float cachedScale() const { return cachedScale_; }

 private:
  const Calibration* calibration_;
  IntVector2D meshSize_;
  float correctionFactor_;
  float cachedScale_ = -1.0f;
  const LensDistortion* cachedLens_ = nullptr;
};

}  // namespace stelmar
