#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "base/ThreadPool.h"
#include "pipeline/PatchProcessor.h"

namespace stelmar {

class RasterPacked;

// Fills CPU rasters patch by patch with the 16.16 patch kernels, one patch row per job
// on a pool of its own. Monochrome rasters and YUV 4:2:0 semi-planar rasters (luma,
// then chroma at half scale); the destination must be of the source's kind.
class CpuPatchProcessor : public PatchProcessor {
 public:
  static constexpr int32_t kThreadCount = 7;

  explicit CpuPatchProcessor(int32_t threadCount = kThreadCount);
  ~CpuPatchProcessor() override;

  // Raises "Invalid format in applyGrid: <class>" for any other source or a destination
  // of another kind, and when a plane is beyond what 16.16 positions can address.
  void process(Image* source, Image* destination, const PatchGrid& grid) override;
  // One plane: every patch row as a job, returning when all are done. Grid points are
  // in full-resolution pixels; planeScale divides them down to the plane's.
  void applyGrid(const RasterPacked& source, RasterPacked& destination, const PatchGrid& grid, int32_t planeScale);
  // The job of one patch row, on the calling thread.
  static void processPatchRow(const RasterPacked& source, RasterPacked& destination, const PatchGrid& grid,
                              int32_t row, int32_t planeScale);
  // Patches [firstColumn, endColumn) of one patch row.
  static void processPatches(const RasterPacked& source, RasterPacked& destination, const PatchGrid& grid,
                             int32_t row, int32_t firstColumn, int32_t endColumn, int32_t planeScale);

  // The threads that draw a frame: the pool's workers and the caller.
  int32_t threadCount() const { return pool_->threadCount() + 1; }
  // On the pool and the caller (ThreadPool::forEach).
  void forEach(int32_t count, const std::function<void(int32_t)>& job) override { pool_->forEach(count, job); }

 private:
  struct Plane {
    const RasterPacked* source;
    RasterPacked* destination;
    int32_t planeScale;
  };
  // Every plane's patches as one set of jobs on the pool, waited for together.
  void applyGrids(std::initializer_list<Plane> planes, const PatchGrid& grid);

  std::unique_ptr<ThreadPool> pool_;
};

// The processor for accelerated per-cell kernels. No such kernels exist in this build,
// so nothing chooses it; it checks its input and draws nothing.
class CpuYuvPatchProcessor : public PatchProcessor {
 public:
  // Raises "<class> only supports YUV images" for a source that is not a YUV 4:2:0
  // semi-planar raster.
  void process(Image* source, Image* destination, const PatchGrid& grid) override;
  IntVector2D patchAlignment() const override { return IntVector2D{8, 2}; }
  static bool acceleratedKernelsAvailable() { return false; }
};

}  // namespace stelmar
