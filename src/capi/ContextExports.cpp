// The context exports: each checks its arguments and calls one operation of the
// context, which decides the behaviour.
#include <memory>

#include "settings/Settings.h"
#include "context/ProcessingContext.h"
#include "context/SensorLoggerContext.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "base/Debug.h"
#include "capi/Handles.h"
#include "capi/HostResults.h"
#include "draw/Image.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// The handle must have been made from a StelmarContext pointer, as stelmar_context_new does,
// because the cast back adjusts no address.
StelmarContext& contextOf(stelmar_context* handle, const char* function) {
  return objectOf<StelmarContext>(handle, function, "context is NULL");
}

// Takes ownership, so it may be called only once per handle. The host's input handle is spent
// after that.
std::unique_ptr<InputHandle> inputOf(stelmar_input* handle, const char* function) {
  return std::unique_ptr<InputHandle>(&objectOf<InputHandle>(handle, function, "input is NULL"));
}

// Passes on the plain pointer and leaves the image's reference count alone.
Image* imageOf(stelmar_image* handle, const char* function) {
  return &objectOf<Image>(handle, function, "image is NULL");
}

}  // namespace
}  // namespace stelmar

using stelmar::contextOf;
using stelmar::imageOf;
using stelmar::inputOf;

extern "C" {

// Consumes the settings, whichever kind of context is built.
stelmar_context* stelmar_context_new(stelmar_settings* settings) noexcept {
  using stelmar::Debug;
  Debug::print("Enter stelmar_context_new", 0);
  std::unique_ptr<stelmar::Settings> owned(&stelmar::objectOf<stelmar::Settings>(settings, __func__, "settings is NULL"));
  // The flag is read before either branch moves the settings away. Only the value 1 selects the
  // logger. The cast gives both branches the common base type, and that base pointer is what the
  // handle must hold for contextOf to recover it.
  stelmar::StelmarContext* context = owned->getSensorLoggerEnabled() == 1
                                         ? static_cast<stelmar::StelmarContext*>(
                                               stelmar::SensorLoggerContext::create(std::move(owned)).release())
                                         : stelmar::ProcessingContext::create(std::move(owned)).release();
  Debug::print("Exit stelmar_context_new", 0);
  return reinterpret_cast<stelmar_context*>(context);
}

// Null is ignored here, while the other exports report it.
void stelmar_context_free(stelmar_context* context) noexcept {
  if (context == nullptr) return;
  stelmar::StelmarContext& owned = contextOf(context, __func__);
  // Must come before the delete, since it runs on the context itself.
  owned.checkCaller(__func__);
  delete &owned;
}

void stelmar_context_start(stelmar_context* context) noexcept { contextOf(context, __func__).start(); }

void stelmar_context_stop(stelmar_context* context) noexcept { contextOf(context, __func__).stop(); }

void stelmar_context_flush(stelmar_context* context) noexcept { contextOf(context, __func__).flush(); }

stelmar_result* stelmar_context_process(stelmar_context* context, stelmar_input* input) noexcept {
  // Resolved in its own statement, so a null context is reported before the input is taken over.
  stelmar::StelmarContext& target = contextOf(context, __func__);
  // handOut gives the host the result's count and records the pointer as held by the host. A null
  // result comes back as null and is not recorded.
  return reinterpret_cast<stelmar_result*>(stelmar::HostResults::handOut(target.process(inputOf(input, __func__))));
}

// Takes the input over like process does, but returns no result to the host.
void stelmar_context_send(stelmar_context* context, stelmar_input* input) noexcept {
  stelmar::StelmarContext& target = contextOf(context, __func__);
  target.send(inputOf(input, __func__));
}

void stelmar_context_preregister_input(stelmar_context* context, stelmar_image* image) noexcept {
  stelmar::StelmarContext& target = contextOf(context, __func__);
  target.preregisterInput(imageOf(image, __func__));
}

void stelmar_context_preregister_output(stelmar_context* context, stelmar_image* image) noexcept {
  stelmar::StelmarContext& target = contextOf(context, __func__);
  target.preregisterOutput(imageOf(image, __func__));
}

void stelmar_context_invalidate_buffers(stelmar_context* context) noexcept {
  contextOf(context, __func__).invalidateBuffers();
}

void stelmar_context_register_callback(stelmar_context* context, stelmar_result_callback callback) noexcept {
  contextOf(context, __func__).registerCallback(callback);
}

// Both handles are checked, but C++ does not fix the order of the two arguments. If both are null,
// either may be reported first.
void stelmar_context_set_proxy(stelmar_context* target, stelmar_context* source) noexcept {
  stelmar::StelmarContext::setProxy(contextOf(target, __func__), contextOf(source, __func__));
}

}  // extern "C"
