#include "geometry/FloatSimilarityTransform3DVectorList.h"

#include <algorithm>

#include "base/Debug.h"
#include "base/Format.h"
#include "math/TextSplit.h"

namespace stelmar {

template <typename F>
FloatVectorList FloatSimilarityTransform3DVectorList::component(F f) const {
  FloatVectorList result(count());
  for (const FloatSimilarityTransform3D& pose : *this) result.add(f(pose));
  return result;
}

VectorList<FloatVector3D> FloatSimilarityTransform3DVectorList::getTranslations() const {
  VectorList<FloatVector3D> result(count(), true);
  for (const FloatSimilarityTransform3D& pose : *this) result.add(pose.translation);
  return result;
}

FloatVectorList FloatSimilarityTransform3DVectorList::getTranslationsX() const {
  return component([](const FloatSimilarityTransform3D& p) { return p.translation.x; });
}
FloatVectorList FloatSimilarityTransform3DVectorList::getTranslationsY() const {
  return component([](const FloatSimilarityTransform3D& p) { return p.translation.y; });
}
FloatVectorList FloatSimilarityTransform3DVectorList::getTranslationsZ() const {
  return component([](const FloatSimilarityTransform3D& p) { return p.translation.z; });
}

VectorList<Quaternion> FloatSimilarityTransform3DVectorList::getRotations() const {
  VectorList<Quaternion> result(count(), true);
  for (const FloatSimilarityTransform3D& pose : *this) result.add(pose.rotation);
  return result;
}

FloatVectorList FloatSimilarityTransform3DVectorList::getAnglesX() const {
  return component([](const FloatSimilarityTransform3D& p) { return Quaternion::getAngleX(p.rotation); });
}
FloatVectorList FloatSimilarityTransform3DVectorList::getAnglesY() const {
  return component([](const FloatSimilarityTransform3D& p) { return Quaternion::getAngleY(p.rotation); });
}
FloatVectorList FloatSimilarityTransform3DVectorList::getAnglesZ() const {
  return component([](const FloatSimilarityTransform3D& p) { return Quaternion::getAngleZ(p.rotation); });
}
FloatVectorList FloatSimilarityTransform3DVectorList::getScalings() const {
  return component([](const FloatSimilarityTransform3D& p) { return p.scaling; });
}

FloatSimilarityTransform3D FloatSimilarityTransform3DVectorList::windowedMean(int32_t index,
                                                                              const FloatVectorList& weights) const {
  const int32_t m = weights.count();
  if (m % 2 == 0 && m > 0) {
    // A window of 2k + 1 poses would pair its last pose with a weight past the list.
    Debug::error(format("Even weight count %d in FloatSimilarityTransform3DVectorList windowedMean", m));
  }
  // Above 2^24 weights the float half width can round past the weights' end.
  const int32_t k = std::min(windowHalfWidth(m), (m - 1) / 2);
  if (k < 0 || count() == 0) return FloatSimilarityTransform3D::identity();
  VectorList<FloatSimilarityTransform3D> window(2 * k + 1, true);
  const FloatSimilarityTransform3D* poses = pointer();
  for (int64_t j = -k; j <= k; ++j) {
    const int64_t i = int64_t{index} + j;
    window.add(poses[i < 0 ? 0 : (i > count() - 1 ? count() - 1 : i)]);
  }
  return FloatSimilarityTransform3D::weightedMean(window, weights);
}

FloatSimilarityTransform3DVectorList FloatSimilarityTransform3DVectorList::windowedMeans(
    const FloatVectorList& weights) const {
  FloatSimilarityTransform3DVectorList result(count());
  for (int32_t i = 0; i < count(); ++i) result.add(windowedMean(i, weights));
  return result;
}

std::string FloatSimilarityTransform3DVectorList::toString(std::string_view separator, int32_t decimals) const {
  return text::join(count(), separator,
                    [&](int32_t i) { return FloatSimilarityTransform3D::toString(pointer()[i], decimals); });
}

}  // namespace stelmar
