#include "base/Debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "base/Exception.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// The installed callback. Printing threads hold a shared reference while they deliver,
// so replacing the callback never frees a context under a running call.
struct Callback {
  Callback(Debug::PrintFunction f, void* c, Owner o) : function(f), context(c), owner(o) {}
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  ~Callback() {
    // A context tagged Stack, Static or Unknown is not ours to release, and one that
    // the next callback took over again must outlive this record.
    if (ownerIsFreeable(owner) && !handedOn.load(std::memory_order_acquire)) std::free(context);
  }

  Debug::PrintFunction function;
  void* context;
  Owner owner;
  std::atomic<bool> handedOn{false};
};

std::atomic<int32_t> gLevel{1};

std::shared_ptr<Callback> makeDefaultCallback() {
  return std::make_shared<Callback>(&Debug::printToStdout, nullptr, Owner::Receiver);
}

// The installed callback, replaced under the mutex; printing threads only copy the
// handle under it and deliver outside it.
struct CallbackSlot {
  std::mutex mutex;
  std::shared_ptr<Callback> callback = makeDefaultCallback();

  std::shared_ptr<Callback> load() {
    std::lock_guard<std::mutex> lock(mutex);
    return callback;
  }
  std::shared_ptr<Callback> exchange(std::shared_ptr<Callback> fresh) {
    std::lock_guard<std::mutex> lock(mutex);
    callback.swap(fresh);
    return fresh;
  }
};

// Never destroyed: threads and late cleanups may print while the process exits.
CallbackSlot& callbackSlot() {
  static CallbackSlot* slot = new CallbackSlot();
  return *slot;
}

}  // namespace

void Debug::printToStdout(const char* message, void*) {
  std::fputs(message, stdout);
  std::fputc('\n', stdout);
}

void Debug::print(std::string_view message, int32_t level) {
  const int32_t current = gLevel.load(std::memory_order_relaxed);
  if (current > level || current == 6) {
    return;
  }
  const std::shared_ptr<Callback> callback = callbackSlot().load();
  // Callbacks receive a NUL-terminated text; most messages already are strings.
  const std::string text(message);
  callback->function(text.c_str(), callback->context);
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
  auto fresh = std::make_shared<Callback>(function, context, owner);
  const std::shared_ptr<Callback> previous = callbackSlot().exchange(std::move(fresh));
  if (context != nullptr && previous->context == context) {
    previous->handedOn.store(true, std::memory_order_release);
  }
}

void Debug::releaseCallback() { callbackSlot().exchange(makeDefaultCallback()); }

int32_t Debug::getLevel() { return gLevel.load(std::memory_order_relaxed); }

void Debug::setLevel(int32_t level) { gLevel.store(level, std::memory_order_relaxed); }

}  // namespace stelmar
