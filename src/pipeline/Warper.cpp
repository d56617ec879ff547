/*
 * Turns a camera model into a drawable warp, in two opposite directions. The CPU path walks a grid
 * over the output and maps each point backwards to the frame position shown there; the GPU path
 * walks a mesh over the frame and maps each vertex forwards into the output. In both,
 * createRenderTask settles scale and zoom, has its builder fill the grid or mesh, and hands the
 * result to a task along with a raw pointer to the warper's processor. The warper must therefore
 * outlive the tasks that use it.
 */
#include "pipeline/Warper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "camera/CameraWarp.h"
#include "camera/LensDistortion.h"
#include "camera/TransformSequence.h"
#include "geometry/FloatTransform3D.h"
#include "math/Saturate.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/WarpRenderTask.h"

namespace stelmar {
namespace {

// A side of no length scales by 1: the grid then has no patch on that side anyway.
float ratioOf(float numerator, float denominator) { return denominator > 0.0f ? numerator / denominator : 1.0f; }

// Saturates because a plain cast of a float outside the int32 range is undefined.
IntVector2D truncated(FloatVector2D v) { return IntVector2D{saturateToInt32(v.x), saturateToInt32(v.y)}; }

}  // namespace

PatchGrid CameraPatchGridBuilder::build(IntVector2D frameSize, IntVector2D outputSize, int32_t columns, int32_t rows,
                                        const CameraWarp& warp, FloatTransform2D transform,
                                        float focalLength) const {
  PatchGrid grid = PatchGrid::create(columns, rows, outputSize, alignment_);
  // Takes output pixels to frame pixels: a 1920 wide frame shown 960 wide gives 2, so a bound at
  // 480 lands on 960 and, less half, on 0, the frame centre.
  const FloatVector2D toFrame{ratioOf(static_cast<float>(frameSize.x), static_cast<float>(outputSize.x)),
                              ratioOf(static_cast<float>(frameSize.y), static_cast<float>(outputSize.y))};
  // Integer halves: a 1921 wide frame is centred on 960, not 960.5. The same value is added back
  // after the mapping, so the two shifts cancel.
  const FloatPoint2D half{static_cast<float>(frameSize.x / 2), static_cast<float>(frameSize.y / 2)};
  // Each point is mapped on its own, so the rows may be mapped on any threads in any
  // order; each job writes only its own row of the grid.
  const CameraWarp::InverseMapping mapping = warp.inverseMapping();
  const auto mapRow = [&grid, &mapping, toFrame, half, transform, columns, focalLength](int32_t j) {
    const float y = static_cast<float>(grid.rowBounds()[static_cast<size_t>(j)]) * toFrame.y - half.y;
    for (int32_t i = 0; i < columns; ++i) {
      const FloatPoint2D p{static_cast<float>(grid.columnBounds()[static_cast<size_t>(i)]) * toFrame.x - half.x, y};
      const FloatPoint2D m = mapping.map(FloatTransform2D::transform(transform, p), focalLength);
      grid.setPoint(i, j, FloatPoint2D{m.x + half.x, m.y + half.y});
    }
  };
  if (jobs_ != nullptr) {
    // mapRow refers to grid and mapping on this stack frame, so forEach must have finished the
    // rows before it returns.
    jobs_->forEach(rows, mapRow);
  } else {
    for (int32_t j = 0; j < rows; ++j) mapRow(j);
  }
  return grid;
}

WarpMesh CameraWarpMeshBuilder::build(FloatVector2D frameSize, FloatVector2D outputSize, int32_t columns,
                                      int32_t rows, float scale, const CameraWarp& warp, float focalLength,
                                      FloatTransform2D textureTransform) const {
  const std::unique_ptr<TransformSequence> rowSamples = warp.composedRows();
  const int32_t n = static_cast<int32_t>(rowSamples->count());
  const LensCorrection lens = warp.getLensCorrection();
  const bool lensActive = LensCorrection::isActive(lens);
  const bool partial = LensCorrection::isPartial(lens);
  // The product is taken in 64 bits because 65536 x 65536 overflows 32. One zero side replaces
  // both: 5 columns and 0 rows give 3 columns without a lens, not 5.
  if (static_cast<int64_t>(columns) * rows == 0) {
    columns = lensActive ? 11 : 3;
    rows = lensActive ? std::max(n, 21) : n;
  }
  // Every step below divides by (columns - 1) and (rows - 1).
  columns = std::max(columns, 2);
  rows = std::max(rows, 2);

  const float w = frameSize.x;
  const float h = frameSize.y;
  const float f = focalLength;
  const float sf = scale * f;
  const float farDistance = std::sqrt(sf * sf + (scale * w) * (scale * w) + (scale * h) * (scale * h));
  WarpMesh mesh(columns, rows, sf, textureTransform, farDistance);

  const FloatTransform3D similarity = warp.toFloatTransform3D();
  const TransformSequence& translationRows = warp.getTranslationRows();
  const float halfColumns = static_cast<float>(columns - 1) / 2.0f;
  const float halfRows = static_cast<float>(rows - 1) / 2.0f;
  for (int32_t j = 0; j < rows; ++j) {
    // Spreads the mesh rows evenly over the n samples, both ends included, and takes the nearest:
    // with n = 10 and 21 rows, row 10 gives 4.5, which std::round takes up to sample 5.
    const float sampleIndex = static_cast<float>(j) * static_cast<float>(n - 1) / static_cast<float>(rows - 1);
    const uint32_t index = static_cast<uint32_t>(std::clamp<int32_t>(saturateToInt32(std::round(sampleIndex)), 0, n - 1));
    const FloatTransform3D m =
        similarity * FloatSimilarityTransform3D::toFloatTransform3D(rowSamples->sample(index));
    // The translation sequence may be shorter than the composed one; later rows then reuse its
    // last sample, so with a single sample index 4 becomes 0.
    const uint32_t translationIndex = std::min(index, translationRows.count() - 1);
    const FloatTransform3D shift =
        FloatSimilarityTransform3D::toFloatTransform3D(translationRows.sample(translationIndex));
    // The optical centre of this row, moved by the lens shift.
    const FloatPoint2D p0 = FloatTransform3D::projectPoint2D(shift, FloatPoint2D::zero(), f);
    const FloatPoint2D centre{-p0.x / f, -p0.y / f};
    for (int32_t i = 0; i < columns; ++i) {
      FloatPoint2D q{(static_cast<float>(i) - halfColumns) * w / static_cast<float>(columns - 1),
                     (static_cast<float>(j) - halfRows) * h / static_cast<float>(rows - 1)};
      if (lensActive) q = LensDistortion::undistortPoint(lens, q / f, centre, 1.0f) * f;
      FloatPoint3D p = FloatTransform3D::transform(m, FloatPoint3D{q.x, q.y, f});
      // Scaling z along with x and y leaves x / z and y / z as they were, so the perspective is
      // unchanged while the vertex moves to output scale.
      p = FloatPoint3D{p.x * scale, p.y * scale, p.z * scale};
      // The lens was removed in full above; a partial correction puts the rest back after the
      // camera motion, passing 0.25 for a strength of 0.75. Multiplying by p.z again keeps the
      // depth.
      if (partial) {
        const FloatPoint2D d = LensDistortion::distortPoint(lens, FloatPoint2D{p.x / p.z, p.y / p.z},
                                                            FloatPoint2D::zero(), 1.0f - LensCorrection::strength(lens));
        p = FloatPoint3D{d.x * p.z, d.y * p.z, p.z};
      }
      mesh.positions.set(i, j, FloatPoint3D{p.x + outputSize.x / 2.0f, p.y + outputSize.y / 2.0f, p.z});
      mesh.textureCoordinates.set(i, j, FloatPoint2D{static_cast<float>(i) / static_cast<float>(columns - 1),
                                                     static_cast<float>(j) / static_cast<float>(rows - 1)});
    }
  }
  return mesh;
}

GridWarper::GridWarper(std::unique_ptr<PatchProcessor> processor, int32_t columns, int32_t rows)
    : processor_(std::move(processor)), columns_(columns), rows_(rows) {
  if (processor_ == nullptr) Debug::error("GridWarper: no patch processor");
  // Reads processor_, as the parameter has been moved from. The builder keeps only a raw pointer,
  // which stays good because this warper owns both and does not replace the processor.
  builder_ = std::make_unique<CameraPatchGridBuilder>(processor_->patchAlignment(), processor_.get());
}

std::unique_ptr<GridWarper> GridWarper::createCpu(int32_t columns, int32_t rows) {
  std::unique_ptr<PatchProcessor> processor;
  if (CpuYuvPatchProcessor::acceleratedKernelsAvailable()) {
    processor = std::make_unique<CpuYuvPatchProcessor>();
  } else {
    processor = std::make_unique<CpuPatchProcessor>();
  }
  return std::make_unique<GridWarper>(std::move(processor), columns, rows);
}

std::unique_ptr<RenderTask> GridWarper::createRenderTask(FloatVector2D frameSize, FloatVector2D outputSize,
                                                         float focalLength, float zoom, const CameraWarp& warp) {
  const FloatVector2D ratio{ratioOf(frameSize.x, outputSize.x), ratioOf(frameSize.y, outputSize.y)};
  // Shrinks the axis on which the frame is relatively longer. A 1920x1080 frame on a 1080x1080
  // output has ratios 1.78 and 1, so x is scaled by 0.5625 and the grid reaches 540 rather than
  // 960 pixels from the centre.
  FloatVector2D scale = ratio.x > ratio.y ? FloatVector2D{ratio.y / ratio.x, 1.0f} : FloatVector2D{1.0f, ratio.x / ratio.y};
  scale = FloatVector2D{scale.x * zoom, scale.y * zoom};
  const FloatTransform2D transform = FloatTransform2D::createScaling(scale.x, scale.y);
  PatchGrid grid =
      builder_->build(truncated(frameSize), truncated(outputSize), columns_, rows_, warp, transform, focalLength);
  return std::make_unique<CpuWarpRenderTask>(std::move(grid), processor_.get());
}

MeshWarper::MeshWarper(int32_t columns, int32_t rows, std::unique_ptr<GpuPatchProcessor> processor)
    : builder_(std::make_unique<CameraWarpMeshBuilder>()),
      processor_(std::move(processor)),
      columns_(columns),
      rows_(rows) {}

std::unique_ptr<RenderTask> MeshWarper::createRenderTask(FloatVector2D frameSize, FloatVector2D outputSize,
                                                         float focalLength, float zoom, const CameraWarp& warp) {
  // The larger ratio makes the frame cover the output and spill over on the other axis: 1920x1080
  // onto 1080x1080 gives max(1, 0.5625) = 1.
  const float scale = std::max(ratioOf(outputSize.y, frameSize.y), ratioOf(outputSize.x, frameSize.x));
  // A zoom of 0 (or not a number) has no inverse; the texture is then left unscaled.
  const FloatTransform2D zoomScaling = FloatTransform2D::createUniformScaling(zoom);
  // The square is the determinant of a uniform 2D scaling, so a zoom within about 0.000345 of 0
  // counts as 0.
  const FloatTransform2D textureTransform =
      std::isfinite(zoom) && std::fabs(zoom * zoom) > FLT_EPSILON ? FloatTransform2D::inverse(zoomScaling)
                                                                  : FloatTransform2D::identity();
  WarpMesh mesh = builder_->build(frameSize, outputSize, columns_, rows_, scale, warp, focalLength, textureTransform);
  return std::make_unique<GpuWarpRenderTask>(std::move(mesh), processor_.get());
}

}  // namespace stelmar
