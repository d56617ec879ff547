#pragma once

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>

#include "base/TimeSpan.h"

namespace stelmar {

class NativeFence;

// The timeout of a fence wait in nanoseconds: TimeSpan::maximum means no limit
// (all 64 bits set, GL_TIMEOUT_IGNORED / EGL_FOREVER_KHR), a negative span means do
// not wait at all.
uint64_t fenceTimeoutNanoseconds(TimeSpan timeout);

// A point in the GL command stream that a thread can wait for. Unsynced after
// creation; sync places it after every command issued on this thread so far.
class FenceBase {
 public:
  virtual ~FenceBase() = default;
  FenceBase(const FenceBase&) = delete;
  FenceBase& operator=(const FenceBase&) = delete;

  // Waits on this thread up to the timeout; true when the fenced work has finished.
  virtual bool clientWait(uint64_t timeoutNanoseconds) = 0;
  // Makes the GPU (not this thread) wait for the fence before later commands.
  virtual void wait() = 0;
  virtual void sync() = 0;

 protected:
  FenceBase() = default;
};

// A GL sync object.
class Fence final : public FenceBase {
 public:
  Fence() = default;
  ~Fence() override;

  bool clientWait(uint64_t timeoutNanoseconds) override;
  void wait() override;
  // Replaces an earlier sync object, so the fence marks the later point.
  void sync() override;

  GLsync handle() const { return sync_; }

 private:
  GLsync sync_ = nullptr;
};

// A fence whose completion can also be handed out as a file descriptor (the device's
// native fence or the portable stand-in, chosen in the EGL layer).
class EGLNativeFence final : public FenceBase {
 public:
  explicit EGLNativeFence(EGLDisplay display);
  ~EGLNativeFence() override;

  bool clientWait(uint64_t timeoutNanoseconds) override;
  // Raises "Wait unimplemented for EGLNativeFence".
  void wait() override;
  // Fences the commands so far; a native fence is synced once, later calls do nothing.
  void sync() override;
  // A new descriptor the caller owns, readable once the work has finished; -1 when
  // there is none.
  int32_t dupFd();

 private:
  std::unique_ptr<NativeFence> fence_;
};

}  // namespace stelmar
