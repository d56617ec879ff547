#pragma once

#include "geometry/Point2D.h"
#include "pipeline/PatchGrid.h"
#include "pipeline/WarpMesh.h"

namespace stelmar {

class Image;

// Does the pixel work of a warp: fills the destination from the source as a grid of
// patches says.
class PatchProcessor {
 public:
  PatchProcessor() = default;
  PatchProcessor(const PatchProcessor&) = delete;
  PatchProcessor& operator=(const PatchProcessor&) = delete;
  virtual ~PatchProcessor() = default;

  virtual void process(Image* source, Image* destination, const PatchGrid& grid) = 0;
  // What the grid builder lowers inner patch bounds to multiples of.
  virtual IntVector2D patchAlignment() const { return IntVector2D{2, 2}; }
};

// A processor that draws warp meshes on the GPU of the source's context.
class GpuPatchProcessor : public PatchProcessor {
 public:
  virtual void draw(Image* source, Image* destination, const WarpMesh& mesh) = 0;
};

}  // namespace stelmar
