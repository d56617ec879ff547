/*
 * Weakens a camera correction just far enough that the moved frame still covers the crop. The
 * limit method first tries the full correction, then bisects on a strength between 0 and 1,
 * scaling a clone with interpolate and asking fits about each trial. One fits maps the frame's
 * border forward and checks that the outline encloses the crop; the other maps an output border
 * back and checks that it lands inside the frame. Nothing is remembered between calls, and the
 * caller's model changes only once the search is over.
 */
#include "stabilizer/CropLimiter.h"

#include <cfloat>
#include <cmath>

#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"

namespace stelmar {

// The comparisons are strict, so a point on an edge of the box counts as inside. So does one whose
// coordinates are both NaN, which makes polygonContainsBox refuse the polygon.
uint32_t BoxOutcode::of(FloatPoint2D p, FloatBox2D box) {
  uint32_t code = inside;
  if (p.x < FloatBox2D::left(box)) code |= left;
  if (p.x > FloatBox2D::right(box)) code |= right;
  if (p.y < FloatBox2D::top(box)) code |= above;
  if (p.y > FloatBox2D::bottom(box)) code |= below;
  return code;
}

// Walks down the left side, along the bottom, up the right side and back along the top, without
// repeating the start. edgeClearOfBox depends on this direction. A 3x3 grid gives 8 points.
std::vector<FloatPoint2D> borderPoints(int32_t columns, int32_t rows, FloatBox2D box) {
  const float left = FloatBox2D::left(box);
  const float top = FloatBox2D::top(box);
  const float right = FloatBox2D::right(box);
  const float bottom = FloatBox2D::bottom(box);
  // With fewer than two columns or rows the step would divide by zero or less, so the corners
  // stand in, in the same order.
  if (columns < 2 || rows < 2) return {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  const float stepX = FloatBox2D::width(box) / static_cast<float>(columns - 1);
  const float stepY = FloatBox2D::height(box) / static_cast<float>(rows - 1);
  std::vector<FloatPoint2D> points;
  points.reserve(static_cast<size_t>(2 * (columns + rows) - 4));
  points.push_back({left, top});
  for (int32_t i = 1; i < rows; ++i) points.push_back({left, top + stepY * static_cast<float>(i)});
  for (int32_t i = 1; i < columns; ++i) points.push_back({left + stepX * static_cast<float>(i), bottom});
  for (int32_t i = 1; i < rows; ++i) points.push_back({right, bottom - stepY * static_cast<float>(i)});
  for (int32_t i = 1; i < columns - 1; ++i) points.push_back({right - stepX * static_cast<float>(i), top});
  return points;
}

// Tests only the corner that reaches furthest towards the edge's outer side; if it is not beyond
// the line, no other corner is. For an edge from (-10, -10) to (-10, 10) and a box from -5 to 5
// the result is -100, so it is clear. The reversed edge gives 300 and fails, so an outline turned
// inside out is refused.
bool edgeClearOfBox(FloatPoint2D a, FloatPoint2D b, FloatBox2D box) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const FloatPoint2D corner{dy > 0.0f ? FloatBox2D::left(box) : FloatBox2D::right(box),
                            dx > 0.0f ? FloatBox2D::bottom(box) : FloatBox2D::top(box)};
  return dx * (corner.y - a.y) - dy * (corner.x - a.x) <= 0.0f;
}

bool polygonContainsBox(std::span<const FloatPoint2D> polygon, FloatBox2D box) {
  if (polygon.empty()) return false;
  // Starting from the last point makes the closing edge part of the loop.
  FloatPoint2D previous = polygon.back();
  uint32_t previousCode = BoxOutcode::of(previous, box);
  uint32_t all = 0;
  for (const FloatPoint2D p : polygon) {
    const uint32_t code = BoxOutcode::of(p, box);
    if (code == BoxOutcode::inside) return false;
    // An edge with both ends beyond the same side cannot touch the box, so it needs no test.
    if ((code & previousCode) == 0 && !edgeClearOfBox(previous, p, box)) return false;
    all |= code;
    previous = p;
    previousCode = code;
  }
  // The points together must lie beyond all four sides. A polygon wholly to the left of the box
  // would pass every edge test but lacks the right bit.
  return all == 15u;
}

std::unique_ptr<CropLimiter> CropLimiter::create(bool gpuRenderMode, int32_t meshColumns, int32_t meshRows) {
  if (gpuRenderMode) return std::make_unique<GpuRenderCropLimiter>(meshColumns, meshRows);
  return std::make_unique<CpuRenderCropLimiter>(meshColumns, meshRows);
}

// Strength 0 removes the translation, rotation and translation rows, and 1 keeps them; 0.5 turns a
// 10 degree rotation into 5. The rotation rows are not scaled.
void CropLimiter::interpolate(CameraWarp& model, float t) {
  model.setTranslation(model.getTranslation() * t);
  model.setRotation(Quaternion::slerp(Quaternion::identity(), model.getRotation(), t));
  const TransformSequence& rows = model.getTranslationRows();
  std::vector<FloatSimilarityTransform3D> samples = rows.samples();
  for (FloatSimilarityTransform3D& sample : samples) {
    sample = FloatSimilarityTransform3D::interpolate(FloatSimilarityTransform3D::identity(), sample, t);
  }
  const FloatVector2D size = rows.size();
  model.setTranslationRows(TransformSequence::create(std::move(samples), size.x, size.y));
}

float CropLimiter::limit(CameraWarp& model, float frameWidth, float frameHeight, FloatBox2D crop,
                         float focalLength) const {
  if (fits(model, frameWidth, frameHeight, focalLength, crop)) return 1.0f;
  float t = 0.5f;
  float best = 0.0f;
  for (int32_t i = 1; i <= bisectionSteps_; ++i) {
    std::unique_ptr<CameraWarp> candidate = CameraWarp::clone(model);
    interpolate(*candidate, t);
    const bool ok = fits(*candidate, frameWidth, frameHeight, focalLength, crop);
    const float step = 1.0f / std::ldexp(1.0f, i + 1);
    if (ok) {
      best = t;
      t += step;
    } else {
      t -= step;
    }
  }
  interpolate(model, best);
  if (std::fabs(best) <= FLT_EPSILON) {
    // With no correction left, a rolling-shutter correction alone would still warp the
    // output off the frame.
    std::unique_ptr<TransformSequence> rows = TransformSequence::clone(model.getRotationRows());
    rows->setIdentity();
    model.setRotationRows(std::move(rows));
  }
  return best;
}

bool GpuRenderCropLimiter::fits(const CameraWarp& model, float frameWidth, float frameHeight, float focalLength,
                                FloatBox2D crop) const {
  const FloatBox2D frame = FloatBox2D::createFromValues(-frameWidth / 2.0f, -frameHeight / 2.0f, frameWidth,
                                                        frameHeight);
  const std::vector<FloatPoint2D> border = borderPoints(meshColumns_, meshRows_, frame);
  const std::vector<FloatPoint2D> outline = model.mapPoints(border, focalLength);
  return polygonContainsBox(outline, FloatBox2D::padAll(crop, kBorder));
}

bool CpuRenderCropLimiter::fits(const CameraWarp& model, float frameWidth, float frameHeight, float focalLength,
                                FloatBox2D crop) const {
  const float width = FloatBox2D::width(crop);
  // Only the crop's width counts here: the rectangle is centred and takes the frame's proportions,
  // so a width of 1440 in a 1920x1080 frame gives a height of 810.
  const FloatBox2D rect = FloatBox2D::createAround({0.0f, 0.0f}, {width, width * frameHeight / frameWidth});
  const std::vector<FloatPoint2D> border = borderPoints(meshColumns_, meshRows_, rect);
  const std::vector<FloatPoint2D> sources = model.inverseMapPoints(border, focalLength);
  const FloatBox2D frame = FloatBox2D::padAll(
      FloatBox2D::createFromValues(-frameWidth / 2.0f, -frameHeight / 2.0f, frameWidth, frameHeight), -kBorder);
  for (const FloatPoint2D p : sources) {
    if (!FloatBox2D::contains(frame, p)) return false;
  }
  return true;
}

}  // namespace stelmar
