/*
 * Shared support for the GPU tests: an EGL probe, a capture of debug messages, helpers for
 * exceptions and threads, the context fixture and a texture read-back. Captured messages live in
 * file-level state guarded by gLogMutex, because the callback is a plain function. That state is
 * common to all MessageLog objects, so overlapping ones would clear each other's lines.
 */
#include "GpuTestSupport.h"

#include <exception>
#include <thread>

#include "base/Debug.h"
#include "base/Exception.h"
#include "gpu/egl/EglCalls.h"

namespace stelmar::gputest {
namespace {

std::mutex gLogMutex;
std::vector<std::string> gLog;
bool gLogging = false;

void record(const char* message, void*) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gLogging) {
    gLog.emplace_back(message);
  }
}

}  // namespace

bool eglAvailable() {
  // The static initialiser runs once, even with concurrent callers; later calls reuse its answer.
  static const bool available = [] {
    const EGLDisplay display = openDefaultDisplay();
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
      return false;
    }
    eglTerminate(display);
    return true;
  }();
  return available;
}

MessageLog::MessageLog() {
  {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.clear();
    gLogging = true;
  }
  // Registered after the lock's scope closes: record takes the same non-recursive mutex, so a
  // message arriving during this call can't deadlock.
  Debug::registerCallback(&record, nullptr, Owner::Receiver);
}

MessageLog::~MessageLog() {
  Debug::releaseCallback();
  std::lock_guard<std::mutex> lock(gLogMutex);
  gLogging = false;
  gLog.clear();
}

// Returns a copy made under the lock, so callers iterate without holding it.
std::vector<std::string> MessageLog::lines() const {
  std::lock_guard<std::mutex> lock(gLogMutex);
  return gLog;
}

bool MessageLog::contains(const std::string& line) const {
  for (const std::string& l : lines()) {
    if (l == line) return true;
  }
  return false;
}

// Counts matching lines, not occurrences: a line holding the substring twice adds one.
int MessageLog::count(const std::string& substring) const {
  int n = 0;
  for (const std::string& l : lines()) {
    if (l.find(substring) != std::string::npos) ++n;
  }
  return n;
}

void MessageLog::clear() {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gLog.clear();
}

// An empty result means nothing was raised, or an empty message; exceptions of other types pass
// through.
std::string raisedMessage(const std::function<void()>& function) {
  try {
    function();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

void runOnThread(const std::function<void()>& function) {
  std::exception_ptr error;
  std::thread thread([&] {
    try {
      function();
    } catch (...) {
      // An exception leaving a thread's function would call std::terminate, so it is carried over
      // and rethrown after join.
      error = std::current_exception();
    }
  });
  thread.join();
  if (error) {
    std::rethrow_exception(error);
  }
}

void GlTest::SetUp() {
  STELMAR_REQUIRE_EGL();
  context_ = Context::createPbuffer(nullptr);
}

void GlTest::TearDown() {
  context_.reset();
  resetEglCalls();
}

std::vector<uint8_t> readTexture(Context& context, const TextureBase& texture) {
  auto framebuffer = context.createFramebufferObject(texture, texture.width(), texture.height());
  // Four bytes per pixel without row padding: 3 x 2 pixels take 24 bytes, 12 per row.
  std::vector<uint8_t> pixels(static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4);
  framebuffer->readPixels(pixels.data(), texture.width(), texture.height(), texture.width() * 4);
  return pixels;
}

}  // namespace stelmar::gputest

// Mesa loads its driver (and LLVM) at eglInitialize and unloads it at eglTerminate;
// the one-time state the driver allocates on each load is never freed. Those
// allocations are the driver's, reached through libEGL_mesa, not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa.so\nleak:libLLVM\nleak:swrast_dri.so\nleak:libgallium\n";
}
