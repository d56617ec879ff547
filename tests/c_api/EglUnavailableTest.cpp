// A device without a usable EGL, as a host meets it: render modes 0 and 3 need EGL and
// OpenGL ES 3, so stelmar_context_new ends the process, with one line that names the
// export, the render mode and the EGL call with its error. Each case points EGL at no
// working driver through the environment of a fresh process (the driver is chosen at
// the first EGL call, so the death tests re-run the test binary instead of forking).
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostLog.h"
#include "stelmar.h"

namespace {

using c_api_test::printToStderr;

void newContextWithout(int renderMode, const char* variable, const char* value) {
  stelmar_debug_register_callback(&printToStderr);
  setenv(variable, value, 1);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, renderMode);
  stelmar_context_new(settings);
}

TEST(EglUnavailableDeathTest, ContextNewNamesTheRenderModeAndTheEglError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Mesa's software renderer of an unknown name: the display exists, its
  // initialisation fails.
  EXPECT_DEATH(
      {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        newContextWithout(0, "GALLIUM_DRIVER", "none-such");
      },
      "stelmar_context_new: render mode 0 needs EGL and OpenGL ES 3, but eglInitialize failed "
      "\\(EGL_NOT_INITIALIZED, 0x3001\\)");
  // No EGL vendor library at all: there is no display to initialise.
  EXPECT_DEATH(newContextWithout(3, "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json"),
               "stelmar_context_new: render mode 3 needs EGL and OpenGL ES 3, but eglGetDisplay failed "
               "\\(EGL_[A-Z_]+, 0x30[0-9A-F][0-9A-F]\\)");
}

// The sensor-logging context draws with the render mode's image context too.
TEST(EglUnavailableDeathTest, SensorLoggingInAGpuRenderModeNeedsEglAsWell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        stelmar_debug_register_callback(&printToStderr);
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        stelmar_settings* settings = stelmar_settings_new();
        stelmar_settings_set_sensor_logger_enabled(settings, 1);
        stelmar_context_new(settings);
      },
      "stelmar_context_new: render mode 0 needs EGL and OpenGL ES 3, but eglGetDisplay failed");
}

}  // namespace
