#include "gpu/egl/NativeFence.h"

#include <GLES3/gl3.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>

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

void closeQuietly(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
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
// once its work is done and every descriptor it handed out is readable.
PortableNativeFence::~PortableNativeFence() {
  if (readFd_ >= 0) {
    // Until the write end is closed, not only written: a host that reads the byte must
    // still find the descriptor readable (the end of the pipe), and the waiter closes it
    // right after the write.
    for (;;) {
      pollfd p{readFd_, POLLIN, 0};
      const int ready = poll(&p, 1, -1);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) break;
      if (ready > 0) sched_yield();
    }
  }
  closeQuietly(readFd_);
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
  sync_ = std::make_shared<SharedSync>(display_, sync);
  // Made after the sync object, so that a failed pipe leaves no descriptors behind (the
  // shared holder deletes the sync object).
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Debug::error("Failed to create the pipe of a native fence");
  }
  readFd_ = fds[0];
  FenceWaiter::signalWhenDone(sync_, fds[1]);
}

bool PortableNativeFence::clientWait(EGLTimeKHR timeoutNanoseconds) {
  if (finished_) {
    return true;
  }
  if (sync_ == nullptr) {
    return false;
  }
  return waitSucceeded(EGLExtensions::clientWaitSync(display_, sync_->sync(), EGL_SYNC_FLUSH_COMMANDS_BIT_KHR,
                                                     timeoutNanoseconds));
}

int32_t PortableNativeFence::dupFd() { return duplicate(readFd_); }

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
