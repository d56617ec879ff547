#include "gpu/egl/NativeFence.h"

#include <GLES3/gl3.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>


#include "base/Debug.h"
#include "gpu/egl/EGLExtensions.h"
#include "gpu/egl/FenceWaiter.h"

namespace stelmar {
namespace {

int32_t duplicate(int fd) {
  if (fd < 0) {
    return -1;
  }
  return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool waitSucceeded(EGLint result) { return result == EGL_CONDITION_SATISFIED_KHR; }

}  // namespace

std::unique_ptr<NativeFence> NativeFence::create(EGLDisplay display) {
  if (EGLExtensions::nativeFenceFound()) {
    return std::make_unique<DeviceNativeFence>(display);
  }
  return std::make_unique<PortableNativeFence>(display);
}

PortableNativeFence::PortableNativeFence(EGLDisplay display) : display_(display) {}

// As when each fence had its own thread, which the destructor joined, a fence goes only
// once every descriptor it handed out is readable; one already signalled goes at once,
// and the waiter, should it still hold the fence, lets go of it later.
PortableNativeFence::~PortableNativeFence() {
  if (sync_ != nullptr && handedOff_.load(std::memory_order_acquire) && !sync_->signalled()) {
    sync_->waitAndSignal();
  }
}

void PortableNativeFence::sync() {
  if (sync_ != nullptr || finished_) {
    return;
  }
  const EGLSyncKHR sync = EGLExtensions::createSync(display_, EGL_SYNC_FENCE_KHR, nullptr);
  glFlush();
  if (sync == EGL_NO_SYNC_KHR) {
    // Nothing to wait on later: finish the work now so that "no descriptor" is true.
    glFinish();
    finished_ = true;
    return;
  }
  // Non-blocking, so that the signal can never block on a count a host added.
  const int eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
  if (eventFd < 0) {
    EGLExtensions::destroySync(display_, sync);
    Debug::error("Failed to create the descriptor of a native fence");
  }
  sync_ = std::make_shared<SharedSync>(display_, sync, eventFd);
}

bool PortableNativeFence::clientWait(EGLTimeKHR timeoutNanoseconds) {
  if (finished_) {
    return true;
  }
  if (sync_ == nullptr) {
    return false;
  }
  if (sync_->signalled()) {
    return true;
  }
  const bool done = waitSucceeded(EGLExtensions::clientWaitSync(display_, sync_->sync(),
                                                                EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeoutNanoseconds));
  if (done) sync_->signal();
  return done;
}

// Descriptors may be asked for on any thread while the fence lives; the first one hands
// the fence to the waiter unless it is signalled already.
int32_t PortableNativeFence::dupFd() {
  if (sync_ == nullptr) {
    return -1;
  }
  const int32_t fd = duplicate(sync_->eventFd());
  if (fd >= 0 && !sync_->signalled() && !handedOff_.exchange(true, std::memory_order_acq_rel)) {
    FenceWaiter::signalWhenDone(sync_);
  }
  return fd;
}

DeviceNativeFence::DeviceNativeFence(EGLDisplay display) : display_(display) {}

DeviceNativeFence::~DeviceNativeFence() {
  if (sync_ != EGL_NO_SYNC_KHR) {
    EGLExtensions::destroySync(display_, sync_);
  }
}

void DeviceNativeFence::sync() {
  if (sync_ != EGL_NO_SYNC_KHR || fallback_ != nullptr) {
    return;
  }
  sync_ = EGLExtensions::createSync(display_, EGL_SYNC_NATIVE_FENCE_ANDROID, nullptr);
  if (sync_ == EGL_NO_SYNC_KHR) {
    Debug::print("Native fence creation failed, using a portable fence instead", 1);
    fallback_ = std::make_unique<PortableNativeFence>(display_);
    fallback_->sync();
    return;
  }
  glFlush();
}

bool DeviceNativeFence::clientWait(EGLTimeKHR timeoutNanoseconds) {
  if (fallback_ != nullptr) {
    return fallback_->clientWait(timeoutNanoseconds);
  }
  if (sync_ == EGL_NO_SYNC_KHR) {
    return false;
  }
  return waitSucceeded(
      EGLExtensions::clientWaitSync(display_, sync_, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeoutNanoseconds));
}

int32_t DeviceNativeFence::dupFd() {
  if (fallback_ != nullptr) {
    return fallback_->dupFd();
  }
  if (sync_ == EGL_NO_SYNC_KHR) {
    return -1;
  }
  // The driver's descriptor is already new and ours; make sure it does not leak into
  // programs the host executes.
  const int32_t fd = EGLExtensions::dupNativeFenceFd(display_, sync_);
  if (fd >= 0) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
  return fd;
}

}  // namespace stelmar
