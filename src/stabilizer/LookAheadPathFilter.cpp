/*
 * Computes a smoothing rotation for the current frame from the orientations around it. filter()
 * first stores the lens and geometry that the fit tests read, then derives the follow correction,
 * then the hold correction that is blended against it, and finally mixes both by camera motion and
 * remaining margin. The sigma ratio, its recent measurements and the two weights carry over
 * between frames, so sudden changes in the measurements are spread over several frames.
 */
#include "stabilizer/LookAheadPathFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "math/Scalar.h"
#include "stabilizer/StabilizerFrameHistory.h"

namespace stelmar {
namespace {

// Eases with zero slope at both ends: 0.25 gives about 0.156 and 0.5 gives 0.5.
float smoothstep(float t) {
  const float c = scalar::clamp(t, 0.0f, 1.0f);
  return c * c * (3.0f - 2.0f * c);
}

float ramp(float low, float high, float x) { return scalar::clamp((x - low) / (high - low), 0.0f, 1.0f); }

// A component with no margin left is infinitely far unless it has no angle either.
float marginQuotient(float angle, float margin) {
  // The sign of the angle is kept, as the caller squares the quotient. Infinity there drives the
  // hold share to 0, while 0 / 0 would have made it NaN.
  if (margin > 0.0f) return angle / margin;
  return angle == 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
}

}  // namespace

LookAheadPathFilter::LookAheadPathFilter(const StabilizerFrameHistory& history) : history_(history) {
  const int32_t n = history.windowSize();
  if (n > kLongWindow) {
    kernelSize_ = kLongKernelSize;
    // Kernel and fit history together span the window plus one: 61 frames give 31 and 31. The
    // short case does the same before rounding to odd: 40 frames give 24, then 25, beside 17.
    fitHistoryLength_ = n + 1 - kLongKernelSize;
  } else {
    fitHistoryLength_ = kShortFitHistoryLength;
    // Kernels are odd; a window below the fit history's length still gets one weight.
    kernelSize_ = std::max(1, n + 1 - kShortFitHistoryLength);
    if (kernelSize_ % 2 == 0) ++kernelSize_;
  }
  fitHistory_ = FloatVectorList(fitHistoryLength_);
  motionWindow_ = std::min(motionWindow_, n);
}

void LookAheadPathFilter::reset() {
  fitHistory_.clear();
  followWeight_ = 0.0f;
  holdWeight_ = 0.0f;
  sigmaRatioSet_ = false;
  PathFilter::reset();
}

// A window of 61 with a kernel of 31 gives 45, whose kernel covers indices 30 to 60.
int32_t LookAheadPathFilter::fitIndex() const { return history_.windowSize() - kernelSize_ / 2 - 1; }

LensCorrection LookAheadPathFilter::lens() const {
  return lensModel_ != nullptr ? lensModel_->getLensCorrection() : LensCorrection::none();
}

std::array<FloatPoint2D, 8> LookAheadPathFilter::fitPoints() const {
  const FloatBox2D crop = FloatBox2D::scaleAroundCenter(geometry_.box, kFitCropScale);
  return {FloatBox2D::leftBottom(crop),  FloatPoint2D{FloatBox2D::left(crop), FloatBox2D::top(crop)},
          FloatBox2D::rightTop(crop),    FloatBox2D::rightBottom(crop),
          FloatBox2D::leftCenter(crop),  FloatBox2D::rightCenter(crop),
          FloatBox2D::topCenter(crop),   FloatBox2D::bottomCenter(crop)};
}

bool LookAheadPathFilter::insideFrame(const std::vector<FloatPoint2D>& sources) const {
  // The box is centred on the origin because mapped points are measured from the frame centre.
  const FloatBox2D frame = FloatBox2D::createFromValues(-geometry_.width / 2.0f, -geometry_.height / 2.0f,
                                                        geometry_.width, geometry_.height);
  return std::all_of(sources.begin(), sources.end(),
                     [&frame](FloatPoint2D p) { return FloatBox2D::contains(frame, p); });
}

bool LookAheadPathFilter::correctionFits(Quaternion q, CameraWarp& model) const {
  // The model is borrowed: its rotation is replaced for the test and put back before returning.
  const Quaternion saved = model.getRotation();
  model.setRotation(q);
  const std::array<FloatPoint2D, 8> points = fitPoints();
  const bool fits = insideFrame(model.inverseMapPoints(points, geometry_.focalLength));
  model.setRotation(saved);
  return fits;
}

bool LookAheadPathFilter::correctionFits(Quaternion q, InvertedRowsModel& rows) const {
  const std::array<FloatPoint2D, 8> points = fitPoints();
  return insideFrame(rows.inverseMapPoints(points, q, lens(), geometry_.focalLength));
}

bool LookAheadPathFilter::fitsWithSigmaRatio(int32_t k, float ratio, InvertedRowsModel& scratch) const {
  const float size = static_cast<float>(kernelSize_);
  // The ratio scales sigma by the kernel size, so 31 weights at 2.0 use a sigma of 62, close to a
  // plain average.
  const FloatVectorList kernel = FloatVectorList::gaussianKernel(kernelSize_, size * ratio);
  const FloatSimilarityTransform3D mean = history_.orientations().windowedMean(k, kernel);
  return correctionFits(mean.rotation * Quaternion::inverse(history_.orientation(k).rotation), scratch);
}

// Tries the maximum first, then bisects below it, which relies on narrower kernels fitting
// whenever a wider one does. The candidate starts at 1.0 and moves by 0.5, 0.25 and so on down to
// 1/128. If no candidate fits, the last one, 1/128, is returned untested, so the sigma stays above
// zero.
float LookAheadPathFilter::largestFittingSigmaRatio(int32_t k) const {
  InvertedRowsModel& scratch = history_.invertedRows(k);
  if (fitsWithSigmaRatio(k, kMaxSigmaRatio, scratch)) return kMaxSigmaRatio;
  float candidate = kMaxSigmaRatio / 2.0f;
  float best = 0.0f;
  for (int32_t i = 0; i < kSigmaSearchSteps; ++i) {
    const bool fits = fitsWithSigmaRatio(k, candidate, scratch);
    const float step = kMaxSigmaRatio / std::ldexp(1.0f, i + 2);
    if (fits) {
      best = candidate;
      candidate += step;
    } else {
      candidate -= step;
    }
  }
  return best > 0.0f ? best : candidate;
}

Quaternion LookAheadPathFilter::followCorrection(float* target) {
  // Near the start of a stream or after a reset the history may hold fewer frames than
  // the window; every index is then clamped to the entries present.
  const int32_t k = std::min(fitIndex(), history_.count() - 1);
  const float r = largestFittingSigmaRatio(k);
  // Adding before trimming keeps at least one entry, which the get(0) below needs.
  fitHistory_.add(r);
  if (fitHistory_.count() > fitHistoryLength_) fitHistory_.removeIndex(0);

  const int32_t count = fitHistory_.count();
  float minValue = fitHistory_.get(0);
  int32_t minIndex = 0;
  for (int32_t i = 1; i < count; ++i) {
    if (fitHistory_.get(i) < minValue) {
      minValue = fitHistory_.get(i);
      minIndex = i;
    }
  }
  // A minimum in the older half gives an offset of 0 and full speed. With 31 entries half is 15,
  // so a minimum at index 20 gives u = 1 - 5/16 = 0.6875, and one just added at index 30 gives
  // 0.0625. The speed u never reaches 0.
  const int32_t half = (count - 1) / 2;
  const int32_t offset = std::max(minIndex - half, 0);
  const float s = std::min(minValue, kMaxSigmaRatio);
  const float u = 1.0f - static_cast<float>(offset) / static_cast<float>(count - half);

  if (sigmaRatioSet_) {
    const float d = std::fabs(s - sigmaRatio_) * u;
    // Widening is capped at 0.008 a frame, while narrowing covers half of the gap times u. At u =
    // 1 a target of 0.5 takes 1.0 to 0.75, but a target of 1.0 takes 0.5 only to 0.508.
    if (s > sigmaRatio_) {
      sigmaRatio_ = std::min(sigmaRatio_ + std::min(d, kMaxSigmaRatioRise), s);
    } else {
      sigmaRatio_ = std::max(sigmaRatio_ - d * 0.5f, s);
    }
  } else {
    sigmaRatio_ = s;
    sigmaRatioSet_ = true;
  }
  *target = s;

  const float size = static_cast<float>(kernelSize_);
  // The fit was measured at index k, but the smoothed ratio is applied around the centre index,
  // the frame being corrected.
  const FloatVectorList kernel = FloatVectorList::gaussianKernel(kernelSize_, sigmaRatio_ * size);
  const FloatSimilarityTransform3D mean = history_.orientations().windowedMean(history_.centreIndex(), kernel);
  return mean.rotation * Quaternion::inverse(path_.rotation);
}

Quaternion LookAheadPathFilter::holdOrFollowCorrection(Quaternion previousVirtual, Quaternion follow) {
  // Equals previousVirtual times the inverse of path_.rotation, so applying it to path_.rotation
  // gives back the previous virtual orientation.
  const Quaternion hold = Quaternion::inverse(path_.rotation * Quaternion::inverse(previousVirtual));
  const int32_t h = history_.halfWindow();
  const int32_t c = history_.centreIndex();
  int32_t held = 0;
  // Each frame ahead keeps the rows it was given when it entered the history; only the
  // rotation to test is new in each frame.
  for (int32_t j = 1; j <= h - 1; ++j) {
    const Quaternion holdAhead =
        Quaternion::inverse(history_.orientation(c + j).rotation * Quaternion::inverse(previousVirtual));
    // Failures do not end the count: the share of frames that fit matters, not the length of the
    // first run.
    if (correctionFits(holdAhead, history_.invertedRows(c + j))) ++held;
  }
  const Quaternion e = hold * Quaternion::inverse(follow);
  const FloatVector3D margins =
      cropAngularMargins(geometry_.width, geometry_.height, geometry_.box, geometry_.focalLength) *
      kHoldMarginFraction;
  const float qx = marginQuotient(Quaternion::getAngleX(e), margins.x);
  const float qy = marginQuotient(Quaternion::getAngleY(e), margins.y);
  const float qz = marginQuotient(Quaternion::getAngleZ(e), margins.z);
  // Up to 0.45 the distance costs nothing, at 0.725 it halves the hold share, and from 1, which is
  // 70 % of the margin on a single axis, it removes it. With 15 of 20 frames held, 0.725 gives
  // 0.375.
  const float distance = std::sqrt(qx * qx + qy * qy + qz * qz);
  // With fewer than two frames ahead there is nothing to count the held ones against.
  const float g = h >= 2 ? (1.0f - smoothstep(ramp(kHoldDistanceStart, 1.0f, distance))) *
                               static_cast<float>(held) / static_cast<float>(h - 1)
                         : 0.0f;
  // Closes half the gap each frame: from 0 toward 1 it goes 0.5, 0.75, 0.875.
  holdWeight_ += (g - holdWeight_) * kHoldWeightRate;
  return Quaternion::slerp(hold, follow, 1.0f - holdWeight_);
}

float LookAheadPathFilter::cameraMotion() const {
  const int32_t n = history_.count();
  const int32_t c = history_.centreIndex();
  // The clamp needs n of at least 1, which filter() ensures by returning early on an empty
  // history.
  const int32_t from = std::clamp(c - motionWindow_ / 2, 0, n - 1);
  const int32_t to = std::clamp(c + motionWindow_ / 2, 0, n - 1);
  FloatVector3D sum = FloatVector3D::zero();
  for (int32_t i = from; i <= to; ++i) {
    const Quaternion q = history_.sensorWarp(i).getRotation();
    // Signed angles are summed, so shake of +0.01 and -0.01 cancels while a steady turn remains.
    sum = sum + FloatVector3D{Quaternion::getAngleX(q), Quaternion::getAngleY(q), Quaternion::getAngleZ(q)};
  }
  const FloatVector3D mean = sum / static_cast<float>(to - from + 1);
  return smoothstep(ramp(kMotionLow, kMotionHigh, FloatVector3D::norm(mean)));
}

FloatSimilarityTransform3D LookAheadPathFilter::filter(FloatSimilarityTransform3D previousVirtual, float frameWidth,
                                                       float frameHeight, FloatBox2D box, float focalLength,
                                                       TimeSpan, const CameraWarp& lens) {
  // Set before any helper runs. The pointer is kept after the call, so the lens model must still
  // exist for a later fit test from outside.
  lensModel_ = &lens;
  geometry_ = {frameWidth, frameHeight, box, focalLength};
  if (history_.isEmpty()) {
    // Nothing to look at: hold, like the pass-through filter.
    return FloatSimilarityTransform3D::create(
        FloatVector3D::zero(), Quaternion::inverse(path_.rotation * Quaternion::inverse(previousVirtual.rotation)),
        1.0f);
  }
  float s = kMaxSigmaRatio;
  const Quaternion follow = followCorrection(&s);
  const Quaternion holdOrFollow = holdOrFollowCorrection(previousVirtual.rotation, follow);
  float target = cameraMotion();
  if (kUseMarginTerm) {
    // Uses the recent minimum s, not the smoothed ratio: 2.0 adds no pull, 1.9 asks for a weight
    // of at least 0.5, and 1.8 or less asks for full following.
    target = std::max(target, 1.0f - smoothstep(ramp(kMarginTermStart * kMaxSigmaRatio, kMaxSigmaRatio, s)));
  }
  // Moves 8 % of the gap each frame: from 0 toward 1 it goes 0.08, then 0.1536.
  followWeight_ += (target - followWeight_) * kFollowWeightRate;
  return FloatSimilarityTransform3D::create(FloatVector3D::zero(),
                                            Quaternion::slerp(holdOrFollow, follow, followWeight_), 1.0f);
}

}  // namespace stelmar
