/*
 * Probes once whether EGL works, keeps its driver mapped for the leak check, and gives GL tests a
 * pbuffer context, a thread runner that passes exceptions on and a texture read-back.
 */
#include "GpuTestSupport.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <exception>
#include <thread>

#include "gpu/egl/EglCalls.h"

namespace stelmar::gputest {
namespace {

int pinObject(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libgallium") != nullptr)) {
    // RTLD_NOLOAD only finds an object that is already mapped and RTLD_NODELETE then keeps it; the
    // returned handle is not needed.
    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return 0;
}

// Keeps the GL driver that eglInitialize loaded mapped after eglTerminate, so that the
// stacks of its allocations still name it when the leak check runs at exit.
void pinDriver() { dl_iterate_phdr(&pinObject, nullptr); }

}  // namespace

bool eglAvailable() {
  static const bool available = [] {
    const EGLDisplay display = openDefaultDisplay();
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
      return false;
    }
    // Has to run before eglTerminate, which may unload the driver.
    pinDriver();
    eglTerminate(display);
    return true;
  }();
  return available;
}

void runOnThread(const std::function<void()>& function) {
  std::exception_ptr error;
  std::thread thread([&] {
    try {
      function();
    } catch (...) {
      // An exception leaving the thread function would call std::terminate, so it is carried
      // across the join.
      error = std::current_exception();
    }
  });
  thread.join();
  if (error) {
    std::rethrow_exception(error);
  }
}

void GlTest::SetUp() {
  // Returns from here when it skips; TearDown still runs, with context_ null.
  STELMAR_REQUIRE_EGL();
  context_ = Context::createPbuffer(nullptr);
}

void GlTest::TearDown() {
  context_.reset();
  resetEglCalls();
}

std::vector<uint8_t> readTexture(Context& context, const TextureBase& texture) {
  auto framebuffer = context.createFramebufferObject(texture, texture.width(), texture.height());
  std::vector<uint8_t> pixels(static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4);
  framebuffer->readPixels(pixels.data(), texture.width(), texture.height(), texture.width() * 4);
  return pixels;
}

}  // namespace stelmar::gputest
