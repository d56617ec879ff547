#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/PyramidImage.h"
#include "base/Promise.h"
#include "draw/RasterImage.h"

namespace stelmar {

class GpuImage;

// A pyramid made on the GPU: one read-back future per level, each waited for the first
// time its level is asked for. Level images are CPU rasters (the tracker reads 8-bit
// rows); the pyramid lends them out and frees every future with itself. Levels are
// asked for on the thread of the GPU context that made them, where a read-back's
// fence can be waited on; pending levels are plain flags for that reason.
class GpuPyramidImage final : public PyramidImage {
 public:
  using ImageFuture = Future<Ref<RasterImage>>;

  // One future per level, level 0 first; size is level 0's, known before its read-back
  // has finished.
  static Ref<GpuPyramidImage> create(IntVector2D size, std::vector<std::unique_ptr<ImageFuture>> futures);

  // Blocks on the level's read-back the first time; raises when it yields no raster.
  Image* getLevel(int32_t i) override;
  bool isPending(int32_t i) const { return pending_[static_cast<size_t>(i)] != 0; }

 private:
  GpuPyramidImage(IntVector2D size, std::vector<std::unique_ptr<ImageFuture>> futures);

  std::vector<std::unique_ptr<ImageFuture>> futures_;
  std::vector<uint8_t> pending_;
  // What each future delivered, so the lent pointer stays valid whatever the future
  // kind does with its own reference.
  std::vector<Ref<RasterImage>> levels_;
};

// The GPU half of the composite generator: the luma resized to level 0 and halved level
// by level on the GPU, every resize issued before the first read-back is started.
Ref<GpuPyramidImage> generateGpuPyramid(GpuImage& luma, IntVector2D size, int32_t levels);

}  // namespace stelmar
