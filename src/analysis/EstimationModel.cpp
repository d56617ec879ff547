#include "analysis/EstimationModel.h"

#include <cmath>

#include "base/Debug.h"
#include "base/Exception.h"
#include "math/FloatMatrix.h"

namespace stelmar {

std::string EstimationResult::toString(const EstimationResult& result) {
  return "Count: " + std::to_string(result.count) +
         " Transform: " + FloatSimilarityTransform3D::toString(result.transform, 6);
}

bool EstimationModel::isInlier(const FloatTransform3D& m, FloatPoint2D p, FloatPoint2D q, float focalLength) const {
  const FloatPoint2D projected = FloatTransform3D::projectPoint2D(m, p, focalLength);
  return FloatPoint2D::distance(projected, q) < inlierThreshold_;
}

std::string EstimationModel::kindName(int32_t kind) {
  switch (kind) {
    case EstimationKind::similarity2D: return "Similarity2D";
    case EstimationKind::translation2D: return "Translation2D";
    case EstimationKind::perspectiveNPoint: return "PerspectiveNPoint";
    case EstimationKind::meanEstimation: return "MeanEstimation";
    default: Debug::error("Invalid model in Estimation.");
  }
}

std::optional<FloatSimilarityTransform3D> Similarity2D::estimate(int32_t n, const FloatPoint2D* previous,
                                                                 const FloatPoint2D* current, float) {
  if (n < 1) return FloatSimilarityTransform3D::identity();
  // All previous points on one spot leave the rotation and scaling open, and the solver
  // would divide by a zero pivot: no fit, rather than a raised error per sample.
  bool spread = false;
  for (int32_t i = 1; i < n && !spread; ++i) {
    spread = previous[i].x != previous[0].x || previous[i].y != previous[0].y;
  }
  if (!spread) return std::nullopt;
  FloatMatrix a = FloatMatrix::create(4, 2 * n);
  FloatMatrix b = FloatMatrix::create(1, 2 * n);
  for (int32_t i = 0; i < n; ++i) {
    const float x = previous[i].x;
    const float y = previous[i].y;
    FloatMatrix::set(a, 0, 2 * i, x);
    FloatMatrix::set(a, 1, 2 * i, -y);
    FloatMatrix::set(a, 2, 2 * i, 1.0f);
    FloatMatrix::set(a, 3, 2 * i, 0.0f);
    FloatMatrix::set(b, 0, 2 * i, current[i].x);
    FloatMatrix::set(a, 0, 2 * i + 1, y);
    FloatMatrix::set(a, 1, 2 * i + 1, x);
    FloatMatrix::set(a, 2, 2 * i + 1, 0.0f);
    FloatMatrix::set(a, 3, 2 * i + 1, 1.0f);
    FloatMatrix::set(b, 0, 2 * i + 1, current[i].y);
  }
  FloatMatrix s;
  try {
    s = FloatMatrix::solve(a, b);
  } catch (const Exception&) {
    // A pivot that is exactly zero for points that do spread (rounding in the normal
    // equations): no fit for this sample.
    return std::nullopt;
  }
  if (FloatMatrix::isEmpty(s)) return FloatSimilarityTransform3D::identity();
  const float ca = FloatMatrix::get(s, 0, 0);
  const float cb = FloatMatrix::get(s, 0, 1);
  const float tx = FloatMatrix::get(s, 0, 2);
  const float ty = FloatMatrix::get(s, 0, 3);
  const float scale = std::sqrt(ca * ca + cb * cb);
  // The translation is stored before the scaling; a zero or broken scaling has none.
  if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(tx) || !std::isfinite(ty)) return std::nullopt;
  return FloatSimilarityTransform3D::create(FloatVector3D{tx / scale, ty / scale, 0.0f},
                                            Quaternion::createRotationZ(std::atan2(cb, ca)), scale);
}

std::optional<FloatSimilarityTransform3D> Translation2D::estimate(int32_t n, const FloatPoint2D* previous,
                                                                  const FloatPoint2D* current, float) {
  if (n < 1) return std::nullopt;
  return meanEstimation(n, previous, current);
}

FloatSimilarityTransform3D meanEstimation(int32_t n, const FloatPoint2D* previous, const FloatPoint2D* current) {
  float x = 0.0f;
  float y = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    x += current[i].x - previous[i].x;
    y += current[i].y - previous[i].y;
  }
  const float count = static_cast<float>(n);
  return FloatSimilarityTransform3D::create(FloatVector3D{x / count, y / count, 0.0f}, Quaternion::identity(), 1.0f);
}

}  // namespace stelmar
