#include "camera/CameraWarp.h"

#include "base/Debug.h"
#include "math/Saturate.h"

namespace stelmar {
namespace {

constexpr int32_t kRefinePasses = 10;
constexpr float kRefineDistance = 0.001f;

std::unique_ptr<TransformSequence> requireRows(std::unique_ptr<TransformSequence> rows, const char* message) {
  if (rows == nullptr) Debug::error(message);
  return rows;
}

}  // namespace

MetaValue* newIdentityCameraWarp() { return new CameraWarp(); }

CameraWarp::CameraWarp() : rotationRows_(TransformSequence::identity()), translationRows_(TransformSequence::identity()) {}

std::unique_ptr<CameraWarp> CameraWarp::fromSimilarity(FloatVector3D translation, Quaternion rotation, float scaling) {
  auto warp = std::make_unique<CameraWarp>();
  warp->rotation_ = rotation;
  warp->translation_ = translation;
  warp->scaling_ = scaling;
  return warp;
}

std::unique_ptr<CameraWarp> CameraWarp::fromValues(float rotationW, float rotationX, float rotationY,
                                                   float rotationZ, float translationX, float translationY,
                                                   float translationZ, float scaling) {
  return fromSimilarity({translationX, translationY, translationZ},
                        Quaternion::create(rotationW, rotationX, rotationY, rotationZ), scaling);
}

std::unique_ptr<CameraWarp> CameraWarp::create(float rotationW, float rotationX, float rotationY, float rotationZ,
                                               float translationX, float translationY, float translationZ,
                                               float scaling, std::unique_ptr<TransformSequence> rotationRows,
                                               std::unique_ptr<TransformSequence> translationRows,
                                               LensCorrection lensCorrection) {
  auto warp = fromValues(rotationW, rotationX, rotationY, rotationZ, translationX, translationY, translationZ,
                         scaling);
  warp->setRotationRows(std::move(rotationRows));
  warp->setTranslationRows(std::move(translationRows));
  warp->lensCorrection_ = lensCorrection;
  return warp;
}

std::unique_ptr<CameraWarp> CameraWarp::clone(const CameraWarp& warp) {
  auto copy = fromSimilarity(warp.translation_, warp.rotation_, warp.scaling_);
  copy->rotationRows_ = TransformSequence::clone(*warp.rotationRows_);
  copy->translationRows_ = TransformSequence::clone(*warp.translationRows_);
  copy->lensCorrection_ = warp.lensCorrection_;
  return copy;
}

std::unique_ptr<CameraWarp> CameraWarp::inverse(const CameraWarp& warp) {
  const FloatSimilarityTransform3D s = FloatSimilarityTransform3D::inverse(warp.getSimilarity());
  auto result = fromSimilarity(s.translation, s.rotation, s.scaling);
  result->rotationRows_ = TransformSequence::inverse(*warp.rotationRows_);
  result->translationRows_ = TransformSequence::inverse(*warp.translationRows_);
  return result;
}

void CameraWarp::setRotationRows(std::unique_ptr<TransformSequence> rows) {
  rotationRows_ = requireRows(std::move(rows), "CameraWarp setRotationRows: no sequence");
}

void CameraWarp::setTranslationRows(std::unique_ptr<TransformSequence> rows) {
  translationRows_ = requireRows(std::move(rows), "CameraWarp setTranslationRows: no sequence");
}

FloatTransform3D CameraWarp::toFloatTransform3D() const {
  return FloatSimilarityTransform3D::toFloatTransform3D(getSimilarity());
}

std::unique_ptr<TransformSequence> CameraWarp::composedRows() const {
  return TransformSequence::compose(*rotationRows_, *translationRows_);
}

std::unique_ptr<TransformSequence> CameraWarp::inverseComposedRows() const {
  return TransformSequence::compose(*TransformSequence::inverse(*translationRows_),
                                    *TransformSequence::inverse(*rotationRows_));
}

CameraWarp::RowMapping CameraWarp::rowMapping(float row, float f, const TransformSequence& rows) const {
  RowMapping mapping{rows.matrixAtRow(row), FloatPoint2D::zero()};
  if (LensCorrection::isActive(lensCorrection_)) {
    // The lens shift of the point's row moves the distortion centre.
    const FloatPoint2D shift = translationRows_->mapPoint(FloatPoint2D::zero(), f, true, row);
    mapping.centre = FloatPoint2D::negate(shift) / f;
  }
  return mapping;
}

FloatPoint2D CameraWarp::mapThrough(FloatPoint2D p, float f, const TransformSequence& rows,
                                    const FloatTransform3D& matrix) const {
  return mapThroughRow(p, f, rowMapping(p.y, f, rows), matrix);
}

FloatPoint2D CameraWarp::mapThroughRow(FloatPoint2D p, float f, const RowMapping& row,
                                       const FloatTransform3D& matrix) const {
  const LensCorrection lens = lensCorrection_;
  if (!LensCorrection::isActive(lens)) {
    return FloatTransform3D::projectPoint2D(matrix, FloatTransform3D::projectPoint2D(row.matrix, p, f), f);
  }
  const FloatPoint2D undistorted = LensDistortion::undistortPoint(lens, p / f, row.centre, 1.0f) * f;
  // The rows are sampled at the input point's row, not the undistorted one.
  const FloatPoint2D q = FloatTransform3D::projectPoint2D(row.matrix, undistorted, f);
  FloatPoint2D r = FloatTransform3D::projectPoint2D(matrix, q, f);
  if (LensCorrection::isPartial(lens)) {
    r = LensDistortion::distortPoint(lens, r / f, FloatPoint2D::zero(), 1.0f - LensCorrection::strength(lens)) * f;
  }
  return r;
}

FloatPoint2D CameraWarp::mapPoint(FloatPoint2D point, float depth) const {
  return mapThrough(point, depth, *composedRows(), toFloatTransform3D());
}

std::vector<FloatPoint2D> CameraWarp::mapPoints(std::span<const FloatPoint2D> points, float depth) const {
  const std::unique_ptr<TransformSequence> rows = composedRows();
  const FloatTransform3D matrix = toFloatTransform3D();
  std::vector<FloatPoint2D> mapped;
  mapped.reserve(points.size());
  // Mesh points come row by row, and every point of a row is mapped through the same
  // row transforms: they are made once per row, the same values as per point.
  bool cached = false;
  float cachedRow = 0.0f;
  RowMapping row{};
  for (const FloatPoint2D& p : points) {
    if (!cached || !(p.y == cachedRow)) {
      row = rowMapping(p.y, depth, *rows);
      cachedRow = p.y;
      cached = true;
    }
    mapped.push_back(mapThroughRow(p, depth, row, matrix));
  }
  return mapped;
}

VectorList<FloatPoint2D> CameraWarp::mapBoxCorners(FloatBox2D box, float depth) const {
  VectorList<FloatPoint2D> corners = VectorList<FloatPoint2D>::createWithCapacity(4, false);
  for (FloatPoint2D corner : {box.leftTop, FloatBox2D::leftBottom(box), FloatBox2D::rightBottom(box),
                              FloatBox2D::rightTop(box)}) {
    corners.add(mapPoint(corner, depth));
  }
  return corners;
}

FloatPoint2D CameraWarp::inverseMapThrough(FloatPoint2D p, float f, const TransformSequence& inverseRows,
                                           const FloatTransform3D& inverseMatrix) const {
  const LensCorrection lens = lensCorrection_;
  FloatPoint2D q = p;
  if (LensCorrection::isPartial(lens)) {
    q = LensDistortion::undistortPoint(lens, p / f, FloatPoint2D::zero(), 1.0f - LensCorrection::strength(lens)) * f;
  }
  const FloatPoint2D centre = FloatPoint2D::negate(translationRows_->mapPoint(FloatPoint2D::zero(), f, true, q.y));
  const FloatPoint2D r = FloatTransform3D::projectPoint2D(inverseMatrix, q, f);
  FloatPoint2D s = inverseRows.mapPoint(r, f, true, q.y - centre.y);
  if (LensCorrection::isActive(lens)) {
    s = LensDistortion::distortPoint(lens, s / f, centre / f, 1.0f) * f;
  }
  return s;
}

std::vector<FloatPoint2D> CameraWarp::inverseMapPoints(std::span<const FloatPoint2D> points, float depth) const {
  const std::unique_ptr<TransformSequence> rows = inverseComposedRows();
  const FloatTransform3D matrix = FloatTransform3D::inverse(toFloatTransform3D());
  std::vector<FloatPoint2D> mapped;
  mapped.reserve(points.size());
  for (const FloatPoint2D& p : points) mapped.push_back(inverseMapThrough(p, depth, *rows, matrix));
  return mapped;
}

FloatPoint2D CameraWarp::inverseMapPoint(FloatPoint2D point, float depth, bool refine) const {
  const std::unique_ptr<TransformSequence> rows = inverseComposedRows();
  const FloatTransform3D matrix = FloatTransform3D::inverse(toFloatTransform3D());
  if (!refine) return inverseMapThrough(point, depth, *rows, matrix);
  FloatPoint2D estimate = point;
  FloatPoint2D result = point;
  for (int32_t pass = 0; pass < kRefinePasses; ++pass) {
    result = inverseMapThrough(estimate, depth, *rows, matrix);
    const FloatPoint2D forward = mapPoint(result, depth);
    if (FloatPoint2D::distance(forward, point) <= kRefineDistance) break;
    estimate = estimate + (point - forward);
  }
  return result;
}

std::string CameraWarp::toString() const { return FloatSimilarityTransform3D::toString(getSimilarity(), 6); }

FloatBox2D aspectRatioCropBox(int32_t w1, int32_t h1, int32_t w2, int32_t h2) {
  if (w1 <= 0 || h1 <= 0 || w2 <= 0 || h2 <= 0) return FloatBox2D::createFromValues(0.0f, 0.0f, 1.0f, 1.0f);
  const float a1 = static_cast<float>(w1) / static_cast<float>(h1);
  const float a2 = static_cast<float>(w2) / static_cast<float>(h2);
  float left = 0.0f;
  float top = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
  if (a1 < a2) {
    height = a1 / a2;
    top = (1.0f - height) / 2.0f;
  } else if (a1 > a2) {
    width = a2 / a1;
    left = (1.0f - width) / 2.0f;
  }
  return FloatBox2D::createFromValues(left, top, width, height);
}

FloatBox2D aspectRatioCropBox(IntVector2D size, IntVector2D targetSize) {
  return aspectRatioCropBox(size.x, size.y, targetSize.x, targetSize.y);
}

IntBox2D aspectRatioCropIntBox(IntBox2D box, int32_t w2, int32_t h2) {
  const FloatBox2D crop = aspectRatioCropBox(box.size.x, box.size.y, w2, h2);
  const float x = static_cast<float>(box.leftTop.x);
  const float y = static_cast<float>(box.leftTop.y);
  const float w = static_cast<float>(box.size.x);
  const float h = static_cast<float>(box.size.y);
  // Saturating: a box near the 32-bit limits must not overflow the conversion.
  return IntBox2D::createFromValues(saturateToInt32(x + w * FloatBox2D::left(crop)),
                                    saturateToInt32(y + h * FloatBox2D::top(crop)),
                                    saturateToInt32(w * FloatBox2D::width(crop)),
                                    saturateToInt32(h * FloatBox2D::height(crop)));
}


}  // namespace stelmar
