#pragma once

#include <utility>

#include "graph/RenderTask.h"
#include "pipeline/PatchGrid.h"
#include "pipeline/PatchProcessor.h"
#include "pipeline/WarpMesh.h"

namespace stelmar {

// One frame's warp on the CPU: the task owns the frame's grid; the processor belongs to
// the warper, which outlives every task it makes.
class CpuWarpRenderTask : public RenderTask {
 public:
  CpuWarpRenderTask(PatchGrid grid, PatchProcessor* processor) : grid_(std::move(grid)), processor_(processor) {}

  void run(Image* source, Image* target) override { processor_->process(source, target, grid_); }

  const PatchGrid& getGrid() const { return grid_; }

 private:
  PatchGrid grid_;
  PatchProcessor* processor_;
};

// One frame's warp as a mesh drawn on the GPU. Without a processor the source is drawn
// unwarped, as the header's default task would.
class GpuWarpRenderTask : public RenderTask {
 public:
  GpuWarpRenderTask(WarpMesh mesh, GpuPatchProcessor* processor) : mesh_(std::move(mesh)), processor_(processor) {}

  void run(Image* source, Image* target) override;

  const WarpMesh& getMesh() const { return mesh_; }

 private:
  WarpMesh mesh_;
  GpuPatchProcessor* processor_;
};

}  // namespace stelmar
