#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "base/Debug.h"

namespace stelmar {
namespace {

// Each callback context is a malloc'd counter. Printing threads write to whichever
// context is installed, so a context freed while a delivery still used it shows up
// under ASan (use after free) and TSan (race with the free).
struct Counter {
  std::atomic<int64_t> calls{0};
};

std::atomic<int64_t> gDelivered{0};

void countingPrinter(const char*, void* context) {
  static_cast<Counter*>(context)->calls.fetch_add(1, std::memory_order_relaxed);
  gDelivered.fetch_add(1, std::memory_order_relaxed);
}

Counter* newCounter() { return new (std::malloc(sizeof(Counter))) Counter(); }

TEST(DebugStressTest, ReplacingTheCallbackWhileThreadsPrint) {
  const int32_t savedLevel = Debug::getLevel();
  Debug::setLevel(1);
  Debug::registerCallback(&countingPrinter, newCounter(), Owner::Receiver);
  gDelivered = 0;

  constexpr int kThreads = 4;
  constexpr int kPrintsPerThread = 20000;
  std::atomic<bool> go{false};
  std::vector<std::thread> printers;
  for (int t = 0; t < kThreads; ++t) {
    printers.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPrintsPerThread; ++i) Debug::print("message", 3);
    });
  }
  go = true;
  for (int i = 0; i < 2000; ++i) Debug::registerCallback(&countingPrinter, newCounter(), Owner::Receiver);
  for (std::thread& t : printers) t.join();

  // Every print reached exactly one installed callback.
  EXPECT_EQ(gDelivered.load(), int64_t{kThreads} * kPrintsPerThread);
  Debug::releaseCallback();
  Debug::setLevel(savedLevel);
}

}  // namespace
}  // namespace stelmar
