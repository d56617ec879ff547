/*
 * Follows a bounded set of features from frame to frame and turns their motion into one estimate
 * with two scores. The order in track matters: setImage shifts the pyramids and on the first frame
 * has detect lay out the cells, replenish trims and refills them, the history's update moves the
 * features, and only then are estimate and scores taken. These steps share the list features_,
 * whose order decides which features are kept. After reset the next image starts again with setup
 * and detect.
 */
#include "analysis/Follower.h"

#include <algorithm>

#include "camera/CameraWarp.h"
#include "settings/Settings.h"

namespace stelmar {

IntBox2D FeatureCell::takeNextQuadrant() {
  // A 100 x 80 box at (200, 100) gives quarters of 50 x 40, the first at (250, 100). Odd sizes
  // round down, so the last column or row lies outside the quarters.
  const IntVector2D half{box.size.x / 2, box.size.y / 2};
  const IntPoint2D centre{box.leftTop.x + half.x, box.leftTop.y + half.y};
  IntPoint2D corner = box.leftTop;
  switch (nextQuadrant) {
    case 0: corner = IntPoint2D{centre.x, box.leftTop.y}; break;
    case 1: corner = box.leftTop; break;
    case 2: corner = IntPoint2D{box.leftTop.x, centre.y}; break;
    default: corner = centre; break;
  }
  quadrant = IntBox2D::create(corner, half);
  nextQuadrant = (nextQuadrant + 1) % 4;
  return quadrant;
}

FeatureTrackerBase::FeatureTrackerBase(std::unique_ptr<FeatureHistory> history,
                                       std::unique_ptr<PointGenerator> generator, Settings* settings)
    : history_(std::move(history)), generator_(std::move(generator)), features_(1), settings_(settings) {}

void FeatureTrackerBase::setImage(Ref<PyramidImage> pyramid) {
  // On the first frame both references name the same pyramid, so previous_ is set for replenish
  // and update. This has to happen before pyramid is moved from.
  previous_ = current_ ? current_ : pyramid;
  current_ = std::move(pyramid);
  if (frameCount_ == 0) {
    history_->setup(*current_);
    detect();
  }
  frameCount_ += 1;
}

// The history keeps its entries until setup runs on the next image.
void FeatureTrackerBase::reset() {
  frameCount_ = 0;
  features_.clear();
  previous_.reset();
  current_.reset();
  generator_->clear();
}

// The casts truncate: 2 * 1.6 gives an outside limit of 3 and 2 * 2.4 a request of 4, hence a
// capacity of 7 per cell.
Follower::Follower(std::unique_ptr<FeatureHistory> history, std::unique_ptr<Estimation> estimation,
                   std::unique_ptr<PointGenerator> generator, Settings* settings)
    : FeatureTrackerBase(std::move(history), std::move(generator), settings),
      estimation_(std::move(estimation)),
      outsideLimit_(static_cast<int32_t>(static_cast<float>(kUnit) * 1.6f)),
      cellRequest_(static_cast<int32_t>(static_cast<float>(kUnit) * 2.4f)) {}

void Follower::detect() {
  const Image* level0 = current_->level0();
  const double w = level0->width();
  const double h = level0->height();
  region_ = IntBox2D::createFromValues(static_cast<int32_t>(w * 0.2), static_cast<int32_t>(h * 0.2),
                                       static_cast<int32_t>(w * 0.6), static_cast<int32_t>(h * 0.6));
  const float third = 0.33333334f;
  const float centreThird = 0.33333331f;
  const float twoThirds = 0.6666667f;
  struct Fraction {
    float left;
    float top;
  };
  // For a 640 x 480 level 0 the region is 384 x 288 at (128, 96) and each cell 128 x 96. The
  // centre cell begins at (255, 191), as 0.33333331 * 384 truncates to 127, and so overlaps the
  // top-left cell slightly; being first in the list, it gets the shared points.
  const Fraction fractions[] = {{centreThird, centreThird}, {0.0f, 0.0f}, {twoThirds, 0.0f}, {0.0f, twoThirds},
                                {twoThirds, twoThirds}};
  const float rw = static_cast<float>(region_.size.x);
  const float rh = static_cast<float>(region_.size.y);
  cells_.clear();
  for (const Fraction& f : fractions) {
    FeatureCell cell;
    cell.box = IntBox2D::createFromValues(region_.leftTop.x + static_cast<int32_t>(f.left * rw),
                                          region_.leftTop.y + static_cast<int32_t>(f.top * rh),
                                          static_cast<int32_t>(third * rw), static_cast<int32_t>(third * rh));
    cell.capacity = outsideLimit_ + cellRequest_;
    cell.refillBelow = cellRequest_;
    cell.request = cellRequest_;
    cells_.push_back(cell);
  }
}

void Follower::reset() {
  cells_.clear();
  FeatureTrackerBase::reset();
}

void Follower::keepInCells() {
  std::vector<int32_t> counts(cells_.size(), 0);
  int32_t outside = 0;
  features_.removeIf([&](const Feature& f) {
    for (size_t c = 0; c < cells_.size(); ++c) {
      if (!IntBox2D::containsFloatPoint(cells_[c].box, f.position)) continue;
      // The post-increment lets the first features up to the capacity through: with 7, the eighth
      // and later ones in list order go.
      return counts[c]++ >= cells_[c].capacity;
    }
    if (IntBox2D::containsFloatPoint(region_, f.position)) return outside++ >= outsideLimit_;
    return true;
  });
}

void Follower::replenish() {
  keepInCells();
  std::vector<int32_t> counts(cells_.size(), 0);
  for (int32_t i = 0; i < features_.count(); ++i) {
    for (size_t c = 0; c < cells_.size(); ++c) {
      if (IntBox2D::containsFloatPoint(cells_[c].box, features_.get(i).position)) {
        ++counts[c];
        break;
      }
    }
  }
  std::vector<size_t> candidates;
  for (size_t c = 0; c < cells_.size(); ++c) {
    if (counts[c] < cells_[c].refillBelow) candidates.push_back(c);
  }
  if (candidates.empty()) return;
  // Indexes the cells that run short, not cells_. With candidates {1, 3, 4} a value of 0 becomes 1
  // and picks cell 3; the modulo keeps it in range as the number of candidates changes. A call
  // refills at most one cell.
  nextCandidate_ = (nextCandidate_ + 1) % static_cast<int32_t>(candidates.size());
  FeatureCell& cell = cells_[candidates[static_cast<size_t>(nextCandidate_)]];
  const IntBox2D box = cell.takeNextQuadrant();
  // Detection runs on the previous frame, so the new features are tracked into this
  // frame with all others.
  const FeatureList& points = generator_->generateInto(*previous_, cell.request, box);
  // Positions still refer to the previous frame here, as update has not run, so they can be
  // compared with the new points directly.
  features_.addFarFrom(points, 5.0f);
  // points may be the generator's own list, so it is cleared only once copied.
  generator_->clear();
}

FollowerResult Follower::track(Ref<PyramidImage> pyramid, FloatTransform2D m, float focalLength, float frameDiagonal,
                               const CameraWarp& warp) {
  setImage(std::move(pyramid));
  replenish();
  history_->update(*previous_, *current_, features_, false, false);
  const EstimationResult estimate = estimation_->estimate(features_, m, m, focalLength, warp);
  FollowerResult result;
  result.motion = estimate.transform;
  result.valid = EstimationResult::isValid(estimate);
  const auto [consistency, fill] = flowMetrics(frameDiagonal);
  result.consistency = consistency;
  result.fill = fill;
  return result;
}

std::pair<float, float> Follower::flowMetrics(float frameDiagonal) const {
  if (features_.isEmpty()) return {0.0f, 0.0f};
  const float tenth = 0.1f * frameDiagonal;
  // With a diagonal of 1000 the tenth is 100, and a spread of 25 gives 0.75.
  const float consistency = std::clamp((tenth - features_.displacementSpread()) / tenth, 0.0f, 1.0f);
  const int32_t limit = maxFeatures();
  // Not clamped: the limit leaves out the features kept outside the cells, so 38 features against
  // 35 give about 1.09.
  const float fill = limit > 0 ? static_cast<float>(features_.count()) / static_cast<float>(limit) : 0.0f;
  // A zero diagonal leaves nothing to compare with.
  return {std::isnan(consistency) ? 0.0f : consistency, fill};
}

FollowerShapes Follower::trackPolylines(FloatTransform2D m) const {
  FollowerShapes shapes;
  shapes.boxes.emplace_back();
  const GeneralSettings* general = settings_ != nullptr ? &settings_->getGeneralSettings() : nullptr;
  if (general != nullptr && general->getDebugBoxesFlag() != 0) {
    for (const FeatureCell& cell : cells_) {
      shapes.boxes[0].push_back(FloatTransform2D::transformBox(m, IntBox2D::toFloatBox2D(cell.box)));
      shapes.boxes[0].push_back(FloatTransform2D::transformBox(m, IntBox2D::toFloatBox2D(cell.quadrant)));
    }
  }
  shapes.tracks.emplace_back();
  if (general != nullptr && general->getDebugTracksFlag() == 1) {
    const int32_t levels = history_->getLevels();
    // boxes[k + 1] takes the features lost at level k, boxes[0] the others along with the cells;
    // with top level 3 there are five lists.
    for (int32_t i = 0; i <= levels; ++i) shapes.boxes.emplace_back();
    for (int32_t i = 0; i < features_.count(); ++i) {
      const Feature& f = features_.get(i);
      // Age is 1 after the first step, so a feature is drawn from its second step on.
      if (f.age < 2) continue;
      const float side = std::max(10.0f, f.quality / 20.0f);
      const FloatPoint2D centre = FloatTransform2D::transform(m, f.position);
      const FloatBox2D square = FloatBox2D::createAround(centre, FloatVector2D{side, side});
      const size_t list = f.lostLevel >= 0 && f.lostLevel <= levels ? static_cast<size_t>(f.lostLevel) + 1 : 0;
      shapes.boxes[list].push_back(square);
      shapes.tracks.push_back({FloatTransform2D::transform(m, f.previousPosition), centre});
    }
  }
  return shapes;
}

}  // namespace stelmar
