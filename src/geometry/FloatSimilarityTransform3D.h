#pragma once

#include <cstdint>
#include <string>

#include "base/VectorList.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/FloatTransform3D.h"
#include "geometry/Point3D.h"
#include "geometry/Quaternion.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// A camera pose: rotation, translation and one zoom factor, combined part by part (not
// as the product of their matrices). Eight floats in this order.
struct FloatSimilarityTransform3D {
  Quaternion rotation;
  FloatVector3D translation;
  float scaling = 0.0f;

  // The column header a per-frame motion log writes for the eight fields.
  static constexpr const char* kCsvHeader =
      "translationX,translationY,translationZ,rotationQuaternionW,rotationQuaternionX,rotationQuaternionY,"
      "rotationQuaternionZ,scaling";

  // Note the argument order: translation first.
  static FloatSimilarityTransform3D create(FloatVector3D translation, Quaternion rotation, float scaling) {
    return {rotation, translation, scaling};
  }
  static FloatSimilarityTransform3D createRigid(FloatVector3D translation, Quaternion rotation) {
    return {rotation, translation, 1.0f};
  }
  static FloatSimilarityTransform3D createScaling(float s) { return {Quaternion::identity(), FloatVector3D::zero(), s}; }
  static FloatSimilarityTransform3D identity() { return createScaling(1.0f); }
  // Rotation about z by atan(-d / a) (so within (-pi/2, pi/2)), scaling the mean of
  // the two column lengths, translation (g, h, 0); the projective fields are ignored.
  static FloatSimilarityTransform3D fromFloatTransform2D(FloatTransform2D m);

  // Translations added (not rotated), rotations multiplied, scalings multiplied.
  static FloatSimilarityTransform3D compose(FloatSimilarityTransform3D a, FloatSimilarityTransform3D b);
  static FloatSimilarityTransform3D inverse(FloatSimilarityTransform3D a);
  static FloatSimilarityTransform3D interpolate(FloatSimilarityTransform3D a, FloatSimilarityTransform3D b, float t);
  // Translation and scaling within FLT_EPSILON, rotation exactly equal.
  static bool equals(FloatSimilarityTransform3D a, FloatSimilarityTransform3D b);
  // scaling(s, s, 1) * translation(t) * rotation(q): rotated first, z not scaled.
  static FloatTransform3D toFloatTransform3D(FloatSimilarityTransform3D a);
  // Translations and scalings as sums weighted by the weights as given (pass weights
  // that sum to 1 for a mean), the rotation by Quaternion::weightedMean on a copy of
  // the rotations. An empty list gives the identity; fewer weights than transforms
  // raise.
  static FloatSimilarityTransform3D weightedMean(const VectorList<FloatSimilarityTransform3D>& list,
                                                 const FloatVectorList& weights);
  // "Translation: x, y, z Rotation: Real: w Imaginary: x y z Scaling: s"
  static std::string toString(FloatSimilarityTransform3D a, int32_t decimals);
};

}  // namespace stelmar
