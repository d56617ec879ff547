#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/Promise.h"
#include "graph/MetaValue.h"

namespace stelmar {

// What the stage that issues a frame's GPU work stores in the frame's render-fence
// slot: the promise that completes when that work has finished. The frame header owns
// the entry; the processing context takes the promise out when the frame leaves.
class RenderFenceEntry final : public MetaValue {
 public:
  explicit RenderFenceEntry(std::unique_ptr<Promise> promise) : promise_(std::move(promise)) {}

  // The promise, once; later calls answer none.
  std::unique_ptr<Promise> takePromise() { return std::move(promise_); }

 private:
  std::unique_ptr<Promise> promise_;
};

// A render promise that is backed by a native fence the host can wait on itself.
// The GPU layer's native fence futures implement it.
class NativeFenceSource {
 public:
  virtual ~NativeFenceSource() = default;
  // A new descriptor of the fence, owned by the caller; -1 when none can be made.
  virtual int32_t dupFd() = 0;
};

}  // namespace stelmar
