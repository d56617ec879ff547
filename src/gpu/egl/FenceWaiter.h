#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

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

// An EGL fence sync object shared by the fence that made it and the waiter that signals
// it; the last holder destroys it, on whichever thread that is.
class SharedSync {
 public:
  SharedSync(EGLDisplay display, EGLSyncKHR sync) : display_(display), sync_(sync) {}
  ~SharedSync();
  SharedSync(const SharedSync&) = delete;
  SharedSync& operator=(const SharedSync&) = delete;

  EGLDisplay display() const { return display_; }
  EGLSyncKHR sync() const { return sync_; }

 private:
  EGLDisplay display_;
  EGLSyncKHR sync_;
};

// The one thread per display that waits for the portable fences' sync objects, oldest
// first, and signals each fence's pipe when its work is done: a byte, then the write end
// closed, so that the read end polls readable for good. A thread per fence cost its
// creation on every frame; this one sleeps on a condition while nothing is pending.
//
// Started by the first fence of a display, stopped (after the fences still pending are
// signalled) before the display is terminated or when the library unloads.
class FenceWaiter {
 public:
  // Hands the write end of a fence's pipe to the display's waiter, which closes it once
  // the sync object is signalled (or can no longer be waited on).
  static void signalWhenDone(std::shared_ptr<SharedSync> sync, int writeFd);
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
  struct Pending {
    std::shared_ptr<SharedSync> sync;
    int writeFd;
  };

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
