/*
 * Gives each frame's lens model a correction and divides the header's focal length by the same
 * scale, so the two stay matched for later readers. apply() measures the automatic scale through
 * autoScale() at its first use and again when the lens pointer changes; otherwise it reuses the
 * cached value.
 */
#include "stabilizer/LensCorrectionNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Debug.h"
#include "camera/Calibration.h"
#include "camera/LensDistortion.h"
#include "graph/FrameHeader.h"
#include "stabilizer/FrameCameraWarp.h"

namespace stelmar {

std::unique_ptr<LensCorrectionNode> LensCorrectionNode::create(const Calibration* calibration, IntVector2D meshSize,
                                                               float correctionFactor) {
  if (calibration == nullptr || !calibration->hasLensDistortion() || calibration->lensDistortion() == nullptr) {
    return nullptr;
  }
  // Widened before multiplying, so a large mesh cannot overflow 32 bits.
  const int64_t area = static_cast<int64_t>(meshSize.x) * meshSize.y;
  if (area != 0 && std::min(meshSize.x, meshSize.y) < 5) Debug::print(kSparseGridMessage, 1);
  return std::make_unique<LensCorrectionNode>(*calibration, meshSize, correctionFactor);
}

float LensCorrectionNode::autoScale(const LensDistortion& lens, FloatVector2D frameSize, IntVector2D meshSize,
                                    float focal) {
  const int32_t columns = meshSize.x, rows = meshSize.y;
  // The tests keep columns - 1 and rows - 1 from being zero divisors; the negated comparison also
  // catches a NaN focal length.
  if (columns < 2 || rows < 2 || !(focal > 0.0f) || !std::isfinite(focal)) return 1.0f;
  const LensCorrection c = LensCorrection::forLens(&lens);
  const float w = frameSize.x, h = frameSize.y;
  float result = FLT_MAX;
  for (int32_t i = columns / 2; i < columns; ++i) {
    for (int32_t j = rows / 2; j < rows; ++j) {
      // Only the last column and last row count: a 5 x 5 mesh leaves five points, from the edge
      // midpoints to the corner.
      if (i != columns - 1 && j != rows - 1) continue;
      const FloatPoint2D p{static_cast<float>(i) / static_cast<float>(columns - 1) * w - w / 2,
                           static_cast<float>(j) / static_cast<float>(rows - 1) * h - h / 2};
      const float length = std::hypot(p.x, p.y);
      if (!(length > 0.0f)) continue;
      const FloatPoint2D u = LensDistortion::undistortPoint(c, {p.x / focal, p.y / focal}, {0.0f, 0.0f}, 1.0f);
      // A point 500 pixels from the centre that lands at 450 gives 0.9; the smallest ratio wins.
      const float ratio = std::hypot(u.x * focal, u.y * focal) / length;
      if (std::isfinite(ratio) && ratio > 0.0f) result = std::min(result, ratio);
    }
  }
  return result == FLT_MAX ? 1.0f : result;
}

Frame LensCorrectionNode::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  const LensDistortion* lens = calibration_->lensDistortion();
  if (header == nullptr || lens == nullptr || !hasCameraSlots(frame)) return frame;
  std::unique_ptr<CameraWarp> warp = copyCameraWarp(frame, MetaSlots::lensCameraWarp);
  // A negative scale means nothing is measured yet, since autoScale() answers only positive
  // values.
  if (cachedScale_ < 0.0f || cachedLens_ != lens) {
    cachedScale_ = autoScale(*lens, frame.getSize(), meshSize_, header->getFocalLength());
  }
  float scale = lens->isAutoScale() ? cachedScale_ : lens->scale();
  // The focal length is divided by it: a calibration's scale of 0 must not make it
  // infinite.
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  warp->setLensCorrection(LensCorrection::create(lens, correctionFactor_, scale));
  cachedLens_ = lens;
  // Divided only after autoScale() has read the undivided value. A scale of 1.25 takes 1000 to
  // 800.
  header->setFocalLength(header->getFocalLength() / scale);
  return frame.setMetaEntry(MetaSlots::lensCameraWarp, static_cast<MetaValue*>(warp.release()));
}

}  // namespace stelmar
