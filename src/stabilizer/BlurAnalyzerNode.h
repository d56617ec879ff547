#pragma once

#include <cstdint>
#include <memory>

#include "geometry/Box2D.h"
#include "graph/Node.h"
#include "stabilizer/BlurModel.h"

namespace stelmar {

class Calibration;
class CameraWarp;
class RasterYuv420Semiplanar;
class Settings;

// A filter that owns a blur model over the calibration's schedule and tone table.
class BlurModelNode : public FilterNode {
 public:
  // The calibration must hold a schedule; it and the settings outlive the node.
  BlurModelNode(const Settings* settings, const Calibration& calibration);

 protected:
  const Settings* settings_;
  BlurModel blurModel_;
};

// Measures the mean brightness of the part of each input image that the stabilized
// output shows and writes into the frame header the exposure time and sensitivity that
// bring it to mid-grey without visible motion blur at the frame's measured shake.
class BlurAnalyzerNode : public BlurModelNode {
 public:
  static constexpr int32_t kTargetBrightness = 128;

  // A node when the stabilizer's motion blur reduction is 1 and the settings' calibration
  // holds both an exposure-gain schedule and a lookup table; otherwise none, the missing
  // tables reported at level 4.
  static std::unique_ptr<BlurAnalyzerNode> create(const Settings* settings);

  BlurAnalyzerNode(const Settings* settings, const Calibration& calibration);

  Frame apply(Frame frame) override;

  // The box of the output's size around the image centre, shifted against the lens
  // centre's offset as far as the crop margin allows; centred coordinates.
  static IntBox2D measurementBox(const CameraWarp* lens, float focalLength, float cropFactor, FloatVector2D size);
  // max(mean, 1) of the luma bytes sampled every stepFraction x width pixels (at least
  // every pixel) over the box placed in the image, one pixel right of its left edge, and
  // clipped to the image; 0 when no sample lies inside the image.
  static int32_t meanLuma(const RasterYuv420Semiplanar& image, IntBox2D box, float stepFraction);

  int32_t measureMode() const { return measureMode_; }
  float centreBoxFraction() const { return centreBoxFraction_; }
  float stepFraction() const { return stepFraction_; }
  const BlurModel& blurModel() const { return blurModel_; }

 private:
  // Modes 1 and 2 (a full-resolution centre box, a weighted measure) are never selected.
  int32_t measureMode_ = 0;
  float centreBoxFraction_ = 0.05f;
  float stepFraction_ = 0.01f;
};

}  // namespace stelmar
