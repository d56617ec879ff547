/*
 * Implements the GL sync fence, forwards the descriptor fence to NativeFence, and converts
 * TimeSpan timeouts to nanoseconds. A fence has to be synced before a wait on it can succeed.
 */
#include "gpu/opengl/Fence.h"

#include <limits>

#include "base/Debug.h"
#include "gpu/egl/NativeFence.h"

namespace stelmar {

uint64_t fenceTimeoutNanoseconds(TimeSpan timeout) {
  constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
  const int64_t ticks = timeout.ticks();
  if (ticks == TimeSpan::maximum().ticks()) {
    return kForever;
  }
  // Zero and negative spans only poll; ruling them out here also keeps the unsigned cast below
  // exact.
  if (ticks <= 0) {
    return 0;
  }
  const uint64_t unsignedTicks = static_cast<uint64_t>(ticks);
  constexpr uint64_t kNanosecondsPerTick = static_cast<uint64_t>(TimeUnits::kNanosecondsPerTick);
  // A finite span too long to count in nanoseconds is as good as no limit.
  if (unsignedTicks > (kForever - 1) / kNanosecondsPerTick) {
    return kForever;
  }
  // The limit of kForever - 1 above keeps a finite product from wrapping or equalling the no-limit
  // value.
  return unsignedTicks * kNanosecondsPerTick;
}

Fence::~Fence() {
  if (sync_ != nullptr) {
    glDeleteSync(sync_);
  }
}

void Fence::sync() {
  if (sync_ != nullptr) {
    glDeleteSync(sync_);
  }
  sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Without the flush the fence might stay queued, and another context waiting on it could wait
  // for ever.
  glFlush();
}

bool Fence::clientWait(uint64_t timeoutNanoseconds) {
  if (sync_ == nullptr) {
    return false;
  }
  // Time-out and GL_WAIT_FAILED both come out as false.
  const GLenum result = glClientWaitSync(sync_, GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNanoseconds);
  return result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED;
}

void Fence::wait() {
  if (sync_ == nullptr) {
    return;
  }
  glWaitSync(sync_, 0, GL_TIMEOUT_IGNORED);
  glFlush();
}

EGLNativeFence::EGLNativeFence(EGLDisplay display) : fence_(NativeFence::create(display)) {}

EGLNativeFence::~EGLNativeFence() = default;

bool EGLNativeFence::clientWait(uint64_t timeoutNanoseconds) {
  // All 64 bits set is still EGL_FOREVER_KHR after the cast.
  return fence_->clientWait(static_cast<EGLTimeKHR>(timeoutNanoseconds));
}

void EGLNativeFence::wait() { Debug::error("Wait unimplemented for EGLNativeFence"); }

void EGLNativeFence::sync() { fence_->sync(); }

int32_t EGLNativeFence::dupFd() { return fence_->dupFd(); }

}  // namespace stelmar
