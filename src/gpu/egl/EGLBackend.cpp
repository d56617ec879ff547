/*
 * Creates and tears down GL contexts that stay bound to the thread that made them, while one
 * process-wide count decides when the display is terminated. Creation opens and counts the
 * display, binds the ES API, picks a config, makes the surface and then the context, which is left
 * current. A failure in any of these steps goes through abandon() and is raised again. A finished
 * backend leaves through dispose(), on the thread where its context is current.
 */
#include "gpu/egl/EGLBackend.h"

#include <EGL/eglext.h>

#include <exception>
#include <mutex>
#include <string>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "gpu/egl/EglCalls.h"
#include "gpu/egl/EglChecks.h"
#include "gpu/egl/FenceWaiter.h"

namespace stelmar {
namespace {

// Guards gDisplayUsers and every eglInitialize / eglTerminate of the shared display,
// so that one thread's terminate cannot fall between another's initialise and count.
std::mutex gDisplayMutex;
// Goes up once per backend in openDisplay() and down once in dispose() or abandon(). With two
// backends, the first to go sees 2 and leaves the display running; the second sees 1, terminates
// it and leaves 0.
int32_t gDisplayUsers = 0;

}  // namespace

EGLDisplay openDefaultDisplay() {
  EglCalls& egl = eglCalls();
  // Client extensions belong to EGL itself, so they can be read with EGL_NO_DISPLAY before a
  // display exists. The display returned from here is not initialised yet; openDisplay() does
  // that.
  const char* clientExtensions = egl.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (extensionListHas(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    return egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  return egl.getDisplay(EGL_DEFAULT_DISPLAY);
}

int32_t EGLBackend::displayUsers() {
  std::lock_guard<std::mutex> lock(gDisplayMutex);
  return gDisplayUsers;
}

std::unique_ptr<EGLBackend> EGLBackend::createPbuffer(const EGLBackend* share) {
  return create(false, EGL_DEFAULT_DISPLAY, 0, share);
}

std::unique_ptr<EGLBackend> EGLBackend::createForWindow(EGLNativeDisplayType nativeDisplay,
                                                        EGLNativeWindowType nativeWindow,
                                                        const EGLBackend* share) {
  return create(true, nativeDisplay, nativeWindow, share);
}

std::unique_ptr<EGLBackend> EGLBackend::create(bool window, EGLNativeDisplayType nativeDisplay,
                                               EGLNativeWindowType nativeWindow, const EGLBackend* share) {
  EglCalls& egl = eglCalls();
  std::unique_ptr<EGLBackend> backend(new EGLBackend());
  try {
    backend->openDisplay(window, nativeDisplay);
    eglRequireStatus(egl.bindApi(EGL_OPENGL_ES_API), 1, "eglBindAPI");
    EGLConfig config;
    if (window) {
      const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                   EGL_BUFFER_SIZE,  16,             EGL_NONE};
      config = backend->chooseConfig(attributes);
      backend->surface_ = egl.createWindowSurface(backend->display_, config, nativeWindow, nullptr);
      eglRequireTrue(backend->surface_ != EGL_NO_SURFACE, "eglCreateWindowSurface");
    } else {
      const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                   EGL_PBUFFER_BIT,
                                   EGL_RENDERABLE_TYPE,
                                   EGL_OPENGL_ES2_BIT,
                                   EGL_BLUE_SIZE,
                                   8,
                                   EGL_GREEN_SIZE,
                                   8,
                                   EGL_RED_SIZE,
                                   8,
                                   EGL_ALPHA_SIZE,
                                   8,
                                   EGL_SAMPLES,
                                   0,
                                   EGL_DEPTH_SIZE,
                                   0,
                                   EGL_BIND_TO_TEXTURE_RGBA,
                                   EGL_DONT_CARE,
                                   EGL_NONE};
      config = backend->chooseConfig(attributes);
      const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      backend->surface_ = egl.createPbufferSurface(backend->display_, config, surfaceAttributes);
      eglRequireTrue(backend->surface_ != EGL_NO_SURFACE, "eglCreatePbufferSurface");
    }
    backend->createContext(share != nullptr ? share->context_ : EGL_NO_CONTEXT, config);
  } catch (...) {
    // The backend may be only partly built, so abandon() releases just what exists. It also sets
    // disposed_, which keeps the destructor, run as the exception unwinds, from calling dispose()
    // and raising a second time.
    backend->abandon();
    throw;
  }
  return backend;
}

void EGLBackend::openDisplay(bool window, EGLNativeDisplayType nativeDisplay) {
  EglCalls& egl = eglCalls();
  EGLBoolean initialised = EGL_FALSE;
  {
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    display_ = window ? egl.getDisplay(nativeDisplay) : openDefaultDisplay();
    if (display_ != EGL_NO_DISPLAY) {
      // Counted before initialising: a dispose on another thread now sees this user
      // and leaves the display alone.
      gDisplayUsers += 1;
      // Tells abandon() that there is a count to give back. It is set even if the initialise below
      // fails, and stays false when no display was found.
      counted_ = true;
      initialised = egl.initialize(display_, nullptr, nullptr);
    }
  }
  // Raised outside the lock; the EGL error is per thread, so it is still this call's.
  eglRequireTrue(display_ != EGL_NO_DISPLAY, "eglGetDisplay");
  eglRequireStatus(initialised, 1, "eglInitialize");
}

EGLConfig EGLBackend::chooseConfig(const EGLint* attributes) const {
  EglCalls& egl = eglCalls();
  EGLint count = 0;
  // With no array to fill, this call only reports how many configs match, and the size of 10 has
  // no effect. The second call fetches them all.
  eglRequireTrue(egl.chooseConfig(display_, attributes, nullptr, 10, &count) == EGL_TRUE, "eglChooseConfig");
  std::unique_ptr<EGLConfig[]> configs(new EGLConfig[static_cast<size_t>(count > 0 ? count : 1)]);
  EGLint returned = 0;
  // With no match, returned stays 0, the loop is skipped and the method ends in the failure at the
  // bottom.
  if (count > 0) {
    eglRequireTrue(egl.chooseConfig(display_, attributes, configs.get(), count, &returned) == EGL_TRUE,
                   "eglChooseConfig");
  }
  // EGL treats requested colour sizes as minimums and may list deeper configs first, so the exact
  // depth is tested here. A 5-6-5 config meets the window request for 16 colour bits but is
  // dropped at red, since 5 is not 8.
  const EGLint channels[] = {EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE};
  for (EGLint i = 0; i < returned && i < count; ++i) {
    bool matches = true;
    for (EGLint channel : channels) {
      EGLint value = 0;
      if (egl.getConfigAttrib(display_, configs[i], channel, &value) != EGL_TRUE || value != 8) {
        matches = false;
        break;
      }
    }
    if (matches) {
      return configs[i];
    }
  }
  // Said here rather than left to the surface creation, whose EGL_BAD_CONFIG would
  // point at the surface instead of the display's configs.
  const std::string message = "eglChooseConfig offers no config with 8 bits of red, green, blue and alpha";
  throw EglFailure(message, message);
}

void EGLBackend::createContext(EGLContext share, EGLConfig config) {
  EglCalls& egl = eglCalls();
  const EGLint es3[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
  context_ = egl.createContext(display_, config, share, es3);
  if (context_ == EGL_NO_CONTEXT) {
    Debug::print("Failed to create OpenGL ES 3 context, trying with OpenGL ES 2 instead", 1);
    const EGLint es2[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = egl.createContext(display_, config, share, es2);
    if (context_ == EGL_NO_CONTEXT) {
      // Read before another EGL call can replace it. It is the error of the ES 2 attempt, which
      // has overwritten that of the ES 3 one.
      const int32_t error = egl.getError();
      throw EglFailure("Failed to create OpenGL ES 3 or OpenGL ES 2 context",
                       format("eglCreateContext failed for OpenGL ES 3 and 2 (%s)", eglErrorText(error).c_str()));
    }
    Debug::print("WARNING: Using OpenGL ES 2", 1);
  }
  // Making this context current would displace the one the thread already has, so such a thread is
  // refused. The new context exists by now but is not bound, and abandon() destroys it without
  // touching the other binding.
  if (egl.getCurrentContext() != EGL_NO_CONTEXT) {
    Debug::error("Trying to bind OpenGL context to a context bound thread!");
  }
  eglRequireStatus(egl.makeCurrent(display_, surface_, surface_, context_), 1, "eglMakeCurrent");
}

void EGLBackend::abandon() {
  EglCalls& egl = eglCalls();
  if (display_ != EGL_NO_DISPLAY && context_ != EGL_NO_CONTEXT) {
    // Unbinds only its own context; another one bound to this thread stays. EGL puts off
    // destroying a context for as long as it is current, hence the unbinding first.
    if (egl.getCurrentContext() == context_) {
      egl.makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    egl.destroyContext(display_, context_);
  }
  if (display_ != EGL_NO_DISPLAY && surface_ != EGL_NO_SURFACE) {
    egl.destroySurface(display_, surface_);
  }
  context_ = EGL_NO_CONTEXT;
  surface_ = EGL_NO_SURFACE;
  // Comes after the context and surface are destroyed, since those calls need a display that is
  // still initialised.
  if (counted_) {
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (gDisplayUsers == 1) {
      egl.terminate(display_);
    }
    gDisplayUsers -= 1;
    counted_ = false;
  }
  disposed_ = true;
}

EGLBackend::~EGLBackend() {
  // A destructor is noexcept by default, so anything dispose() raises here ends the process. Call
  // dispose() directly where a driver failure should arrive as an exception.
  if (!disposed_) {
    dispose();
  }
}

void EGLBackend::dispose() {
  if (disposed_) {
    return;
  }
  EglCalls& egl = eglCalls();
  // Both thread checks come before anything is changed, so a refused call can be repeated on the
  // right thread.
  const EGLContext current = egl.getCurrentContext();
  if (current == EGL_NO_CONTEXT) {
    Debug::error("Trying to unbind OpenGL context from a thread without a context!");
  }
  if (current != context_) {
    Debug::error("Trying to unbind OpenGL context from another thread!");
  }
  // Every step runs even when an earlier one failed, so a failing driver call leaks
  // nothing else and the display count stays right; the first failure is raised last.
  std::exception_ptr failure;
  auto check = [&failure](EGLBoolean result, const char* operation) {
    try {
      eglExpectStatus(result, 1, operation);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  // The context and surface are unbound first, because EGL would otherwise defer their destruction
  // until they are no longer current.
  check(egl.makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT), "eglMakeCurrent");
  check(egl.destroyContext(display_, context_), "eglDestroyContext");
  context_ = EGL_NO_CONTEXT;
  check(egl.destroySurface(display_, surface_), "eglDestroySurface");
  surface_ = EGL_NO_SURFACE;
  bool terminated = false;
  EGLBoolean terminateResult = EGL_TRUE;
  {
    // Held across the waiter's stop and the terminate, so no new backend can count itself in
    // between. The mutex is not recursive: nothing run in this block may call displayUsers() or
    // create a backend.
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (gDisplayUsers == 1) {
      terminated = true;
      // The fence waiter waits on this display's sync objects: it signals what is
      // pending and ends before the display goes.
      FenceWaiter::stopForDisplay(display_);
      terminateResult = egl.terminate(display_);
    }
    gDisplayUsers -= 1;
    counted_ = false;
    disposed_ = true;
  }
  // Checked after the count and flags are settled, so a failed terminate is still reported but
  // cannot leave the backend half disposed.
  if (terminated) {
    check(terminateResult, "eglTerminate");
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

// The result goes back unchecked, so noticing a failed swap is up to the caller.
EGLBoolean EGLBackend::swapBuffers() { return eglCalls().swapBuffers(display_, surface_); }

void EGLBackend::printExtensions() const {
  const char* text = eglCalls().queryString(display_, EGL_EXTENSIONS);
  Debug::print("EGL Extensions: ", 1);
  if (text == nullptr) {
    return;
  }
  const std::string all(text);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(' ', start);
    if (end == std::string::npos) {
      end = all.size();
    }
    // Skips the empty pieces that doubled or trailing spaces give: "a  b" prints a and b, with
    // nothing between them.
    if (end > start) {
      Debug::print(std::string_view(all).substr(start, end - start), 1);
    }
    start = end + 1;
  }
}

}  // namespace stelmar
