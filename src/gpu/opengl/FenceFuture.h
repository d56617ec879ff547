#pragma once

#include <cstdint>
#include <memory>

#include "gpu/RenderFence.h"
#include "base/Promise.h"
#include "gpu/opengl/Fence.h"

namespace stelmar {

class Context;

// A promise that is done when the GPU has finished the work fenced by its sync. Waits
// run on the GPU thread that owns the context.
class FenceFuture : public VoidPromise {
 public:
  // A GL fence of the context, not synced yet.
  explicit FenceFuture(Context& context);
  explicit FenceFuture(std::unique_ptr<FenceBase> fence);
  ~FenceFuture() override;

  void sync() { fence_->sync(); }
  // TimeSpan::maximum waits without limit; a negative timeout does not wait.
  bool waitFor(TimeSpan timeout) override;
  FenceBase& fence() const { return *fence_; }

 private:
  std::unique_ptr<FenceBase> fence_;
};

// A fence future whose completion can be handed to the host as a file descriptor.
class NativeFenceFuture final : public FenceFuture, public NativeFenceSource {
 public:
  explicit NativeFenceFuture(Context& context);

  // A new descriptor the caller owns (-1 when there is none); it stays valid and
  // signalled after the future is gone.
  int32_t dupFd() override;
};

// How the OpenGL context issues a fence: a native fence future when the device has
// native fences, a GL fence future otherwise; synced at once, so it covers every GL
// command issued on this thread so far.
std::unique_ptr<FenceFuture> issueFence(Context& context);

}  // namespace stelmar
