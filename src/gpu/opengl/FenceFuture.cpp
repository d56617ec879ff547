/*
 * Wraps a fence as a promise: issueFence picks the fence kind, syncs it and returns the future,
 * whose waitFor converts the timeout and waits on the fence.
 */
#include "gpu/opengl/FenceFuture.h"

#include "gpu/egl/EGLExtensions.h"
#include "gpu/opengl/Context.h"

namespace stelmar {

FenceFuture::FenceFuture(Context& context) : fence_(context.createFence()) {}

FenceFuture::FenceFuture(std::unique_ptr<FenceBase> fence) : fence_(std::move(fence)) {}

FenceFuture::~FenceFuture() = default;

bool FenceFuture::waitFor(TimeSpan timeout) { return fence_->clientWait(fenceTimeoutNanoseconds(timeout)); }

NativeFenceFuture::NativeFenceFuture(Context& context)
    : FenceFuture(std::make_unique<EGLNativeFence>(context.eglDisplay())) {}

// The cast holds because the constructor always installs an EGLNativeFence.
int32_t NativeFenceFuture::dupFd() { return static_cast<EGLNativeFence&>(fence()).dupFd(); }

std::unique_ptr<FenceFuture> issueFence(Context& context) {
  std::unique_ptr<FenceFuture> future;
  if (EGLExtensions::nativeFenceFound()) {
    future = std::make_unique<NativeFenceFuture>(context);
  } else {
    future = std::make_unique<FenceFuture>(context);
  }
  // Syncing here, before the future is handed out, keeps the caller's later commands outside the
  // fence.
  future->sync();
  return future;
}

}  // namespace stelmar
