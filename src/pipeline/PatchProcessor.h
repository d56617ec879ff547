#pragma once

#include <cstdint>
#include <functional>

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
  // Runs job(i) for every i in [0, count) on the threads the processor draws with, and
  // returns when all have ended; the grid builder maps its rows this way. Here: one
  // after the other on the caller.
  virtual void forEach(int32_t count, const std::function<void(int32_t)>& job) {
    for (int32_t i = 0; i < count; ++i) job(i);
  }
};

// A processor that draws warp meshes on the GPU of the source's context.
class GpuPatchProcessor : public PatchProcessor {
 public:
  virtual void draw(Image* source, Image* destination, const WarpMesh& mesh) = 0;
};

}  // namespace stelmar
