/*
 * Renders a grid-shaped warp of a GPU image into a destination image. process turns a patch grid
 * into a WarpMesh and hands it to draw, which does the rendering and also accepts a mesh directly.
 * draw flattens the vertices into two member arrays, creates the grid mesh from them on its first
 * call and refills that mesh on later ones. The column and row counts recorded on the first call
 * bind the later ones.
 */
#include "pipeline/GpuImagePatchProcessor.h"

#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/DrawState.h"
#include "draw/Image.h"
#include "gpu/GpuImage.h"

namespace stelmar {

void GpuImagePatchProcessor::draw(Image* source, Image* destination, const WarpMesh& mesh) {
  auto* gpuSource = dynamic_cast<GpuImage*>(source);
  if (gpuSource == nullptr || destination == nullptr) {
    Debug::error(format("GpuImagePatchProcessor draws a GPU image into an image, not a %s into a %s",
                        source == nullptr ? "none" : source->className().c_str(),
                        destination == nullptr ? "none" : destination->className().c_str()));
  }
  // A single cell needs two vertices in each direction; with fewer, the cell counts passed to
  // createGridMesh would be 0 or negative.
  if (mesh.columns < 2 || mesh.rows < 2) {
    Debug::error(format("GpuImagePatchProcessor needs a mesh of at least 2 x 2 vertices, not %d x %d", mesh.columns,
                        mesh.rows));
  }
  const int32_t count = mesh.columns * mesh.rows;
  // Positions arrive measured from the destination's edge and are shifted so that its middle
  // becomes the origin: at width 640, x = 0 turns into -320 and x = 640 into 320.
  const float halfWidth = static_cast<float>(destination->width()) / 2.0f;
  const float halfHeight = static_cast<float>(destination->height()) / 2.0f;
  positions_.resize(static_cast<size_t>(count));
  coordinates_.resize(static_cast<size_t>(count));
  for (int32_t j = 0; j < mesh.rows; ++j) {
    for (int32_t i = 0; i < mesh.columns; ++i) {
      const FloatPoint3D p = mesh.positions.get(i, j);
      // Row by row: with 4 columns, i = 1 in row j = 2 lands at 2 * 4 + 1 = 9. Both arrays use the
      // same index, so each position keeps its own texture coordinate.
      const auto k = static_cast<size_t>(j * mesh.columns + i);
      positions_[k] = FloatPoint3D{p.x - halfWidth, p.y - halfHeight, p.z};
      coordinates_[k] = mesh.textureCoordinates.get(i, j);
    }
  }
  if (gridMesh_ == nullptr) {
    // The first two arguments count cells, not vertices: 4 x 3 vertices make 3 x 2 cells but 12
    // positions and 12 coordinates.
    gridMesh_ = gpuSource->context()->createGridMesh(mesh.columns - 1, mesh.rows - 1, count, positions_.data(), count,
                                                    coordinates_.data());
    meshColumns_ = mesh.columns;
    meshRows_ = mesh.rows;
  } else {
    // Both counts are compared, not their product: 4 x 3 and 3 x 4 meshes each have 12 vertices,
    // yet their rows break at different places.
    if (mesh.columns != meshColumns_ || mesh.rows != meshRows_) {
      Debug::error(format("GpuImagePatchProcessor draws %d x %d meshes, not %d x %d", meshColumns_, meshRows_,
                          mesh.columns, mesh.rows));
    }
    gridMesh_->update(positions_.data(), count, coordinates_.data(), count);
  }
  gpuSource->setInterpolation(true);
  DrawState::create(destination)
      .setFocalLengthPixels(mesh.focalDepth, static_cast<float>(destination->width()))
      .setClipPlanes(16.0f, mesh.farDistance)
      .setMesh(gridMesh_.get())
      .setPixelTextureTransform(mesh.textureTransform, IntVector2D{source->width(), source->height()})
      .setInputImage(source)
      .draw();
}

void GpuImagePatchProcessor::process(Image* source, Image* destination, const PatchGrid& grid) {
  const auto width = static_cast<float>(destination->width());
  WarpMesh mesh(grid.columns(), grid.rows(), width, FloatTransform2D::identity(), 2.0f * width);
  const float sourceWidth = static_cast<float>(source->width());
  const float sourceHeight = static_cast<float>(source->height());
  for (int32_t j = 0; j < grid.rows(); ++j) {
    for (int32_t i = 0; i < grid.columns(); ++i) {
      mesh.positions.set(i, j,
                         FloatPoint3D{static_cast<float>(grid.columnBounds()[static_cast<size_t>(i)]),
                                      static_cast<float>(grid.rowBounds()[static_cast<size_t>(j)]), width});
      const FloatPoint2D p = grid.point(i, j);
      // Input positions are in source pixels and are stored as fractions of the source size: x =
      // 480 in a source 1920 wide becomes 0.25.
      mesh.textureCoordinates.set(i, j, FloatPoint2D{p.x / sourceWidth, p.y / sourceHeight});
    }
  }
  draw(source, destination, mesh);
}

}  // namespace stelmar
