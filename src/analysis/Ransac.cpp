/*
 * Estimates the motion of a frame from point pairs by fitting models to random samples and
 * refitting on the largest inlier set. Estimation::estimate turns features into two parallel point
 * arrays and hands them to its Ransac objects in the order the constructor pushed them, stopping
 * at the first result with enough inliers. Each Ransac keeps its buffers and random state between
 * runs, and Estimation keeps the inverted row transforms of one call for the previous points of a
 * later one, so frames must be passed in order.
 */
#include "analysis/Ransac.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include "camera/CameraWarp.h"
#include "geometry/FloatTransform3D.h"

namespace stelmar {

namespace {

// The remainder stays below 60,000,000, so the cast to 32 bits loses nothing; 61.5 s past the
// epoch gives 1,500,000.
uint32_t ransacSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<uint32_t>(micros % 60000000);
}

}  // namespace

// The range 0 to 0 is only a placeholder; run sets the real one before it draws.
RansacSamples::RansacSamples(uint32_t seed) : random(0, 0, seed) { reserve(8); }

// All five buffers grow together, so the size of chosen speaks for the rest. They do not shrink,
// so readers must stop at the current pair count, not at end().
void RansacSamples::reserve(int32_t n) {
  const size_t size = static_cast<size_t>(n);
  if (chosen.size() >= size) return;
  chosen.resize(size);
  selectedPrevious.resize(size);
  selectedCurrent.resize(size);
  inliers.resize(size);
  bestInliers.resize(size);
}

Ransac::Ransac(std::unique_ptr<EstimationModel> model, int32_t maxIterations, float confidence)
    : Ransac(std::move(model), maxIterations, confidence, ransacSeed()) {}

Ransac::Ransac(std::unique_ptr<EstimationModel> model, int32_t maxIterations, float confidence, uint32_t seed)
    : model_(std::move(model)), maxIterations_(maxIterations), confidence_(confidence), samples_(seed) {}

// The chance that a sample holds an outlier is p = 1 - w^s, and the result is the count at which
// p^count falls to 1 - confidence. With w = 0.5, s = 2 and confidence 0.99, p is 0.75 and -4.605 /
// -0.288 rounds to 16.
int32_t Ransac::updateIterations(double w, int32_t s, int32_t maxIterations) const {
  double p = 1.0 - std::pow(w, s);
  // NaN (no ratio at all) is taken as the worst case: no sample is ever all inliers.
  if (std::isnan(p)) p = 1.0;
  // Keeps log(p) finite and below zero; p = 0 would give minus infinity and p = 1 a division by
  // zero.
  p = std::clamp(p, static_cast<double>(FLT_EPSILON), 1.0 - FLT_EPSILON);
  const float failure = 1.0f - confidence_;
  const double a = failure > FLT_EPSILON ? std::log(failure) : std::log(FLT_EPSILON);
  const double b = std::log(p);
  // Both logarithms are negative, so this is a / b >= maxIterations, tested without dividing.
  if (a <= static_cast<double>(maxIterations) * b) return maxIterations;
  const double needed = std::round(a / b);
  return static_cast<int32_t>(std::clamp(needed, 0.0, static_cast<double>(maxIterations)));
}

// The buffer may be longer than the last run, so count cuts off what lies beyond its pairs.
std::vector<uint8_t> Ransac::bestInliers() const {
  return std::vector<uint8_t>(samples_.bestInliers.begin(), samples_.bestInliers.begin() + samples_.count);
}

EstimationResult Ransac::run(int32_t n, const FloatPoint2D* previous, const FloatPoint2D* current,
                             float focalLength) {
  // Reset ahead of the early returns, so that the accessors describe this run even when its input
  // is refused.
  lastHypotheses_ = 0;
  samples_.count = 0;
  EstimationResult result = EstimationResult::none();
  if (n < 1) return result;
  samples_.reserve(n);
  samples_.count = n;
  std::fill(samples_.bestInliers.begin(), samples_.bestInliers.begin() + n, 0);
  // Capping the sample at n also lets the marking loop end, since it needs s distinct indices out
  // of n.
  const int32_t s = std::min(n, model_->sampleSize());
  if (n < model_->minPoints() || maxIterations_ < 1 || s < 1) return result;

  int32_t best = 0;
  int32_t iterations = maxIterations_;
  samples_.random.setRange(0, n - 1);
  for (int32_t i = 0; i < iterations; ++i) {
    ++lastHypotheses_;
    std::fill(samples_.chosen.begin(), samples_.chosen.begin() + n, 0);
    // A repeated index is drawn again and not counted: with s = 2, the draws 3, 3, 1 mark 3 and 1.
    for (int32_t marked = 0; marked < s;) {
      const int32_t k = samples_.random.next();
      if (samples_.chosen[static_cast<size_t>(k)] == 0) {
        samples_.chosen[static_cast<size_t>(k)] = 1;
        ++marked;
      }
    }
    int32_t selected = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (samples_.chosen[static_cast<size_t>(k)] == 0) continue;
      samples_.selectedPrevious[static_cast<size_t>(selected)] = previous[k];
      samples_.selectedCurrent[static_cast<size_t>(selected)] = current[k];
      ++selected;
    }
    const std::optional<FloatSimilarityTransform3D> hypothesis =
        model_->estimate(s, samples_.selectedPrevious.data(), samples_.selectedCurrent.data(), focalLength);
    if (!hypothesis) continue;
    const FloatTransform3D m = FloatSimilarityTransform3D::toFloatTransform3D(*hypothesis);
    int32_t c = 0;
    for (int32_t k = 0; k < n; ++k) {
      const bool inlier = model_->isInlier(m, previous[k], current[k], focalLength);
      samples_.inliers[static_cast<size_t>(k)] = inlier ? 1 : 0;
      c += inlier ? 1 : 0;
    }
    // A hypothesis needs at least s inliers and must beat the best so far; on a tie the earlier
    // one stays.
    if (c > std::max(best, s - 1)) {
      std::copy(samples_.inliers.begin(), samples_.inliers.begin() + n, samples_.bestInliers.begin());
      // Each update has a larger c than the one before, so the limit can only stay or fall, though
      // it is computed from maxIterations_ each time.
      iterations = updateIterations(static_cast<double>(c) / static_cast<double>(n), s, maxIterations_);
      best = c;
    }
  }
  // The count reported is that of the winning hypothesis; inliers are not counted again for the
  // refit. If the refit fails the result stays none, while the mask is kept.
  if (best > 0) {
    int32_t selected = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (samples_.bestInliers[static_cast<size_t>(k)] == 0) continue;
      samples_.selectedPrevious[static_cast<size_t>(selected)] = previous[k];
      samples_.selectedCurrent[static_cast<size_t>(selected)] = current[k];
      ++selected;
    }
    const std::optional<FloatSimilarityTransform3D> refit =
        model_->estimate(selected, samples_.selectedPrevious.data(), samples_.selectedCurrent.data(), focalLength);
    if (refit) result = EstimationResult::create(*refit, selected, model_->kind());
  }
  return result;
}

Estimation::Estimation(bool strict, int32_t level) : Estimation(strict, level, ransacSeed()) {}

Estimation::Estimation(bool strict, int32_t level, uint32_t seed)
    : strict_(strict), level_(std::max(level, 0)), previousRows_(TransformSequence::identity()) {
  // The seeds of the lower models stay what they were before the richer one was added.
  if (level_ >= 2) {
    ransacs_.push_back(std::make_unique<Ransac>(std::make_unique<PerspectiveNPoint>(), 110, 0.99f, seed + 2));
  }
  if (level_ >= 1) ransacs_.push_back(std::make_unique<Ransac>(std::make_unique<Similarity2D>(), 110, 0.99f, seed));
  ransacs_.push_back(std::make_unique<Ransac>(std::make_unique<Translation2D>(), 80, 0.99f, seed + 1));
}

EstimationResult Estimation::estimate(const FeatureList& features, FloatTransform2D previousTransform,
                                      FloatTransform2D currentTransform, float focalLength, const CameraWarp& warp) {
  EstimationResult result = EstimationResult::none();
  const int32_t total = features.count();
  // Written as a negated comparison so that a NaN diameter is refused too.
  if (total < kMinFeatures || !(features.diameter() >= kMinDiameter)) return result;
  std::unique_ptr<TransformSequence> rows = TransformSequence::inverse(warp.getRotationRows());
  const FloatTransform3D s =
      FloatTransform3D::inverse(FloatSimilarityTransform3D::toFloatTransform3D(warp.getSimilarity()));
  previousPoints_.clear();
  currentPoints_.clear();
  for (int32_t i = 0; i < total; ++i) {
    const Feature& f = features.get(i);
    if (f.age < 2) continue;
    // Current points also pass through the inverse of the warp's similarity; previous points get
    // only their row correction.
    const FloatPoint2D c = rows->mapPoint(FloatTransform2D::transform(currentTransform, f.position), focalLength,
                                          false, 0.0f);
    currentPoints_.push_back(FloatTransform3D::projectPoint2D(s, c, focalLength));
    previousPoints_.push_back(previousRows_->mapPoint(
        FloatTransform2D::transform(previousTransform, f.previousPosition), focalLength, false, 0.0f));
  }
  // Replaced only after the loop, which still maps the previous points with the old rows.
  previousRows_ = std::move(rows);
  const int32_t n = static_cast<int32_t>(currentPoints_.size());
  for (const std::unique_ptr<Ransac>& ransac : ransacs_) {
    const EstimationResult r = ransac->run(n, previousPoints_.data(), currentPoints_.data(), focalLength);
    // Measured against all features, including those skipped as too young: with a total of 9, five
    // inliers pass and four do not.
    if (EstimationResult::isValid(r) && 2 * r.count >= total) {
      result = r;
      break;
    }
  }
  if (!strict_ && !EstimationResult::isValid(result) && n > 0) {
    result = EstimationResult::create(meanEstimation(n, previousPoints_.data(), currentPoints_.data()), n,
                                      EstimationKind::meanEstimation);
  }
  return result;
}

}  // namespace stelmar
