#include "analysis/EstimationModel.h"

#include <cmath>
#include <utility>

#include "base/Debug.h"
#include "base/Exception.h"
#include "math/FloatMatrix.h"

namespace stelmar {

std::string EstimationResult::toString(const EstimationResult& result) {
  return "Count: " + std::to_string(result.count) +
         " Transform: " + FloatSimilarityTransform3D::toString(result.transform, 6);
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

namespace {

// All previous points on one spot leave the rotation and scaling open, and the solver
// would divide by a zero pivot: no fit, rather than a raised error per sample.
bool previousPointsSpread(int32_t n, const FloatPoint2D* previous) {
  for (int32_t i = 1; i < n; ++i) {
    if (previous[i].x != previous[0].x || previous[i].y != previous[0].y) return true;
  }
  return false;
}

// The similarity of the least-squares solution (a, b, tx, ty).
std::optional<FloatSimilarityTransform3D> similarityOf(float ca, float cb, float tx, float ty) {
  const float scale = std::sqrt(ca * ca + cb * cb);
  // The translation is stored before the scaling; a zero or broken scaling has none.
  if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(tx) || !std::isfinite(ty)) return std::nullopt;
  return FloatSimilarityTransform3D::create(FloatVector3D{tx / scale, ty / scale, 0.0f},
                                            Quaternion::createRotationZ(std::atan2(cb, ca)), scale);
}

// Rows 2i and 2i + 1 of the system: (x, -y, 1, 0) = u and (y, x, 0, 1) = v.
void similarityRows(FloatPoint2D p, float rows[2][4]) {
  rows[0][0] = p.x;
  rows[0][1] = -p.y;
  rows[0][2] = 1.0f;
  rows[0][3] = 0.0f;
  rows[1][0] = p.y;
  rows[1][1] = p.x;
  rows[1][2] = 0.0f;
  rows[1][3] = 1.0f;
}

// The normal equations of the over-determined system solved on the stack, with every
// product, sum and pivot of FloatMatrix::solve in its order, so that each hypothesis is
// the reference's to the bit without its dozen matrix blocks. False where the solver
// would raise on a zero pivot.
bool solveSimilarityNormalEquations(int32_t n, const FloatPoint2D* previous, const FloatPoint2D* current,
                                    float solution[4]) {
  float u[4][4] = {};
  for (int32_t i = 0; i < n; ++i) {
    float rows[2][4];
    similarityRows(previous[i], rows);
    for (const float* row : rows) {
      for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) u[r][c] += row[r] * row[c];
      }
    }
  }
  // LUP decomposition: the last row exceeding the diagonal is the pivot, a zero pivot
  // skips its column.
  int32_t permutation[4] = {0, 1, 2, 3};
  for (int32_t k = 0; k < 3; ++k) {
    int32_t pivot = k;
    for (int32_t i = k + 1; i < 4; ++i) {
      if (std::fabs(u[k][k]) < std::fabs(u[i][k])) pivot = i;
    }
    if (pivot != k) {
      std::swap(permutation[k], permutation[pivot]);
      for (int32_t j = 0; j < 4; ++j) std::swap(u[k][j], u[pivot][j]);
    }
    const float diagonal = u[k][k];
    if (diagonal == 0.0f) continue;
    for (int32_t i = k + 1; i < 4; ++i) {
      const float factor = u[i][k] / diagonal;
      for (int32_t j = k; j < 4; ++j) u[i][j] = u[i][j] - factor * u[k][j];
      u[i][k] = factor;
    }
  }
  // The right-hand side (P A^T) b: each element of P A^T is the sum of the four
  // products of a permutation row with a system row, zeros included, as the reference
  // forms it (a zero times an infinite coordinate is not zero).
  float p[4][4] = {};
  for (int32_t r = 0; r < 4; ++r) p[r][permutation[r]] = 1.0f;
  float y[4] = {};
  for (int32_t i = 0; i < n; ++i) {
    float rows[2][4];
    similarityRows(previous[i], rows);
    const float values[2] = {current[i].x, current[i].y};
    for (int32_t half = 0; half < 2; ++half) {
      for (int32_t r = 0; r < 4; ++r) {
        float element = 0.0f;
        for (int32_t j = 0; j < 4; ++j) element += p[r][j] * rows[half][j];
        y[r] += element * values[half];
      }
    }
  }
  // Forward substitution with the unit lower triangle, then backward with the upper one.
  float z[4];
  for (int32_t r = 0; r < 4; ++r) {
    float sum = y[r];
    for (int32_t j = 0; j < r; ++j) sum -= u[r][j] * z[j];
    z[r] = sum / 1.0f;
  }
  for (int32_t r = 3; r >= 0; --r) {
    float sum = z[r];
    for (int32_t j = r + 1; j < 4; ++j) sum -= u[r][j] * solution[j];
    if (u[r][r] == 0.0f) return false;
    solution[r] = sum / u[r][r];
  }
  return true;
}

}  // namespace

std::optional<FloatSimilarityTransform3D> Similarity2D::estimate(int32_t n, const FloatPoint2D* previous,
                                                                 const FloatPoint2D* current, float focalLength) {
  // Two pairs make the system square, which the solver takes without normal equations.
  if (n == 2) return estimateReference(n, previous, current, focalLength);
  if (n < 1) return FloatSimilarityTransform3D::identity();
  if (!previousPointsSpread(n, previous)) return std::nullopt;
  float solution[4];
  if (!solveSimilarityNormalEquations(n, previous, current, solution)) return std::nullopt;
  return similarityOf(solution[0], solution[1], solution[2], solution[3]);
}

std::optional<FloatSimilarityTransform3D> Similarity2D::estimateReference(int32_t n, const FloatPoint2D* previous,
                                                                          const FloatPoint2D* current, float) const {
  if (n < 1) return FloatSimilarityTransform3D::identity();
  if (!previousPointsSpread(n, previous)) return std::nullopt;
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
  return similarityOf(FloatMatrix::get(s, 0, 0), FloatMatrix::get(s, 0, 1), FloatMatrix::get(s, 0, 2),
                      FloatMatrix::get(s, 0, 3));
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
