#pragma once

#include <memory>
#include <vector>

#include "draw/Mesh.h"
#include "pipeline/PatchProcessor.h"

namespace stelmar {

// Draws warp meshes as textured triangle grids under a perspective projection, on the
// GPU context of the source. The grid mesh is made on the first draw and refilled on
// later ones, so a processor serves one mesh size.
class GpuImagePatchProcessor : public GpuPatchProcessor {
 public:
  // The source must be a GPU image; the destination an image of the same context.
  void draw(Image* source, Image* destination, const WarpMesh& mesh) override;
  // The grid as a mesh whose vertices sit on the patch bounds at depth of the
  // destination width, sampling the grid's input positions.
  void process(Image* source, Image* destination, const PatchGrid& grid) override;

  Mesh* gridMesh() const { return gridMesh_.get(); }

 private:
  std::unique_ptr<Mesh> gridMesh_;
  // The vertices of the frame being drawn; kept so that later frames of the same mesh
  // size allocate nothing.
  std::vector<FloatPoint3D> positions_;
  std::vector<FloatPoint2D> coordinates_;
  int32_t meshColumns_ = 0;
  int32_t meshRows_ = 0;
};

}  // namespace stelmar
