#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/Feature.h"
#include "geometry/Box2D.h"
#include "geometry/FloatTransform2D.h"

namespace stelmar {

// The ordered features that the follower, the tracking step, the kernel and the
// estimator share. Order matters: older features come first.
class FeatureList {
 public:
  static constexpr int32_t kDefaultCapacity = 50;

  // An empty list with room for the capacity (at least 1).
  explicit FeatureList(int32_t capacity = kDefaultCapacity);

  int32_t count() const { return static_cast<int32_t>(features_.size()); }
  bool isEmpty() const { return features_.empty(); }
  // The contiguous records, as the kernel takes them.
  Feature* storage() { return features_.data(); }
  const Feature* storage() const { return features_.data(); }
  // Unchecked: the caller keeps the index in range.
  const Feature& get(int32_t index) const { return features_[static_cast<size_t>(index)]; }
  void set(int32_t index, const Feature& feature) { features_[static_cast<size_t>(index)] = feature; }

  void add(const Feature& feature) { features_.push_back(feature); }
  void addAll(const FeatureList& other);
  // Appends each feature of other, in order, unless some feature already here (those
  // appended by this call included) lies within the radius (distance <= radius).
  void addFarFrom(const FeatureList& other, float radius);
  void clear() { features_.clear(); }
  // Removes the features the predicate answers true for; the rest keep their order.
  void removeIf(const std::function<bool(const Feature&)>& predicate);
  // Drops the features whose position is inside the box, edges included.
  void removeInBox(FloatBox2D box);

  // Mean of position - previousPosition; (0, 0) for an empty list.
  FloatPoint2D meanDisplacement() const;
  // Largest distance between two positions; 0 for fewer than two features.
  float diameter() const;
  // Mean squared deviation of the displacements from their mean; 0 for an empty list.
  float displacementSpread() const;
  // The index of the first feature with the id, -1 when there is none (out untouched).
  int32_t findById(uint64_t id, Feature* out) const;
  // Mean of the positions; the list must not be empty.
  FloatPoint2D meanPosition() const;
  // predictedPosition = m(position) + offset for every feature.
  void predictFrom(FloatPoint2D offset, FloatTransform2D m);

  struct Match {
    // Mean of other's position minus this list's, over the features both hold.
    FloatPoint2D meanOffset{0.0f, 0.0f};
    int32_t count = 0;
  };
  // The features of other with the ids of this list's: indices (when given) receives,
  // for each feature here in order, the index of the first feature of other with its
  // id, or -1. The mean offset is (0, 0) when no id is shared.
  Match matchAgainst(const FeatureList& other, std::vector<int32_t>* indices) const;
  // How far the features that both lists hold moved from here to the later list: the
  // centroid of their positions there minus their centroid here; none when the lists
  // share no id.
  std::optional<FloatPoint2D> centroidShift(const FeatureList& later) const;

 private:
  std::vector<Feature> features_;
};

}  // namespace stelmar
