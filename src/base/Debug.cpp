#include "base/Debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <mutex>

#include "base/CleanupRegistry.h"
#include "base/Exception.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// A registered callback. Printing threads hold it while they deliver, so replacing
// the callback never frees a context under a running call: the last holder frees it.
struct Callback {
  Callback(Debug::PrintFunction f, void* c, Owner o) : function(f), context(c), owner(o) {}

  Debug::PrintFunction function;
  void* context;
  Owner owner;
  std::atomic<int32_t> holds{1};
  std::atomic<bool> handedOn{false};
};

void hold(Callback* callback) {
  if (callback != nullptr) callback->holds.fetch_add(1, std::memory_order_relaxed);
}

void drop(Callback* callback) {
  if (callback == nullptr || callback->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // A context tagged Stack, Static or Unknown is not ours to release, and one that the
  // next callback took over again must outlive this record.
  if (ownerIsFreeable(callback->owner) && !callback->handedOn.load(std::memory_order_acquire)) {
    std::free(callback->context);
  }
  delete callback;
}

std::atomic<int32_t> gLevel{1};

// The installed callback (null: the standard-output printer), swapped under the mutex;
// printing threads only take a hold under it and deliver outside it. Both are trivially
// destructible, so no static destructor can run before the library's unload cleanups
// (which still print) and nothing is left behind when a loaded copy is closed.
constinit std::mutex gCallbackMutex;
constinit Callback* gCallback = nullptr;

Callback* acquireCallback() {
  std::lock_guard<std::mutex> lock(gCallbackMutex);
  hold(gCallback);
  return gCallback;
}

void installCallback(Callback* fresh) {
  Callback* previous;
  {
    std::lock_guard<std::mutex> lock(gCallbackMutex);
    previous = std::exchange(gCallback, fresh);
  }
  if (previous != nullptr && fresh != nullptr && fresh->context != nullptr && previous->context == fresh->context) {
    previous->handedOn.store(true, std::memory_order_release);
  }
  drop(previous);
}

}  // namespace

void Debug::printToStdout(const char* message, void*) {
  std::fputs(message, stdout);
  std::fputc('\n', stdout);
  // A host's standard output into a file or a pipe is fully buffered: an error's message
  // must be out before the process can end over it.
  std::fflush(stdout);
}

void Debug::print(std::string_view message, int32_t level) {
  const int32_t current = gLevel.load(std::memory_order_relaxed);
  if (current > level || current == 6) {
    return;
  }
  // Callbacks receive a NUL-terminated text; most messages already are strings.
  const std::string text(message);
  Callback* callback = acquireCallback();
  if (callback == nullptr) {
    printToStdout(text.c_str(), nullptr);
    return;
  }
  try {
    callback->function(text.c_str(), callback->context);
  } catch (...) {
    drop(callback);
    throw;
  }
  drop(callback);
}

void Debug::error(std::string_view message) {
  print(message, 5);
  throw Exception(std::string(message), false);
}

void Debug::error(std::string_view message, NamedType) {
  print(format("%s: %.*s", "X", static_cast<int>(message.size()), message.data()), 5);
  throw Exception(std::string(message), true);
}

void Debug::registerCallback(PrintFunction function, void* context, Owner owner) {
  if (function == nullptr) {
    function = &Debug::printToStdout;
  }
  installCallback(new Callback(function, context, owner));
}

void Debug::releaseCallback() { installCallback(nullptr); }

int32_t Debug::getLevel() { return gLevel.load(std::memory_order_relaxed); }

void Debug::setLevel(int32_t level) { gLevel.store(level, std::memory_order_relaxed); }

Module& debugFacilityModule() {
  static Module module("Debug", {}, [] {
    Debug::setLevel(1);
    Debug::releaseCallback();
    // Falls back to the standard-output printer, so closures that run later (and
    // print) never reach a freed context.
    CleanupRegistry::registerClosure(Closure<>{[](void*) { Debug::releaseCallback(); }, nullptr,
                                               Owner::Receiver},
                                     0);
  });
  return module;
}

}  // namespace stelmar
