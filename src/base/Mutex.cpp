#include "base/Mutex.h"

#include <cstdlib>

namespace stelmar {
namespace {

std::mutex& processMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::unique_ptr<Mutex> Mutex::create(MutexType type) {
  switch (type) {
    case MutexType::System: return std::make_unique<MutexUnix>();
    case MutexType::NoOp: return std::make_unique<NoOpMutex>();
    default: return std::make_unique<GlobalMutex>();
  }
}

void Mutex::with(Closure<> closure) {
  // A raising closure still leaves the mutex unlocked and its context released.
  struct Release {
    Closure<>& closure;
    ~Release() {
      if (closure.owner == Owner::Receiver && closure.context != nullptr) std::free(closure.context);
    }
  } release{closure};
  std::lock_guard<Mutex> guard(*this);
  closure();
}

void GlobalMutex::lock() { processMutex().lock(); }
void GlobalMutex::unlock() { processMutex().unlock(); }

std::unique_ptr<RecursiveMutex> RecursiveMutex::create() { return std::make_unique<RecursiveMutexUnix>(); }

}  // namespace stelmar
