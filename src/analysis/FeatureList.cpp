/*
 * Stores features in order and computes the statistics that tracking and scoring take from them. A
 * feature gets its id once, in create, and the id travels with its copies, so matchAgainst can
 * pair two lists of different length and order. centroidShift builds on that pairing, and
 * displacementSpread on meanDisplacement. Lists hold copies: a change to a feature in one leaves
 * its counterpart in another as it was.
 */
#include "analysis/FeatureList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace stelmar {

namespace {
// Shared by all threads. Relaxed order is enough, since only the uniqueness of each number
// matters; the first id is 1.
std::atomic<uint64_t> lastFeatureId{0};
}  // namespace

Feature Feature::create(float x, float y) {
  Feature feature;
  feature.previousPosition = FloatPoint2D{x, y};
  feature.position = feature.previousPosition;
  feature.predictedPosition = feature.previousPosition;
  feature.id = lastFeatureId.fetch_add(1, std::memory_order_relaxed) + 1;
  return feature;
}

// A negative capacity would turn into a huge size_t, hence the lower bound of 1.
FeatureList::FeatureList(int32_t capacity) { features_.reserve(static_cast<size_t>(std::max(capacity, 1))); }

// other must be a different list, since vector::insert may not take a range from the vector
// itself.
void FeatureList::addAll(const FeatureList& other) {
  features_.insert(features_.end(), other.features_.begin(), other.features_.end());
}

void FeatureList::addFarFrom(const FeatureList& other, float radius) {
  const float limit = radius * radius;
  for (const Feature& g : other.features_) {
    bool near = false;
    for (const Feature& f : features_) {
      const float dx = g.position.x - f.position.x;
      const float dy = g.position.y - f.position.y;
      // Compared as squares to save the root. With radius 5, offsets of 3 and 4 give 25 <= 25, so
      // the feature counts as near.
      if (dx * dx + dy * dy <= limit) {
        near = true;
        break;
      }
    }
    if (!near) features_.push_back(g);
  }
}

// Follower::keepInCells counts inside its predicate and so relies on one call per feature, front
// to back.
void FeatureList::removeIf(const std::function<bool(const Feature&)>& predicate) {
  features_.erase(std::remove_if(features_.begin(), features_.end(), predicate), features_.end());
}

void FeatureList::removeInBox(FloatBox2D box) {
  removeIf([box](const Feature& f) { return FloatBox2D::contains(box, f.position); });
}

FloatPoint2D FeatureList::meanDisplacement() const {
  if (features_.empty()) return FloatPoint2D{0.0f, 0.0f};
  float x = 0.0f;
  float y = 0.0f;
  for (const Feature& f : features_) {
    x += f.position.x - f.previousPosition.x;
    y += f.position.y - f.previousPosition.y;
  }
  const float n = static_cast<float>(features_.size());
  return FloatPoint2D{x / n, y / n};
}

float FeatureList::diameter() const {
  float largest = 0.0f;
  for (size_t i = 0; i < features_.size(); ++i) {
    for (size_t j = i + 1; j < features_.size(); ++j) {
      const float dx = features_[i].position.x - features_[j].position.x;
      const float dy = features_[i].position.y - features_[j].position.y;
      largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
    }
  }
  return largest;
}

// Displacements (1, 0) and (3, 0) have mean (2, 0) and deviate by 1 each, so the result is 1, in
// squared pixels.
float FeatureList::displacementSpread() const {
  const FloatPoint2D mean = meanDisplacement();
  float sum = 0.0f;
  for (const Feature& f : features_) {
    const float dx = f.position.x - f.previousPosition.x - mean.x;
    const float dy = f.position.y - f.previousPosition.y - mean.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    sum += length * length;
  }
  const float spread = sum / static_cast<float>(features_.size());
  // An empty list gives 0 / 0, which is NaN, and ends up as 0 here.
  return std::isnan(spread) ? 0.0f : spread;
}

int32_t FeatureList::findById(uint64_t id, Feature* out) const {
  for (size_t i = 0; i < features_.size(); ++i) {
    if (features_[i].id == id) {
      if (out != nullptr) *out = features_[i];
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

FloatPoint2D FeatureList::meanPosition() const {
  float x = 0.0f;
  float y = 0.0f;
  for (const Feature& f : features_) {
    x += f.position.x;
    y += f.position.y;
  }
  const float n = static_cast<float>(features_.size());
  return FloatPoint2D{x / n, y / n};
}

// Writes only the prediction, from which trackLevels takes its start; position stays as the last
// result.
void FeatureList::predictFrom(FloatPoint2D offset, FloatTransform2D m) {
  for (Feature& f : features_) {
    const FloatPoint2D p = FloatTransform2D::transform(m, f.position);
    f.predictedPosition = FloatPoint2D{p.x + offset.x, p.y + offset.y};
  }
}

FeatureList::Match FeatureList::matchAgainst(const FeatureList& other, std::vector<int32_t>* indices) const {
  std::unordered_map<uint64_t, int32_t> byId;
  byId.reserve(other.features_.size());
  // emplace leaves an existing key alone, which makes the first of several equal ids win.
  for (size_t i = 0; i < other.features_.size(); ++i) byId.emplace(other.features_[i].id, static_cast<int32_t>(i));
  if (indices != nullptr) indices->assign(features_.size(), -1);
  // Sums in double: the offsets of a few hundred features keep their sub-pixel part.
  double x = 0.0;
  double y = 0.0;
  Match match;
  for (size_t i = 0; i < features_.size(); ++i) {
    const auto found = byId.find(features_[i].id);
    if (found == byId.end()) continue;
    const Feature& there = other.features_[static_cast<size_t>(found->second)];
    x += static_cast<double>(there.position.x) - features_[i].position.x;
    y += static_cast<double>(there.position.y) - features_[i].position.y;
    match.count += 1;
    if (indices != nullptr) (*indices)[i] = found->second;
  }
  if (match.count > 0) {
    // An x of 10 and 20 here against 12 and 24 there gives offsets 2 and 4, mean 3.
    match.meanOffset = FloatPoint2D{static_cast<float>(x / match.count), static_cast<float>(y / match.count)};
  }
  return match;
}

std::optional<FloatPoint2D> FeatureList::centroidShift(const FeatureList& later) const {
  // Over one set of features the shift of the centroid is the mean of their offsets.
  const Match match = matchAgainst(later, nullptr);
  // No value, unlike a shift of (0, 0), tells keepAndRetrack to leave the pair out of its average.
  if (match.count == 0) return std::nullopt;
  return match.meanOffset;
}

}  // namespace stelmar
