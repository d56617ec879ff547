#pragma once

#include <cstdint>
#include <memory>

#include "graph/Node.h"

namespace stelmar {

class GeneralSettings;
class LensPositionSensor;
class MotionSensorSettings;
class RelativeOrientationProvider;
class StabilizerSettings;

// Gives each frame's sensor camera model one rotation per band of rows, measured by the
// gyroscope across the rolling-shutter readout relative to the frame's centre instant
// (mid-exposure of the middle row), so that the warp can undo the readout's skew.
class GyroRowsNode : public FilterNode {
 public:
  // A node only in the gyro stabilize modes, with gyro rows enabled and a rotation
  // provider; one band per mesh row gap.
  static std::unique_ptr<GyroRowsNode> create(const StabilizerSettings& stabilizer, const GeneralSettings& general,
                                              MotionSensorSettings& sensors, int32_t meshRows);

  // rows bands (rows + 1 rotations); fewer than 1 band is taken as 1.
  GyroRowsNode(RelativeOrientationProvider& provider, int32_t rows);

  Frame apply(Frame frame) override;
  int32_t rows() const { return rows_; }

 private:
  RelativeOrientationProvider* provider_;
  int32_t rows_;
};

// The same for the translations of an optically stabilised lens, sampled across the
// readout and divided by the frame's zoom.
class LensShiftRowsNode : public FilterNode {
 public:
  // A node only with lens-shift rows enabled and a lens-position sensor.
  static std::unique_ptr<LensShiftRowsNode> create(const GeneralSettings& general, MotionSensorSettings& sensors,
                                                   int32_t meshRows);

  LensShiftRowsNode(LensPositionSensor& sensor, int32_t rows);

  Frame apply(Frame frame) override;
  int32_t rows() const { return rows_; }

 private:
  LensPositionSensor* sensor_;
  int32_t rows_;
  bool zoomReported_ = false;
};

}  // namespace stelmar
