#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "base/Closure.h"

namespace stelmar {

enum class MutexType : int32_t {
  System = 0,  // a plain, non-recursive mutex
  NoOp = 1,    // locks nothing
  Global = 2,  // every handle locks the one process-wide mutex
};

// The lock type of the library's guarded structures. It meets the standard's
// BasicLockable requirements, so std::lock_guard and std::condition_variable_any take
// it directly.
class Mutex {
 public:
  virtual ~Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  virtual void lock() = 0;
  virtual void unlock() = 0;

  // System for 0, NoOp for 1, Global for any other value.
  static std::unique_ptr<Mutex> create(MutexType type = MutexType::System);

  // Lock, call, unlock; then the closure's context is freed when its owner is Receiver.
  void with(Closure<> closure);
  template <typename F>
  void with(F&& function) {
    std::lock_guard<Mutex> guard(*this);
    function();
  }

 protected:
  Mutex() = default;
};

class MutexUnix final : public Mutex {
 public:
  MutexUnix() = default;
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }
  // Locks when the mutex is free; answers whether it did.
  bool tryLock() { return mutex_.try_lock(); }

 private:
  std::mutex mutex_;
};

class NoOpMutex final : public Mutex {
 public:
  void lock() override {}
  void unlock() override {}
};

class GlobalMutex final : public Mutex {
 public:
  void lock() override;
  void unlock() override;
};

// A mutex that the holding thread may lock again; it unlocks after as many unlocks.
class RecursiveMutex : public Mutex {
 public:
  static std::unique_ptr<RecursiveMutex> create();
};

class RecursiveMutexUnix final : public RecursiveMutex {
 public:
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace stelmar
