#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace stelmar {

// The extension entry points that EGL and GLES do not export directly. An entry that
// was not found holds null.
struct EGLExtensionTable {
  PFNEGLCREATEIMAGEKHRPROC eglCreateImageKHR = nullptr;
  PFNEGLDESTROYIMAGEKHRPROC eglDestroyImageKHR = nullptr;
  PFNGLEGLIMAGETARGETTEXTURE2DOESPROC glEGLImageTargetTexture2DOES = nullptr;
  PFNEGLCREATESYNCKHRPROC eglCreateSyncKHR = nullptr;
  PFNEGLDESTROYSYNCKHRPROC eglDestroySyncKHR = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC eglClientWaitSyncKHR = nullptr;
  PFNEGLDUPNATIVEFENCEFDANDROIDPROC eglDupNativeFenceFDANDROID = nullptr;
  // The device's native fence descriptors are usable: the display lists
  // EGL_ANDROID_native_fence_sync and eglDupNativeFenceFDANDROID was found.
  bool nativeFenceFound = false;
};

// Looks the entry points up once per process, the first time a GL device context is
// made, and keeps them for the rest of the process.
class EGLExtensions {
 public:
  // Fills the table on the first call (also when several threads make their first
  // context at once); later calls do nothing. The display's EGL context is current.
  static void load(EGLDisplay display);
  static bool loaded();
  static bool nativeFenceFound() { return table().nativeFenceFound; }
  static const EGLExtensionTable& table();

  // Whether the device native fence may be used: both the extension string and the
  // entry point are required, since a driver may export the symbol without the
  // extension (and then hand out -1 for pending work).
  static bool nativeFenceUsable(const char* displayExtensions, bool dupFound);

  // Calls through the table; a missing entry point raises naming it instead of
  // calling null.
  static EGLSyncKHR createSync(EGLDisplay display, EGLenum type, const EGLint* attributes);
  static EGLBoolean destroySync(EGLDisplay display, EGLSyncKHR sync);
  static EGLint clientWaitSync(EGLDisplay display, EGLSyncKHR sync, EGLint flags, EGLTimeKHR timeout);
  static EGLint dupNativeFenceFd(EGLDisplay display, EGLSyncKHR sync);
  static EGLImageKHR createImage(EGLDisplay display, EGLContext context, EGLenum target, EGLClientBuffer buffer,
                                 const EGLint* attributes);
  static EGLBoolean destroyImage(EGLDisplay display, EGLImageKHR image);
  static void imageTargetTexture2D(GLenum target, GLeglImageOES image);

  // Test seam: the loaded table, writable so a test can stand in for a driver entry.
  static EGLExtensionTable& mutableTableForTesting();
};

}  // namespace stelmar
