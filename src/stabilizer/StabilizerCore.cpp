/*
 * Computes one frame's correction by passing the lens model through a path filter, an optional
 * reduction toward the identity and a crop limiter. The filter is chosen once at construction,
 * while flags and mode are read again from the settings on each call. cameraModel_ links the
 * frames: the filter reads the previous correction from it, and the finished one is written back
 * as the last step. Calls must therefore follow frame order.
 */
#include "stabilizer/StabilizerCore.h"

#include <cmath>

#include "base/Debug.h"
#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "geometry/FloatTransform3D.h"
#include "settings/StabilizerSettings.h"
#include "stabilizer/CropLimiter.h"
#include "stabilizer/LookAheadPathFilter.h"
#include "stabilizer/PathFilter.h"
#include "stabilizer/StabilizerFrameHistory.h"
#include "stabilizer/TransformHistory.h"

namespace stelmar {
namespace {

// The order of the tests is the priority. The pass-through flag beats every mode, and the
// optical-flow and translation modes get the crop-aware filter even when a look-ahead count is
// set. The count only decides between the two remaining filters.
std::unique_ptr<PathFilter> choosePathFilter(const StabilizerSettings& settings,
                                             const StabilizerFrameHistory& history) {
  const int32_t mode = settings.getMode();
  if (stabilizerFlagsPassThrough(settings.getFlags())) return std::make_unique<PassThroughPathFilter>();
  if (stabilizeModeUsesOpticalFlow(mode)) return std::make_unique<CropAwarePathFilter>();
  if (stabilizeModeRegulatesTranslation(mode)) return std::make_unique<CropAwarePathFilter>();
  if (settings.getLookAheadCount() < 1) return std::make_unique<SmoothingPathFilter>();
  return std::make_unique<LookAheadPathFilter>(history);
}

// Replaces only the similarity; rows and lens correction of the model stay as they are.
void setSimilarity(CameraWarp& model, FloatSimilarityTransform3D transform) {
  model.setRotation(transform.rotation);
  model.setTranslation(transform.translation);
  model.setScaling(transform.scaling);
}

bool isFiniteFloat(float v) { return std::isfinite(v); }

}  // namespace

bool isFinite(FloatSimilarityTransform3D t) {
  return isFiniteFloat(t.rotation.w) && isFiniteFloat(t.rotation.x) && isFiniteFloat(t.rotation.y) &&
         isFiniteFloat(t.rotation.z) && isFiniteFloat(t.translation.x) && isFiniteFloat(t.translation.y) &&
         isFiniteFloat(t.translation.z) && isFiniteFloat(t.scaling);
}

float outputScale(FloatVector2D frameSize, FloatVector2D outputSize) {
  // Written as negated comparisons so that a NaN size also gives 1. For a 1600 x 1200 frame and an
  // 800 x 400 output the result is min(2, 3) = 2.
  if (!(outputSize.x > 0.0f) || !(outputSize.y > 0.0f)) return 1.0f;
  return std::fmin(frameSize.x / outputSize.x, frameSize.y / outputSize.y);
}

float usableZoom(float zoom) { return std::isfinite(zoom) && zoom > 0.0f ? zoom : 1.0f; }

FloatBox2D stabilizerCropBox(float cropFactor, float zoom, FloatVector2D frameSize, FloatVector2D outputSize) {
  const bool hasOutput = outputSize.x > 0.0f && outputSize.y > 0.0f;
  const FloatVector2D shape = hasOutput ? outputSize : frameSize;
  // With crop factor 0.75, zoom 1 and the sizes 1600 x 1200 and 800 x 400, the factor is 0.75 x 1
  // x 2 = 1.5 and the box 1200 x 600.
  const float factor = cropFactor * usableZoom(zoom) * outputScale(frameSize, shape);
  return FloatBox2D::createAround({0.0f, 0.0f}, shape * factor);
}

StabilizerCore::StabilizerCore(const StabilizerSettings& settings, int32_t meshColumns, int32_t meshRows,
                               bool gpuRenderMode, const StabilizerFrameHistory& history)
    : settings_(settings),
      pathFilter_(choosePathFilter(settings, history)),
      cropLimiter_(CropLimiter::create(gpuRenderMode, meshColumns, meshRows)),
      cameraModel_(std::make_unique<CameraWarp>()),
      transformHistory_(std::make_unique<TransformHistory>(settings.getReduction(), 3)) {}

StabilizerCore::~StabilizerCore() = default;

void StabilizerCore::reset() {
  pathFilter_->reset();
  transformHistory_->reset();
}

CameraWarp& StabilizerCore::process(const CameraWarp& sensor, CameraWarp& lens, FloatVector2D frameSize,
                                    FloatVector2D outputSize, float cropFactor, float scale, float zoom,
                                    float focalLength, TimeSpan dt, const MotionClassScores* scores) {
  const float w = frameSize.x;
  const float h = frameSize.y;
  // outputSize and scale are used as given, so the caller must pass a real size and the matching
  // scale. For an 800 x 400 output at scale 2 and a crop of 0.5, the crop box is 800 x 400, but
  // the filter box is held at 0.6 and becomes 960 x 480.
  const float cropZoom = cropFactor * usableZoom(zoom);
  lastCropBox_ = FloatBox2D::createAround({0.0f, 0.0f}, outputSize * (cropZoom * scale));
  lastFilterBox_ =
      FloatBox2D::createAround({0.0f, 0.0f}, outputSize * (std::fmax(cropZoom, kMinimumFilterBoxFactor) * scale));

  // The rows must be in place before the path filter runs, because it can measure room with the
  // lens model's rows. Outside the gyro modes the lens model keeps the rotation rows it came with.
  if (stabilizeModeRequiresGyro(settings_.getMode())) {
    lens.setRotationRows(TransformSequence::inverse(sensor.getRotationRows()));
  }
  lens.setTranslationRows(TransformSequence::inverse(sensor.getTranslationRows()));

  CameraWarp& out = pathFilter_->apply(sensor, lens, *cameraModel_, w, h, lastFilterBox_, focalLength, dt);

  if (scores != nullptr) {
    // cameraModel_ still holds the previous frame's correction here. The rotation is turned into
    // the shift of the image centre in pixels, and both coordinates are divided by the width so
    // that they share one unit: (96, 48) at width 1920 becomes (0.05, 0.025).
    const Quaternion q = Quaternion::inverse((out.getRotation() * sensor.getRotation()) *
                                             Quaternion::inverse(cameraModel_->getRotation()));
    const FloatPoint2D p =
        FloatTransform3D::projectPoint2D(Quaternion::toFloatTransform3D(q), {0.0f, 0.0f}, focalLength);
    const float m = transformHistory_->measure(*scores, {p.x / w, p.y / w});
    // m is the share of the way toward the identity: 0.25 removes about a quarter of the
    // correction. Zero or NaN leaves it alone.
    if (m > 0.0f) {
      setSimilarity(out, FloatSimilarityTransform3D::interpolate(out.getSimilarity(),
                                                                 FloatSimilarityTransform3D::identity(), m));
    }
  }

  // Tested before the limiter and before the correction is stored, since a NaN kept in
  // cameraModel_ would enter the next frame's filter.
  if (!isFinite(out.getSimilarity())) {
    // A focal length or frame size that is not a usable number leaves nothing to
    // correct with; the frame keeps its own view.
    Debug::print("StabilizerCore: the correction is not a number; the frame is left uncorrected", 4);
    setSimilarity(out, FloatSimilarityTransform3D::identity());
  }

  // Set first so that a frame without the limit does not report an earlier frame's factor.
  lastLimitFactor_ = 1.0f;
  if (!stabilizerFlagsNoCropLimit(settings_.getFlags())) {
    lastLimitFactor_ = cropLimiter_->limit(out, w, h, lastCropBox_, focalLength);
  }
  // Stored after limiting, so the next frame starts from the correction really returned.
  setSimilarity(*cameraModel_, out.getSimilarity());
  return out;
}

}  // namespace stelmar
