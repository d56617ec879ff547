// Log level and log callback of the host.
#include <cstdlib>

#include "base/Debug.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// The host's function, kept in a malloc'd record: the logging facility frees the
// previous callback's context with the plain memory release when it is replaced.
struct HostCallback {
  stelmar_debug_callback function;
};

void callHost(const char* message, void* context) {
  static_cast<HostCallback*>(context)->function(message, nullptr);
}

}  // namespace
}  // namespace stelmar

extern "C" {

void stelmar_debug_register_callback(stelmar_debug_callback callback) noexcept {
  using stelmar::Debug;
  if (callback == nullptr) {
    Debug::releaseCallback();
    return;
  }
  auto* record = static_cast<stelmar::HostCallback*>(std::malloc(sizeof(stelmar::HostCallback)));
  if (record == nullptr) {
    Debug::print("stelmar_debug_register_callback: out of memory, callback not installed", 4);
    return;
  }
  record->function = callback;
  Debug::registerCallback(&stelmar::callHost, record, stelmar::Owner::Receiver);
}

// The host cannot select the trace levels 0 and 1.
void stelmar_debug_set_level(int level) noexcept { stelmar::Debug::setLevel(level < 2 ? 2 : level); }

int stelmar_debug_get_level(void) noexcept { return stelmar::Debug::getLevel(); }

}  // extern "C"
