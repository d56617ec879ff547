#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdint>
#include <memory>

namespace stelmar {

// A fence whose completion can be handed to the host as a file descriptor. On a device
// with EGL_ANDROID_native_fence_sync the descriptor is the driver's native fence; on
// other drivers it is the read end of a pipe that becomes readable, and stays
// readable, once the fenced work has finished. Callers never know which one they have.
class NativeFence {
 public:
  virtual ~NativeFence() = default;

  // Fences every GL command issued on this thread so far and flushes them. Called once;
  // the GL context is current.
  virtual void sync() = 0;
  // Waits up to the timeout (EGL_FOREVER_KHR for none) for the fenced work; true when
  // it has finished, false on time-out or failure.
  virtual bool clientWait(EGLTimeKHR timeoutNanoseconds) = 0;
  // A new close-on-exec descriptor that the caller owns, or -1 when there is none
  // (before sync, or when the work had finished without one).
  virtual int32_t dupFd() = 0;

  // The implementation for this display, chosen at run time: the device fence when the
  // extension table found a usable native fence, the portable one otherwise.
  static std::unique_ptr<NativeFence> create(EGLDisplay display);
};

class SharedSync;

// The portable fence: an EGL_KHR_fence_sync object and a pipe. The display's fence
// waiter (FenceWaiter) waits for the sync object, then writes one byte and closes the
// pipe's write end, so the read end polls readable for good (data, then end of file).
// When no sync object can be made, sync finishes the GL work at once and the fence has
// no descriptor.
class PortableNativeFence final : public NativeFence {
 public:
  explicit PortableNativeFence(EGLDisplay display);
  ~PortableNativeFence() override;

  void sync() override;
  bool clientWait(EGLTimeKHR timeoutNanoseconds) override;
  int32_t dupFd() override;

 private:
  EGLDisplay display_;
  std::shared_ptr<SharedSync> sync_;  // shared with the waiter until it has signalled
  int readFd_ = -1;
  bool finished_ = false;
};

// The device fence over EGL_ANDROID_native_fence_sync. When the driver refuses the
// native sync object, it falls back to the portable fence rather than hand the host
// -1 for work that is still pending.
class DeviceNativeFence final : public NativeFence {
 public:
  explicit DeviceNativeFence(EGLDisplay display);
  ~DeviceNativeFence() override;

  void sync() override;
  bool clientWait(EGLTimeKHR timeoutNanoseconds) override;
  int32_t dupFd() override;

  bool fellBack() const { return fallback_ != nullptr; }

 private:
  EGLDisplay display_;
  EGLSyncKHR sync_ = EGL_NO_SYNC_KHR;
  std::unique_ptr<PortableNativeFence> fallback_;
};

}  // namespace stelmar
