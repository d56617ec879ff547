/*
 * Builds the process-wide table of EGL function pointers, hands it out by reference, and looks up
 * exact names in extension strings. The table is filled on the first call of eglCalls; because
 * callers share one object, a replaced entry takes effect for later calls through it until
 * resetEglCalls assigns the defaults again.
 */
#include "gpu/egl/EglCalls.h"

#include <cstring>

namespace stelmar {
namespace {

// eglGetPlatformDisplayEXT is an extension entry point; it is resolved on first use.
EGLDisplay getPlatformDisplayDefault(EGLenum platform, void* nativeDisplay, const EGLint* attributes) {
  static const auto function =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The lookup runs once and its result is kept, a null one included. Callers see a missing entry
  // point as EGL_NO_DISPLAY.
  if (function == nullptr) {
    return EGL_NO_DISPLAY;
  }
  return function(platform, nativeDisplay, attributes);
}

EglCalls defaultCalls() {
  EglCalls calls{};
  calls.getDisplay = &eglGetDisplay;
  calls.getPlatformDisplay = &getPlatformDisplayDefault;
  calls.initialize = &eglInitialize;
  calls.terminate = &eglTerminate;
  calls.bindApi = &eglBindAPI;
  calls.chooseConfig = &eglChooseConfig;
  calls.getConfigAttrib = &eglGetConfigAttrib;
  calls.createPbufferSurface = &eglCreatePbufferSurface;
  calls.createWindowSurface = &eglCreateWindowSurface;
  calls.createContext = &eglCreateContext;
  calls.makeCurrent = &eglMakeCurrent;
  calls.getCurrentContext = &eglGetCurrentContext;
  calls.destroyContext = &eglDestroyContext;
  calls.destroySurface = &eglDestroySurface;
  calls.swapBuffers = &eglSwapBuffers;
  calls.getError = &eglGetError;
  calls.queryString = &eglQueryString;
  return calls;
}

}  // namespace

EglCalls& eglCalls() {
  static EglCalls calls = defaultCalls();
  return calls;
}

void resetEglCalls() { eglCalls() = defaultCalls(); }

bool extensionListHas(const char* list, const char* name) {
  if (list == nullptr || name == nullptr || *name == '\0') {
    return false;
  }
  const size_t length = std::strlen(name);
  // In "EGL_KHR_image_base EGL_KHR_image", a search for "EGL_KHR_image" first hits the longer
  // name, fails on the '_' after it, and goes on to the second.
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    // The start of the list is tested first, so p[-1] is not read before the string.
    const bool startsToken = p == list || p[-1] == ' ';
    const bool endsToken = p[length] == '\0' || p[length] == ' ';
    if (startsToken && endsToken) {
      return true;
    }
  }
  return false;
}

}  // namespace stelmar
