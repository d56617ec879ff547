#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/RefCounted.h"
#include "base/ThreadPool.h"

namespace stelmar {

class Image;
class RasterYuv420Semiplanar;

// The copies process makes of the host's input when the graph must not read the host's
// memory (a latency, or no render target). With recycling, an NV12 raster of the host
// goes into an image this keeps and hands out again once the graph has let go of it (its
// count is this keeper's alone), copied in stripes by the calling thread and a few
// helpers: no allocation and no fresh pages per frame, and a fraction of the copy's
// time on the host's thread. Every byte of the kept image is written, so the copy holds
// what Image::copy gives. Other images (graphic buffers among them), layouts whose copy
// would leave bytes of the kept image unwritten, and every image without recycling go
// through Image::copy as before.
class InputCopies {
 public:
  // Helpers that copy beside the caller; memory bandwidth is shared long before seven.
  static constexpr int32_t kHelperCount = 3;

  // keep bounds the kept images: beyond it a copy is made and not kept.
  InputCopies(bool recycle, int32_t keep);
  ~InputCopies();
  InputCopies(const InputCopies&) = delete;
  InputCopies& operator=(const InputCopies&) = delete;

  // The copy, done when this returns; the caller holds it.
  Ref<Image> copyOf(Image* host);

  // Kept images, free or not.
  int32_t keptCount() const;

 private:
  Ref<RasterYuv420Semiplanar> spareLike(const RasterYuv420Semiplanar& host);
  void copyInStripes(const RasterYuv420Semiplanar& host, RasterYuv420Semiplanar& copy);

  const bool recycle_;
  const size_t keep_;
  // Taken alone (no other lock is held with it): concurrent process calls copy one
  // after the other.
  mutable std::mutex mutex_;
  std::vector<Ref<RasterYuv420Semiplanar>> kept_;
  std::unique_ptr<ThreadPool> helpers_;
};

}  // namespace stelmar
