// The sanitizer suppressions of every test program that starts Mesa's GL driver. Linked
// whole into those programs, because the sanitizers look these hooks up by name.
#include <dlfcn.h>

#include <string>

namespace {

// Mesa unloads its driver at eglTerminate, before the leak check at exit, and the stacks
// of what it lost then name no module for the suppressions below to match. Programs
// that reach EGL only through the library cannot pin the driver after it loads, so it
// is loaded (and kept) here first; a machine without it simply skips this.
__attribute__((constructor)) void keepMesaLoaded() {
  for (const char* name : {"libEGL_mesa.so.0", "libglapi.so.0"}) {
    dlopen(name, RTLD_LAZY | RTLD_NODELETE);
  }
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri/", "/usr/lib/aarch64-linux-gnu/dri/",
                          "/usr/lib/arm-linux-gnueabihf/dri/", "/usr/lib/dri/"}) {
    const std::string path = std::string(dir) + "swrast_dri.so";
    if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE) != nullptr) break;
  }
}

}  // namespace

// Mesa loads its driver (and LLVM) at eglInitialize and unloads it at eglTerminate;
// the one-time state the driver allocates on each load is never freed. With the
// driver kept mapped (see pinDriver) that state stays reachable from the driver's own
// globals, and the stacks of whatever it still loses name its modules, which are all
// that is matched here: an allocation made by our code has none of these frames and
// is still reported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // The undefined-behaviour runtime keeps the type cache it fills while a library being
  // unloaded is checked; that is the runtime's, not a leak of ours.
  return "leak:libEGL_mesa.so\nleak:libLLVM\nleak:_dri.so\nleak:libgallium\nleak:libglapi\nleak:libubsan.so\n";
}

// Mesa's driver is not built with ThreadSanitizer: its own atomics and locks are
// invisible to it, so the accesses inside the driver look racy. Those reports are
// dropped; our own shared state (the display count, the fence pipes) is touched
// outside the driver and still checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:_dri.so\nrace:libEGL_mesa.so\nrace:libLLVM\nrace:libgallium\nrace:libglapi\n"
         "called_from_lib:_dri.so\ncalled_from_lib:libLLVM\n"
         // libgcc's unwinder lock, taken while an exception is thrown, is seen half-way.
         "mutex:_Unwind_Find_FDE\n";
}
