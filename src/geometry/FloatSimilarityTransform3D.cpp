#include "geometry/FloatSimilarityTransform3D.h"

#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Scalar.h"

namespace stelmar {

FloatSimilarityTransform3D FloatSimilarityTransform3D::fromFloatTransform2D(FloatTransform2D m) {
  const Quaternion rotation = Quaternion::createRotationZ(std::atan(-m.d / m.a));
  const float scaling = (std::sqrt(m.a * m.a + m.b * m.b) + std::sqrt(m.d * m.d + m.e * m.e)) * 0.5f;
  return {rotation, {m.g, m.h, 0.0f}, scaling};
}

FloatSimilarityTransform3D FloatSimilarityTransform3D::compose(FloatSimilarityTransform3D a,
                                                               FloatSimilarityTransform3D b) {
  return {a.rotation * b.rotation, a.translation + b.translation, a.scaling * b.scaling};
}

FloatSimilarityTransform3D FloatSimilarityTransform3D::inverse(FloatSimilarityTransform3D a) {
  return {Quaternion::inverse(a.rotation), FloatVector3D::negate(a.translation), 1.0f / a.scaling};
}

FloatSimilarityTransform3D FloatSimilarityTransform3D::interpolate(FloatSimilarityTransform3D a,
                                                                   FloatSimilarityTransform3D b, float t) {
  return {Quaternion::slerp(a.rotation, b.rotation, t), a.translation + (b.translation - a.translation) * t,
          a.scaling + (b.scaling - a.scaling) * t};
}

bool FloatSimilarityTransform3D::equals(FloatSimilarityTransform3D a, FloatSimilarityTransform3D b) {
  return FloatVector3D::equals(a.translation, b.translation) && Quaternion::equals(a.rotation, b.rotation) &&
         scalar::equals(a.scaling, b.scaling);
}

FloatTransform3D FloatSimilarityTransform3D::toFloatTransform3D(FloatSimilarityTransform3D a) {
  return FloatTransform3D::createScaling(a.scaling, a.scaling, 1.0f) * FloatTransform3D::createTranslation(a.translation) *
         Quaternion::toFloatTransform3D(a.rotation);
}

FloatSimilarityTransform3D FloatSimilarityTransform3D::weightedMean(const VectorList<FloatSimilarityTransform3D>& list,
                                                                    const FloatVectorList& weights) {
  const int32_t n = list.count();
  if (n == 0) return identity();
  if (weights.count() < n) {
    Debug::error(format("FloatSimilarityTransform3D weightedMean: %d weights for %d transforms", weights.count(), n));
  }
  FloatVector3D translation = FloatVector3D::zero();
  float scaling = 0.0f;
  VectorList<Quaternion> rotations(n, true);
  const FloatSimilarityTransform3D* poses = list.pointer();
  const float* w = weights.pointer();
  for (int32_t i = 0; i < n; ++i) {
    translation = translation + poses[i].translation * w[i];
    scaling = scaling + poses[i].scaling * w[i];
    rotations.add(poses[i].rotation);
  }
  return {Quaternion::weightedMean(rotations, weights), translation, scaling};
}

std::string FloatSimilarityTransform3D::toString(FloatSimilarityTransform3D a, int32_t decimals) {
  const int d = decimals < 0 ? 0 : decimals;
  return "Translation: " + FloatVector3D::toString(a.translation, d) + " Rotation: " +
         Quaternion::toString(a.rotation, d) + format(" Scaling: %.*f", d, static_cast<double>(a.scaling));
}

}  // namespace stelmar
