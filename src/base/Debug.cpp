#include "base/Debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
  ~Callback() { std::free(context); }

  Debug::PrintFunction function;
  void* context;
  Owner owner;
};

std::atomic<int32_t> gLevel{1};

std::shared_ptr<Callback> makeDefaultCallback() {
  return std::make_shared<Callback>(&Debug::printToStdout, nullptr, Owner::Receiver);
}

std::atomic<std::shared_ptr<Callback>>& callbackSlot() {
  static std::atomic<std::shared_ptr<Callback>> slot{makeDefaultCallback()};
  return slot;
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
  callbackSlot().store(std::make_shared<Callback>(function, context, owner));
}

void Debug::releaseCallback() { callbackSlot().store(makeDefaultCallback()); }

int32_t Debug::getLevel() { return gLevel.load(std::memory_order_relaxed); }

void Debug::setLevel(int32_t level) { gLevel.store(level, std::memory_order_relaxed); }

}  // namespace stelmar
