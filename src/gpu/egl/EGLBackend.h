#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <memory>

namespace stelmar {

// What one GL device context needs from EGL: a display, a config, a context and a
// drawing surface.
class BackendBase {
 public:
  virtual ~BackendBase() = default;
  virtual EGLDisplay display() const = 0;
  virtual void printExtensions() const = 0;
  virtual EGLBoolean swapBuffers() = 0;
};

// An EGL context made current on the thread that creates it; it stays current there
// until the backend is disposed on that same thread. The display is shared by every
// backend of the process and terminated when the last one goes.
class EGLBackend final : public BackendBase {
 public:
  // A backend over a 1 x 1 pbuffer. With a share backend, the new context shares GL
  // objects with it. A failed EGL call raises an EglFailure, unprinted: the caller
  // knows what needed the context and reports it.
  static std::unique_ptr<EGLBackend> createPbuffer(const EGLBackend* share);
  static std::unique_ptr<EGLBackend> createForWindow(EGLNativeDisplayType nativeDisplay,
                                                     EGLNativeWindowType nativeWindow, const EGLBackend* share);

  // Disposes the backend when that was not done yet; a backend must be released on
  // its own thread, so releasing it elsewhere raises (and ends the process).
  ~EGLBackend() override;
  EGLBackend(const EGLBackend&) = delete;
  EGLBackend& operator=(const EGLBackend&) = delete;

  EGLDisplay display() const override { return display_; }
  EGLContext context() const { return context_; }
  EGLSurface surface() const { return surface_; }
  void printExtensions() const override;
  EGLBoolean swapBuffers() override;

  // Unbinds and destroys the context and surface, and terminates the display when
  // this was its last backend. Raises, leaving the backend intact, when called on a
  // thread where this backend's context is not current.
  void dispose();
  bool disposed() const { return disposed_; }

  // The number of live backends (the display's users).
  static int32_t displayUsers();

 private:
  EGLBackend() = default;

  static std::unique_ptr<EGLBackend> create(bool window, EGLNativeDisplayType nativeDisplay,
                                            EGLNativeWindowType nativeWindow, const EGLBackend* share);
  void openDisplay(bool window, EGLNativeDisplayType nativeDisplay);
  // The first config with 8-bit red, green, blue and alpha; raises when there is none.
  EGLConfig chooseConfig(const EGLint* attributes) const;
  void createContext(EGLContext share, EGLConfig config);
  // Undoes a creation that failed part-way; every call is unchecked since an error is
  // already being raised.
  void abandon();

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  bool counted_ = false;
  bool disposed_ = false;
};

// The display that pbuffer backends use: on a headless Mesa machine (the client
// extensions list EGL_MESA_platform_surfaceless) the surfaceless platform's display,
// elsewhere the default display. This is the one place that decides the platform.
EGLDisplay openDefaultDisplay();

}  // namespace stelmar
