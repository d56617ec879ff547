#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/VectorList.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/Point3D.h"
#include "geometry/Quaternion.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// A sequence of camera poses, one per frame, with windowed smoothing.
class FloatSimilarityTransform3DVectorList : public VectorList<FloatSimilarityTransform3D> {
 public:
  FloatSimilarityTransform3DVectorList() = default;
  explicit FloatSimilarityTransform3DVectorList(int32_t capacity)
      : VectorList<FloatSimilarityTransform3D>(capacity, true) {}
  FloatSimilarityTransform3DVectorList(FloatSimilarityTransform3DVectorList&&) = default;
  FloatSimilarityTransform3DVectorList& operator=(FloatSimilarityTransform3DVectorList&&) = default;
  ~FloatSimilarityTransform3DVectorList() override = default;

  static FloatSimilarityTransform3DVectorList create() { return FloatSimilarityTransform3DVectorList(); }

  VectorList<FloatVector3D> getTranslations() const;
  FloatVectorList getTranslationsX() const;
  FloatVectorList getTranslationsY() const;
  FloatVectorList getTranslationsZ() const;
  VectorList<Quaternion> getRotations() const;
  FloatVectorList getAnglesX() const;
  FloatVectorList getAnglesY() const;
  FloatVectorList getAnglesZ() const;
  FloatVectorList getScalings() const;

  // The weighted mean of the 2k + 1 poses around index (k = round((m - 1) / 2) for m
  // weights), indices clamped to the list so the end poses repeat. No weights, or an
  // empty list, give the identity; an even weight count raises.
  FloatSimilarityTransform3D windowedMean(int32_t index, const FloatVectorList& weights) const;
  FloatSimilarityTransform3DVectorList windowedMeans(const FloatVectorList& weights) const;
  std::string toString(std::string_view separator, int32_t decimals) const;

 private:
  template <typename F>
  FloatVectorList component(F f) const;
};

}  // namespace stelmar
