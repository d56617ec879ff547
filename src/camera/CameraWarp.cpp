#include "camera/CameraWarp.h"

#include <cfloat>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Saturate.h"

namespace stelmar {
namespace {

constexpr int32_t kRefinePasses = 10;
// Passes that find the input row of an inverse-mapped point (inverseMapThrough).
constexpr int32_t kRowPasses = 2;
constexpr float kRefineDistance = 0.001f;

std::unique_ptr<TransformSequence> requireRows(std::unique_ptr<TransformSequence> rows, const char* message) {
  if (rows == nullptr) Debug::error(message);
  return rows;
}

// The points of one mesh row through the row's matrix, then the similarity's, without
// a lens, for a depth of at least FLT_EPSILON: what projectPoint2D gives twice per
// point. Each row maps points from the first while their y equals y and answers how
// many it mapped, so that finding the end of a mesh row costs no pass of its own. The
// plain row is the reference; the SSE2 and AVX rows run the same operations in the same
// order on four and eight points at once, so they give the same bits (the build keeps
// multiplies and adds apart, and division is exact in all), and leave the rest of the
// row to the narrower one.
size_t mapRowRun_C(const FloatPoint2D* in, FloatPoint2D* out, size_t count, float y, const FloatTransform3D& row,
                   const FloatTransform3D& matrix, float f) {
  size_t i = 0;
  for (; i < count && in[i].y == y; ++i) {
    out[i] = FloatTransform3D::projectPoint2D(matrix, FloatTransform3D::projectPoint2D(row, in[i], f), f);
  }
  return i;
}

#if defined(__SSE2__)
// A matrix's twelve projecting coefficients, each in every lane, made once per row:
// the stores of the row could alias the matrix, so the compiler would reload them.
struct Lanes4 {
  __m128 a, b, c, e, f, g, i, j, k, m, n, o;
};

inline Lanes4 lanes4(const FloatTransform3D& t) {
  const auto l = [](float v) { return _mm_set1_ps(v); };
  return {l(t.a), l(t.b), l(t.c), l(t.e), l(t.f), l(t.g), l(t.i), l(t.j), l(t.k), l(t.m), l(t.n), l(t.o)};
}

// One projectPoint2D of four points held as x and y lanes.
inline void project4(const Lanes4& t, __m128 x, __m128 y, __m128 z, __m128& outX, __m128& outY) {
  const __m128 qx = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t.a, x), _mm_mul_ps(t.e, y)), _mm_mul_ps(t.i, z)), t.m);
  const __m128 qy = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t.b, x), _mm_mul_ps(t.f, y)), _mm_mul_ps(t.j, z)), t.n);
  const __m128 qz = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t.c, x), _mm_mul_ps(t.g, y)), _mm_mul_ps(t.k, z)), t.o);
  outX = _mm_div_ps(_mm_mul_ps(qx, z), qz);
  outY = _mm_div_ps(_mm_mul_ps(qy, z), qz);
}

size_t mapRowRun_SSE2(const FloatPoint2D* in, FloatPoint2D* out, size_t count, float rowY,
                      const FloatTransform3D& row, const FloatTransform3D& matrix, float f) {
  static_assert(sizeof(FloatPoint2D) == 2 * sizeof(float));
  const __m128 z = _mm_set1_ps(f);
  const __m128 wanted = _mm_set1_ps(rowY);
  const Lanes4 rowLanes = lanes4(row);
  const Lanes4 matrixLanes = lanes4(matrix);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const auto* source = reinterpret_cast<const float*>(in + i);
    const __m128 p01 = _mm_loadu_ps(source);
    const __m128 p23 = _mm_loadu_ps(source + 4);
    const __m128 x = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 y = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
    if (_mm_movemask_ps(_mm_cmpeq_ps(y, wanted)) != 0xF) break;
    __m128 qx, qy, rx, ry;
    project4(rowLanes, x, y, z, qx, qy);
    project4(matrixLanes, qx, qy, z, rx, ry);
    auto* target = reinterpret_cast<float*>(out + i);
    _mm_storeu_ps(target, _mm_unpacklo_ps(rx, ry));
    _mm_storeu_ps(target + 4, _mm_unpackhi_ps(rx, ry));
  }
  return i + mapRowRun_C(in + i, out + i, count - i, rowY, row, matrix, f);
}

#define STELMAR_AVX __attribute__((target("avx")))

struct Lanes8 {
  __m256 a, b, c, e, f, g, i, j, k, m, n, o;
};

STELMAR_AVX inline Lanes8 lanes8(const FloatTransform3D& t) {
  return {_mm256_set1_ps(t.a), _mm256_set1_ps(t.b), _mm256_set1_ps(t.c), _mm256_set1_ps(t.e),
          _mm256_set1_ps(t.f), _mm256_set1_ps(t.g), _mm256_set1_ps(t.i), _mm256_set1_ps(t.j),
          _mm256_set1_ps(t.k), _mm256_set1_ps(t.m), _mm256_set1_ps(t.n), _mm256_set1_ps(t.o)};
}

STELMAR_AVX inline __m256 dot3(__m256 c0, __m256 x, __m256 c1, __m256 y, __m256 c2, __m256 z, __m256 c3) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, x), _mm256_mul_ps(c1, y)), _mm256_mul_ps(c2, z)),
                       c3);
}

STELMAR_AVX inline void project8(const Lanes8& t, __m256 x, __m256 y, __m256 z, __m256& outX,
                                 __m256& outY) {
  const __m256 qx = dot3(t.a, x, t.e, y, t.i, z, t.m);
  const __m256 qy = dot3(t.b, x, t.f, y, t.j, z, t.n);
  const __m256 qz = dot3(t.c, x, t.g, y, t.k, z, t.o);
  outX = _mm256_div_ps(_mm256_mul_ps(qx, z), qz);
  outY = _mm256_div_ps(_mm256_mul_ps(qy, z), qz);
}

STELMAR_AVX size_t mapRowRun_AVX(const FloatPoint2D* in, FloatPoint2D* out, size_t count, float rowY,
                                 const FloatTransform3D& row, const FloatTransform3D& matrix, float f) {
  const __m256 z = _mm256_set1_ps(f);
  const __m256 wanted = _mm256_set1_ps(rowY);
  const Lanes8 rowLanes = lanes8(row);
  const Lanes8 matrixLanes = lanes8(matrix);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const auto* source = reinterpret_cast<const float*>(in + i);
    const __m256 p0123 = _mm256_loadu_ps(source);
    const __m256 p4567 = _mm256_loadu_ps(source + 8);
    // Each half holds points 0, 1, 4, 5 and 2, 3, 6, 7; unpacking puts them back.
    const __m256 x = _mm256_shuffle_ps(p0123, p4567, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 y = _mm256_shuffle_ps(p0123, p4567, _MM_SHUFFLE(3, 1, 3, 1));
    if (_mm256_movemask_ps(_mm256_cmp_ps(y, wanted, _CMP_EQ_OQ)) != 0xFF) break;
    __m256 qx, qy, rx, ry;
    project8(rowLanes, x, y, z, qx, qy);
    project8(matrixLanes, qx, qy, z, rx, ry);
    auto* target = reinterpret_cast<float*>(out + i);
    _mm256_storeu_ps(target, _mm256_unpacklo_ps(rx, ry));
    _mm256_storeu_ps(target + 8, _mm256_unpackhi_ps(rx, ry));
  }
  return i + mapRowRun_SSE2(in + i, out + i, count - i, rowY, row, matrix, f);
}
#endif

size_t mapRowRun(const FloatPoint2D* in, FloatPoint2D* out, size_t count, float y, const FloatTransform3D& row,
                 const FloatTransform3D& matrix, float f) {
#if defined(__SSE2__)
  static const bool avx = __builtin_cpu_supports("avx") != 0;
  if (avx) return mapRowRun_AVX(in, out, count, y, row, matrix, f);
  return mapRowRun_SSE2(in, out, count, y, row, matrix, f);
#else
  return mapRowRun_C(in, out, count, y, row, matrix, f);
#endif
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
  std::vector<FloatPoint2D> mapped(points.size());
  mapPoints(points, depth, mapped);
  return mapped;
}

void CameraWarp::mapPoints(std::span<const FloatPoint2D> points, float depth, std::span<FloatPoint2D> out) const {
  if (out.size() < points.size()) {
    Debug::error(format("CameraWarp mapPoints: %zu points into room for %zu", points.size(), out.size()));
  }
  const std::unique_ptr<TransformSequence> rows = composedRows();
  const FloatTransform3D matrix = toFloatTransform3D();
  const bool plain = !LensCorrection::isActive(lensCorrection_) && depth >= FLT_EPSILON;
  // Mesh points come row by row, and every point of a row is mapped through the same
  // row transforms: they are made once per run of equal rows, the same values as per
  // point. Each point is read before it is written, so out may be points itself.
  const size_t count = points.size();
  for (size_t i = 0; i < count;) {
    const float y = points[i].y;
    const RowMapping row = rowMapping(y, depth, *rows);
    size_t mapped = 0;
    if (plain) mapped = mapRowRun(points.data() + i, out.data() + i, count - i, y, row.matrix, matrix, depth);
    // Without a lens, only a row that is not a number is left here (it equals nothing).
    if (mapped == 0) {
      do {
        out[i + mapped] = mapThroughRow(points[i + mapped], depth, row, matrix);
        ++mapped;
      } while (i + mapped < count && points[i + mapped].y == y);
    }
    i += mapped;
  }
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
  const FloatPoint2D r = FloatTransform3D::projectPoint2D(inverseMatrix, q, f);
  // A row's transform belongs to the input row the point comes from, the row at which
  // the forward mapping samples it. That row depends on the row's own transform, so it
  // is found by fixed-point passes from the row of r (the point without its row
  // transform): each pass shrinks the row's error by the rows' shift per row, a few
  // thousandths at the rates of a hand-held camera. Taking the output row instead put
  // the row's instant off by the correction's vertical shift (a quarter of a millisecond
  // for a shake of 3.5 pixels over a readout of 30 ms over 360 rows).
  float row = r.y;
  FloatPoint2D s = r;
  for (int32_t pass = 0; pass < kRowPasses; ++pass) {
    const FloatPoint2D centre = FloatPoint2D::negate(translationRows_->mapPoint(FloatPoint2D::zero(), f, true, row));
    s = inverseRows.mapPoint(r, f, true, row - centre.y);
    if (LensCorrection::isActive(lens)) {
      s = LensDistortion::distortPoint(lens, s / f, centre / f, 1.0f) * f;
    }
    row = s.y;
  }
  return s;
}

CameraWarp::InverseMapping::InverseMapping(const CameraWarp& warp)
    : warp_(&warp), rows_(warp.inverseComposedRows()), matrix_(FloatTransform3D::inverse(warp.toFloatTransform3D())) {}

std::vector<FloatPoint2D> CameraWarp::inverseMapPoints(std::span<const FloatPoint2D> points, float depth) const {
  const InverseMapping mapping = inverseMapping();
  std::vector<FloatPoint2D> mapped;
  mapped.reserve(points.size());
  for (const FloatPoint2D& p : points) mapped.push_back(mapping.map(p, depth));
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
