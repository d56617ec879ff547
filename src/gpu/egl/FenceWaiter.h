#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace stelmar {

class Module;

// Stops the fence waiters at library unload (a cleanup registered on load).
Module& fenceWaiterModule();

// An EGL fence sync object and the event descriptor that the host's descriptors
// duplicate, shared by the fence that made them and the waiter that signals them; the
// last holder destroys the sync object and closes the descriptor, on whichever thread
// that is.
class SharedSync {
 public:
  // Adopts both; eventFd is a non-blocking semaphore event descriptor.
  SharedSync(EGLDisplay display, EGLSyncKHR sync, int eventFd) : display_(display), sync_(sync), eventFd_(eventFd) {}
  ~SharedSync();
  SharedSync(const SharedSync&) = delete;
  SharedSync& operator=(const SharedSync&) = delete;

  EGLDisplay display() const { return display_; }
  EGLSyncKHR sync() const { return sync_; }
  int eventFd() const { return eventFd_; }
  // Makes the descriptor readable for good, by whoever learns first that the work is
  // done: the fence's own wait or the waiter. signalled() is true only once it is.
  void signal();
  bool signalled() const { return signalled_.load(std::memory_order_acquire); }
  // Waits without limit for the sync object, on any thread (the fence flushed on sync),
  // then signals: a driver may end even an unbounded wait early; only a failure
  // (nothing is left to wait for) also ends it.
  void waitAndSignal();

 private:
  EGLDisplay display_;
  EGLSyncKHR sync_;
  int eventFd_;
  std::atomic<bool> signalled_{false};
};

// The one thread per display that waits for the portable fences' sync objects, oldest
// first, and signals each fence's descriptor when its work is done. A thread per fence
// cost its creation on every frame; this one sleeps on a condition while nothing is
// pending.
//
// Started by the first fence of a display, stopped (after the fences still pending are
// signalled) before the display is terminated or when the library unloads.
class FenceWaiter {
 public:
  // Hands a fence to the display's waiter, which signals it once the sync object is
  // signalled (or can no longer be waited on).
  static void signalWhenDone(std::shared_ptr<SharedSync> sync);
  // Stops and joins the display's waiter, if it has one; called before eglTerminate.
  static void stopForDisplay(EGLDisplay display);
  // Stops every waiter (library unload).
  static void stopAll();
  // Whether the display has a running waiter (tests).
  static bool running(EGLDisplay display);

  explicit FenceWaiter(EGLDisplay display);
  ~FenceWaiter();
  FenceWaiter(const FenceWaiter&) = delete;
  FenceWaiter& operator=(const FenceWaiter&) = delete;

 private:
  using Pending = std::shared_ptr<SharedSync>;

  void add(Pending pending);
  void run();

  EGLDisplay display_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> pending_;  // guarded by mutex_
  bool stopping_ = false;        // guarded by mutex_
  std::thread thread_;
};

}  // namespace stelmar
