/*
 * Finds the EGL and GLES extension functions once per process and routes calls to them through one
 * shared table. load() must run before the wrappers are used; until then the entries are null and
 * each wrapper raises. A function that cannot be found is only printed at load time, so a context
 * can still be made on a device without it, and the failure surfaces at the first call that needs
 * it.
 */
#include "gpu/egl/EGLExtensions.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "base/Debug.h"
#include "gpu/egl/EglCalls.h"

namespace stelmar {
namespace {

// Written inside load() and read without a lock afterwards, so it must not change while other
// threads make calls through it.
EGLExtensionTable gTable;
// If the loading raises, the flag stays unset and the next load() tries again.
std::once_flag gLoadOnce;
// Set last with release order and read with acquire, so a thread that sees true also sees the
// filled table.
std::atomic<bool> gLoaded{false};

template <typename Function>
Function lookUp(const char* name) {
  auto function = reinterpret_cast<Function>(eglGetProcAddress(name));
  if (function == nullptr) {
    Debug::print(std::string("Failed to load OpenGL extension function: ") + name, 1);
  }
  return function;
}

[[noreturn]] void missing(const char* name) {
  Debug::error(std::string("OpenGL extension function not available: ") + name);
}

}  // namespace

bool EGLExtensions::nativeFenceUsable(const char* displayExtensions, bool dupFound) {
  return dupFound && extensionListHas(displayExtensions, "EGL_ANDROID_native_fence_sync");
}

void EGLExtensions::load(EGLDisplay display) {
  std::call_once(gLoadOnce, [display] {
    gTable.eglCreateImageKHR = lookUp<PFNEGLCREATEIMAGEKHRPROC>("eglCreateImageKHR");
    gTable.eglDestroyImageKHR = lookUp<PFNEGLDESTROYIMAGEKHRPROC>("eglDestroyImageKHR");
    gTable.glEGLImageTargetTexture2DOES =
        lookUp<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>("glEGLImageTargetTexture2DOES");
    gTable.eglCreateSyncKHR = lookUp<PFNEGLCREATESYNCKHRPROC>("eglCreateSyncKHR");
    gTable.eglDestroySyncKHR = lookUp<PFNEGLDESTROYSYNCKHRPROC>("eglDestroySyncKHR");
    gTable.eglClientWaitSyncKHR = lookUp<PFNEGLCLIENTWAITSYNCKHRPROC>("eglClientWaitSyncKHR");
    // eglGetProcAddress may answer for names the driver does not implement, so the
    // native fence entry is looked up among the symbols the process really has.
    gTable.eglDupNativeFenceFDANDROID =
        reinterpret_cast<PFNEGLDUPNATIVEFENCEFDANDROIDPROC>(dlsym(RTLD_DEFAULT, "eglDupNativeFenceFDANDROID"));
    if (gTable.eglDupNativeFenceFDANDROID == nullptr) {
      Debug::print("Failed to load OpenGL extension function: eglDupNativeFenceFDANDROID", 1);
    }
    // Decided from the display of the first load() alone; a later call with another display does
    // not change it.
    gTable.nativeFenceFound = nativeFenceUsable(eglCalls().queryString(display, EGL_EXTENSIONS),
                                                gTable.eglDupNativeFenceFDANDROID != nullptr);
    gLoaded.store(true, std::memory_order_release);
  });
}

bool EGLExtensions::loaded() { return gLoaded.load(std::memory_order_acquire); }

const EGLExtensionTable& EGLExtensions::table() { return gTable; }

// Since load() fills the table only once, a replaced entry stays until the test puts the old one
// back.
EGLExtensionTable& EGLExtensions::mutableTableForTesting() { return gTable; }

EGLSyncKHR EGLExtensions::createSync(EGLDisplay display, EGLenum type, const EGLint* attributes) {
  if (gTable.eglCreateSyncKHR == nullptr) missing("eglCreateSyncKHR");
  return gTable.eglCreateSyncKHR(display, type, attributes);
}

EGLBoolean EGLExtensions::destroySync(EGLDisplay display, EGLSyncKHR sync) {
  if (gTable.eglDestroySyncKHR == nullptr) missing("eglDestroySyncKHR");
  return gTable.eglDestroySyncKHR(display, sync);
}

EGLint EGLExtensions::clientWaitSync(EGLDisplay display, EGLSyncKHR sync, EGLint flags, EGLTimeKHR timeout) {
  if (gTable.eglClientWaitSyncKHR == nullptr) missing("eglClientWaitSyncKHR");
  return gTable.eglClientWaitSyncKHR(display, sync, flags, timeout);
}

// The entry can be present while nativeFenceFound is false, so the null test alone does not show
// that native fences are usable; callers check the flag first.
EGLint EGLExtensions::dupNativeFenceFd(EGLDisplay display, EGLSyncKHR sync) {
  if (gTable.eglDupNativeFenceFDANDROID == nullptr) missing("eglDupNativeFenceFDANDROID");
  return gTable.eglDupNativeFenceFDANDROID(display, sync);
}

EGLImageKHR EGLExtensions::createImage(EGLDisplay display, EGLContext context, EGLenum target,
                                       EGLClientBuffer buffer, const EGLint* attributes) {
  if (gTable.eglCreateImageKHR == nullptr) missing("eglCreateImageKHR");
  return gTable.eglCreateImageKHR(display, context, target, buffer, attributes);
}

EGLBoolean EGLExtensions::destroyImage(EGLDisplay display, EGLImageKHR image) {
  if (gTable.eglDestroyImageKHR == nullptr) missing("eglDestroyImageKHR");
  return gTable.eglDestroyImageKHR(display, image);
}

// Acts on the texture bound to the target in the current context, so bind it beforehand. There is
// no result to test; a failure shows only in glGetError.
void EGLExtensions::imageTargetTexture2D(GLenum target, GLeglImageOES image) {
  if (gTable.glEGLImageTargetTexture2DOES == nullptr) missing("glEGLImageTargetTexture2DOES");
  gTable.glEGLImageTargetTexture2DOES(target, image);
}

}  // namespace stelmar
