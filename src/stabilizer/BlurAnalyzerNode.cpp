/*
 * Measures the brightness of the picture area that will survive the crop and turns it into a
 * suggested exposure time and sensitivity in the frame header. For each frame, apply finds a
 * raster image, places the measurement box with the lens entry, averages the luma inside it and
 * hands the mean and the motion scores to the blur model. The model carries its hold level from
 * call to call, so frames must pass through one node in time order. A frame that cannot be
 * measured leaves both the header's outputs and the model untouched.
 */
#include "stabilizer/BlurAnalyzerNode.h"

#include <algorithm>
#include <cmath>

#include "base/Debug.h"
#include "camera/Calibration.h"
#include "camera/CameraWarp.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/GpuImage.h"
#include "graph/FrameHeader.h"
#include "math/Saturate.h"
#include "settings/MetaSlots.h"
#include "settings/Settings.h"
#include "stabilizer/MotionClassScores.h"

namespace stelmar {
namespace {

// Truncated toward zero, saturating; NaN reads as 0.
int32_t truncated(float value) { return value == value ? saturateToInt32(std::trunc(value)) : 0; }

}  // namespace

BlurModelNode::BlurModelNode(const Settings* settings, const Calibration& calibration)
    : settings_(settings), blurModel_(calibration.exposureGainSchedule(), calibration.lookupTable()) {}

std::unique_ptr<BlurAnalyzerNode> BlurAnalyzerNode::create(const Settings* settings) {
  if (settings == nullptr || settings->getStabilizerSettings().getMotionBlurReduction() != 1) return nullptr;
  // The cast gives null for a missing calibration as well as for one of another kind, so the
  // single null test below covers both.
  const auto* calibration = dynamic_cast<const Calibration*>(settings->getDeviceCalibration());
  if (calibration == nullptr || !calibration->hasExposureGainSchedule() || !calibration->hasLookupTable()) {
    Debug::print(
        "BlurAnalyzerNode: motion blur reduction needs a calibration with an exposure-gain schedule and a lookup "
        "table; no exposure is suggested",
        4);
    return nullptr;
  }
  return std::make_unique<BlurAnalyzerNode>(settings, *calibration);
}

BlurAnalyzerNode::BlurAnalyzerNode(const Settings* settings, const Calibration& calibration)
    : BlurModelNode(settings, calibration) {}

IntBox2D BlurAnalyzerNode::measurementBox(const CameraWarp* lens, float focalLength, float cropFactor,
                                          FloatVector2D size) {
  const FloatPoint2D p = lens != nullptr ? lens->mapPoint({0.0f, 0.0f}, focalLength) : FloatPoint2D{0.0f, 0.0f};
  // The margin is what the crop leaves free on each side: 1920x1080 at a crop factor of 0.75 gives
  // 240 and 135. A lens offset of (300, -30) then puts the centre at (-240, 30), with x stopped by
  // its margin, and the box measures 1440x810.
  const FloatVector2D margin = size * ((1.0f - cropFactor) / 2.0f);
  // A crop factor above 1 gives a negative margin; the bounds are ordered so that the
  // clamp stays defined, and the box, larger than the image, is clipped when sampled.
  auto shift = [](float offset, float m) {
    const float bound = std::fabs(m);
    // NaN fails the self-comparison and becomes no shift, since clamp would pass it through.
    return offset == offset ? std::clamp(-offset, -bound, bound) : 0.0f;
  };
  const IntPoint2D centre{truncated(shift(p.x, margin.x)), truncated(shift(p.y, margin.y))};
  const FloatVector2D output = size * cropFactor;
  return IntBox2D::createAround(centre, IntVector2D{truncated(output.x), truncated(output.y)});
}

int32_t BlurAnalyzerNode::meanLuma(const RasterYuv420Semiplanar& image, IntBox2D box, float stepFraction) {
  const RasterMonochrome& luma = *image.luma();
  const int64_t width = luma.width();
  const int64_t height = luma.height();
  if (width <= 0 || height <= 0) return 0;
  // At a fraction of 0.01 a 1920-pixel row is sampled every 19 pixels, and rows use the same step.
  // The lower bound of 1 keeps the divisions below defined for tiny images.
  const int64_t step = std::max<int64_t>(1, truncated(stepFraction * static_cast<float>(width)));
  const int64_t cx = IntBox2D::center(box).x;
  const int64_t cy = IntBox2D::center(box).y;
  const int64_t boxWidth = box.size.x;
  const int64_t boxHeight = box.size.y;
  // The box in image coordinates (C halvings, toward zero), clipped to the image.
  const int64_t left = std::max<int64_t>(0, cx + (width - boxWidth) / 2);
  const int64_t top = std::max<int64_t>(0, cy + (height - boxHeight) / 2);
  // The right edge is counted from the unclipped left edge, so clipping one side does not move the
  // other. A box 2400 wide on a 1920 image runs from -240 to 2160 and is cut to 0 and 1920.
  const int64_t right = std::min(width, cx + (width - boxWidth) / 2 + boxWidth);
  const int64_t bottom = std::min(height, cy + (height - boxHeight) / 2 + boxHeight);
  if (right <= left || bottom <= top) return 0;
  const int64_t firstColumn = left + 1;
  int64_t columns = (right - left) / step;
  // Sampling starts one pixel in, so at a step of 1 the last column would be the one
  // past the right edge.
  if (columns > 0 && firstColumn + (columns - 1) * step >= width) {
    // For a box covering all of a 1920-pixel row at step 1, columns 1 to 1919 remain, which makes
    // 1919 samples instead of 1920.
    columns = firstColumn < width ? (width - 1 - firstColumn) / step + 1 : 0;
  }
  const int64_t rows = (bottom - top) / step;
  if (rows <= 0 || columns <= 0) return 0;
  int64_t sum = 0;
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* row = luma.row(static_cast<int32_t>(top + r * step));
    for (int64_t c = 0; c < columns; ++c) sum += row[firstColumn + c * step];
  }
  // A black image gives 1, because 0 is kept for "nothing sampled" and makes apply skip the frame.
  return static_cast<int32_t>(std::max<int64_t>(sum / (rows * columns), 1));
}

Frame BlurAnalyzerNode::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header == nullptr) return frame;
  Image* input = header->getInputImage();
  // Holds the read-back image until the end of the method; raster is only a bare pointer into it.
  Ref<RasterImage> readBack;
  const RasterYuv420Semiplanar* raster = dynamic_cast<const RasterYuv420Semiplanar*>(input);
  if (raster == nullptr) {
    if (auto* gpu = dynamic_cast<GpuYuv420Semiplanar*>(input); gpu != nullptr) {
      readBack = gpu->toRasterDefault();
      raster = dynamic_cast<const RasterYuv420Semiplanar*>(readBack.get());
    }
  }
  // Other kinds of input have no luma plane to measure; the header keeps its outputs.
  if (raster == nullptr) return frame;

  const auto* lens = dynamic_cast<const CameraWarp*>(frame.getMetaEntry(MetaSlots::lensCameraWarp));
  const IntBox2D box = measurementBox(lens, header->getFocalLength(),
                                      settings_->getStabilizerSettings().getCropFactor(), frame.getSize());
  const int32_t measured = meanLuma(*raster, box, stepFraction_);
  // Returning before the model is called also means that the frame does not run down the hold.
  if (measured == 0) return frame;

  // Without scores both figures stay 0, which the model takes as no shake, though a hold from
  // earlier frames still applies.
  float variance = 0.0f;
  float drift = 0.0f;
  if (const auto* scores = dynamic_cast<const MotionClassScores*>(frame.getMetaEntry(MetaSlots::motionClassScores));
      scores != nullptr) {
    variance = scores->variance;
    drift = scores->drift;
  }
  float gain = 0.0f;
  TimeSpan exposure;
  // The model splits the brightness-corrected light but judges blur by the uncorrected light, so a
  // dark picture alone does not change the blur decision.
  blurModel_.chooseExposureFromImage(&gain, &exposure, kTargetBrightness, measured,
                                     static_cast<float>(header->getSensitivity()), header->getExposureTime(),
                                     variance, drift);
  header->setOutputSensitivity(saturateToInt32(std::round(gain)));
  header->setOutputExposureTime(exposure);
  return frame;
}

}  // namespace stelmar
