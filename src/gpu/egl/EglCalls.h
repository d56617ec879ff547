#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace stelmar {

// The EGL entry points that the backend and the fences call. They go through this
// table so that tests can make one call fail the way a driver would and check what
// the library does with it; outside tests the entries are the EGL library's own.
struct EglCalls {
  EGLDisplay (*getDisplay)(EGLNativeDisplayType);
  EGLDisplay (*getPlatformDisplay)(EGLenum platform, void* nativeDisplay, const EGLint* attributes);
  EGLBoolean (*initialize)(EGLDisplay, EGLint* major, EGLint* minor);
  EGLBoolean (*terminate)(EGLDisplay);
  EGLBoolean (*bindApi)(EGLenum);
  EGLBoolean (*chooseConfig)(EGLDisplay, const EGLint* attributes, EGLConfig* configs, EGLint size,
                             EGLint* count);
  EGLBoolean (*getConfigAttrib)(EGLDisplay, EGLConfig, EGLint attribute, EGLint* value);
  EGLSurface (*createPbufferSurface)(EGLDisplay, EGLConfig, const EGLint* attributes);
  EGLSurface (*createWindowSurface)(EGLDisplay, EGLConfig, EGLNativeWindowType, const EGLint*);
  EGLContext (*createContext)(EGLDisplay, EGLConfig, EGLContext share, const EGLint* attributes);
  EGLBoolean (*makeCurrent)(EGLDisplay, EGLSurface draw, EGLSurface read, EGLContext);
  EGLContext (*getCurrentContext)();
  EGLBoolean (*destroyContext)(EGLDisplay, EGLContext);
  EGLBoolean (*destroySurface)(EGLDisplay, EGLSurface);
  EGLBoolean (*swapBuffers)(EGLDisplay, EGLSurface);
  EGLint (*getError)();
  const char* (*queryString)(EGLDisplay, EGLint name);
};

// The process-wide table. Tests replace entries while no GPU thread runs and put the
// defaults back with resetEglCalls.
EglCalls& eglCalls();
void resetEglCalls();

// Whether a blank-separated extension list names the extension exactly (not just a
// longer name that starts with it).
bool extensionListHas(const char* list, const char* name);

}  // namespace stelmar
