#include "gpu/egl/NativeFence.h"

#include <GLES3/gl3.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/Debug.h"
#include "gpu/egl/EGLExtensions.h"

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

PortableNativeFence::~PortableNativeFence() {
  // The waiter owns the write end until the work is done; a descriptor handed out
  // earlier is signalled by then, whoever holds it.
  if (waiter_.joinable()) {
    waiter_.join();
  }
  closeQuietly(writeFd_);
  closeQuietly(readFd_);
  if (sync_ != EGL_NO_SYNC_KHR) {
    EGLExtensions::destroySync(display_, sync_);
  }
}

void PortableNativeFence::sync() {
  if (sync_ != EGL_NO_SYNC_KHR || finished_) {
    return;
  }
  sync_ = EGLExtensions::createSync(display_, EGL_SYNC_FENCE_KHR, nullptr);
  glFlush();
  if (sync_ == EGL_NO_SYNC_KHR) {
    // Nothing to wait on later: finish the work now so that "no descriptor" is true.
    glFinish();
    finished_ = true;
    return;
  }
  // Made after the sync object, so that neither a missing entry point nor a failed
  // pipe leaves descriptors behind (the destructor deletes the sync object).
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Debug::error("Failed to create the pipe of a native fence");
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
  const EGLDisplay display = display_;
  const EGLSyncKHR sync = sync_;
  const int writeFd = writeFd_;
  writeFd_ = -1;  // the waiter closes it
  waiter_ = std::thread([display, sync, writeFd] {
    // No GL context is current on this thread, so no flush bit: sync() flushed. A
    // driver may end even an unbounded wait early; only a failure (the sync or display
    // is gone, so nothing is left to wait for) also ends the wait.
    while (EGLExtensions::clientWaitSync(display, sync, 0, EGL_FOREVER_KHR) == EGL_TIMEOUT_EXPIRED_KHR) {
    }
    const char byte = 1;
    ssize_t written;
    do {
      written = write(writeFd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    close(writeFd);
  });
}

bool PortableNativeFence::clientWait(EGLTimeKHR timeoutNanoseconds) {
  if (finished_) {
    return true;
  }
  if (sync_ == EGL_NO_SYNC_KHR) {
    return false;
  }
  return waitSucceeded(
      EGLExtensions::clientWaitSync(display_, sync_, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeoutNanoseconds));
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
