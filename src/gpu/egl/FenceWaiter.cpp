#include "gpu/egl/FenceWaiter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "base/CleanupRegistry.h"
#include "base/Module.h"
#include "gpu/egl/EGLExtensions.h"

namespace stelmar {
namespace {

// The waiters by display. Lock order: the backend's display mutex, then this one; a
// waiter's own mutex is never held while this one is taken.
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<EGLDisplay, std::unique_ptr<FenceWaiter>>> waiters;
};

// Not a plain static: a fence may be signalled while static objects are destroyed. The
// threads are stopped by the display's teardown or the library's unload, which also
// frees the registry, so a library copy that a host unloads early leaves nothing behind.
// Only a new waiter makes it; the other operations find nothing to do without one.
std::atomic<Registry*> gRegistry{nullptr};

Registry& registry() {
  Registry* r = gRegistry.load(std::memory_order_acquire);
  if (r != nullptr) return *r;
  auto* made = new Registry;
  if (gRegistry.compare_exchange_strong(r, made, std::memory_order_acq_rel)) return *made;
  delete made;
  return *r;
}

Registry* existingRegistry() { return gRegistry.load(std::memory_order_acquire); }

void signalPipe(int writeFd) {
  const char byte = 1;
  ssize_t written;
  do {
    written = write(writeFd, &byte, 1);
  } while (written < 0 && errno == EINTR);
  close(writeFd);
}

std::unique_ptr<FenceWaiter> takeWaiter(EGLDisplay display) {
  Registry* existing = existingRegistry();
  if (existing == nullptr) return nullptr;
  Registry& r = *existing;
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = std::find_if(r.waiters.begin(), r.waiters.end(), [&](const auto& w) { return w.first == display; });
  if (it == r.waiters.end()) return nullptr;
  std::unique_ptr<FenceWaiter> waiter = std::move(it->second);
  r.waiters.erase(it);
  return waiter;
}

void stopWaiters(void*) {
  FenceWaiter::stopAll();
  delete gRegistry.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace

Module& fenceWaiterModule() {
  static Module module("FenceWaiter", {}, [] {
    CleanupRegistry::registerClosure(Closure<>{&stopWaiters, nullptr, Owner::Static}, 0);
  });
  return module;
}

SharedSync::~SharedSync() {
  if (sync_ != EGL_NO_SYNC_KHR) EGLExtensions::destroySync(display_, sync_);
}

void FenceWaiter::signalWhenDone(std::shared_ptr<SharedSync> sync, int writeFd) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const EGLDisplay display = sync->display();
  auto it = std::find_if(r.waiters.begin(), r.waiters.end(), [&](const auto& w) { return w.first == display; });
  if (it == r.waiters.end()) {
    r.waiters.emplace_back(display, std::make_unique<FenceWaiter>(display));
    it = std::prev(r.waiters.end());
  }
  it->second->add(Pending{std::move(sync), writeFd});
}

void FenceWaiter::stopForDisplay(EGLDisplay display) {
  // Joined outside the registry's lock: a fence of another display may be queued meanwhile.
  takeWaiter(display).reset();
}

void FenceWaiter::stopAll() {
  std::vector<std::pair<EGLDisplay, std::unique_ptr<FenceWaiter>>> all;
  if (Registry* r = existingRegistry()) {
    std::lock_guard<std::mutex> lock(r->mutex);
    all.swap(r->waiters);
  }
  all.clear();
}

bool FenceWaiter::running(EGLDisplay display) {
  Registry* existing = existingRegistry();
  if (existing == nullptr) return false;
  Registry& r = *existing;
  std::lock_guard<std::mutex> lock(r.mutex);
  return std::any_of(r.waiters.begin(), r.waiters.end(), [&](const auto& w) { return w.first == display; });
}

FenceWaiter::FenceWaiter(EGLDisplay display) : display_(display), thread_([this] { run(); }) {}

FenceWaiter::~FenceWaiter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void FenceWaiter::add(Pending pending) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(pending));
  }
  changed_.notify_one();
}

void FenceWaiter::run() {
  for (;;) {
    Pending next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      // A stop still signals what is pending: every descriptor handed out must turn
      // readable once its work is done.
      if (pending_.empty()) return;
      next = std::move(pending_.front());
      pending_.pop_front();
    }
    // No GL context is current on this thread, so no flush bit: the fence flushed. A
    // driver may end even an unbounded wait early; only a failure (nothing is left to
    // wait for) also ends it.
    while (EGLExtensions::clientWaitSync(display_, next.sync->sync(), 0, EGL_FOREVER_KHR) == EGL_TIMEOUT_EXPIRED_KHR) {
    }
    // The hold goes before the signal: once a descriptor is readable this thread touches
    // nothing of its fence, and the fence (which outlives the signal) deletes the sync
    // object on its own thread.
    next.sync.reset();
    signalPipe(next.writeFd);
  }
}

}  // namespace stelmar
