#pragma once

#include <cstdint>
#include <memory>

#include "geometry/FloatTransform2D.h"
#include "geometry/Point2D.h"
#include "graph/RenderTask.h"
#include "pipeline/PatchGrid.h"
#include "pipeline/PatchProcessor.h"
#include "pipeline/WarpMesh.h"

namespace stelmar {

class CameraWarp;

// Turns one frame's camera model into the task that draws the corrected output. Sizes
// in pixels; the focal length in the same pixels; zoom scales the region shown.
class Warper {
 public:
  Warper() = default;
  Warper(const Warper&) = delete;
  Warper& operator=(const Warper&) = delete;
  virtual ~Warper() = default;

  virtual std::unique_ptr<RenderTask> createRenderTask(FloatVector2D frameSize, FloatVector2D outputSize,
                                                       float focalLength, float zoom, const CameraWarp& warp) = 0;
};

class PatchGridBuilder {
 public:
  virtual ~PatchGridBuilder() = default;
  virtual PatchGrid build(IntVector2D frameSize, IntVector2D outputSize, int32_t columns, int32_t rows,
                          const CameraWarp& warp, FloatTransform2D transform, float focalLength) const = 0;
};

// Maps every grid point of the output backwards through the camera model: the point,
// taken to frame scale and around the frame centre, goes through `transform` and then
// the inverse warp, and names the input pixel position the output shows there.
// The grid's rows are mapped as jobs of the given processor (PatchProcessor::forEach),
// or one after the other without one; each point gets the same bits either way.
class CameraPatchGridBuilder : public PatchGridBuilder {
 public:
  explicit CameraPatchGridBuilder(IntVector2D alignment, PatchProcessor* jobs = nullptr)
      : alignment_(alignment), jobs_(jobs) {}
  PatchGrid build(IntVector2D frameSize, IntVector2D outputSize, int32_t columns, int32_t rows,
                  const CameraWarp& warp, FloatTransform2D transform, float focalLength) const override;
  IntVector2D alignment() const { return alignment_; }

 private:
  IntVector2D alignment_;
  PatchProcessor* jobs_;
};

class WarpMeshBuilder {
 public:
  virtual ~WarpMeshBuilder() = default;
  virtual WarpMesh build(FloatVector2D frameSize, FloatVector2D outputSize, int32_t columns, int32_t rows,
                         float scale, const CameraWarp& warp, float focalLength,
                         FloatTransform2D textureTransform) const = 0;
};

// Maps a regular grid of input points forward through the camera model, each mesh row
// through the rolling-shutter sample of its image row, into output vertices. No columns
// or rows asks for a default: 3 columns and one row per row sample, or 11 x at least 21
// with an active lens; a side below 2 is raised to 2.
class CameraWarpMeshBuilder : public WarpMeshBuilder {
 public:
  WarpMesh build(FloatVector2D frameSize, FloatVector2D outputSize, int32_t columns, int32_t rows, float scale,
                 const CameraWarp& warp, float focalLength, FloatTransform2D textureTransform) const override;
};

// The CPU warp: a patch grid over the output, filled by a patch processor.
class GridWarper : public Warper {
 public:
  // Takes the processor over; the builder aligns to the processor's patch alignment.
  GridWarper(std::unique_ptr<PatchProcessor> processor, int32_t columns, int32_t rows);
  // The warp node's CPU warper: the accelerated processor when its kernels exist, else
  // the 16.16 CPU processor.
  static std::unique_ptr<GridWarper> createCpu(int32_t columns, int32_t rows);

  // The output shows the frame's centre cropped to the output's aspect ratio and scaled
  // by zoom; the task owns the grid and uses this warper's processor.
  std::unique_ptr<RenderTask> createRenderTask(FloatVector2D frameSize, FloatVector2D outputSize, float focalLength,
                                               float zoom, const CameraWarp& warp) override;

  PatchProcessor& getProcessor() const { return *processor_; }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }

 private:
  std::unique_ptr<CameraPatchGridBuilder> builder_;
  std::unique_ptr<PatchProcessor> processor_;
  int32_t columns_;
  int32_t rows_;
};

// The GPU warp: a warp mesh drawn by a GPU patch processor. Until a processor is given
// its tasks draw the input unwarped.
class MeshWarper : public Warper {
 public:
  MeshWarper(int32_t columns, int32_t rows, std::unique_ptr<GpuPatchProcessor> processor = nullptr);

  std::unique_ptr<RenderTask> createRenderTask(FloatVector2D frameSize, FloatVector2D outputSize, float focalLength,
                                               float zoom, const CameraWarp& warp) override;

  GpuPatchProcessor* getProcessor() const { return processor_.get(); }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }

 private:
  std::unique_ptr<CameraWarpMeshBuilder> builder_;
  std::unique_ptr<GpuPatchProcessor> processor_;
  int32_t columns_;
  int32_t rows_;
};

}  // namespace stelmar
