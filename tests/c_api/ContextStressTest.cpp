// Host threads that start, stop, flush, process and free contexts at once, through the
// C interface: every call returns, every result comes back once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "ContextSupport.h"
#include "stelmar.h"

namespace {

using context_c_test::HostFrame;
using context_c_test::inputOf;
using context_c_test::newCpuContext;
using context_c_test::userDataOf;

std::atomic<int> gCallbacks{0};
void countResult(stelmar_result*, void*) { ++gCallbacks; }

TEST(ContextCStress, StartStopFlushFromSeveralThreadsWhileOthersProcessAndSend) {
  gCallbacks = 0;
  stelmar_context* context = newCpuContext(2);
  stelmar_context_register_callback(context, &countResult);
  stelmar_context_start(context);
  constexpr int kHosts = 3;
  constexpr int kFrames = 30;
  std::atomic<int> running{2 * kHosts};
  std::atomic<int> ownUserData{0};
  // The graph renders into a host's frame after process or send has returned (a
  // placeholder answer, a result delivered later), so, as a host must, the test keeps
  // every frame's memory until the context has stopped.
  std::vector<std::unique_ptr<HostFrame>> frames;
  for (int t = 0; t < 2 * kHosts; ++t) frames.push_back(std::make_unique<HostFrame>(32, 32));
  std::vector<std::thread> threads;
  for (int t = 0; t < kHosts; ++t) {
    threads.emplace_back([&, t] {
      const HostFrame& frame = *frames[static_cast<size_t>(2 * t)];
      for (int i = 0; i < kFrames; ++i) {
        const int tag = t * 100 + i;
        stelmar_result* result = stelmar_context_process(context, inputOf(frame, tag));
        if (stelmar_result_get_user_data(result) == userDataOf(tag)) ++ownUserData;
        stelmar_result_free(result);
      }
      --running;
    });
    threads.emplace_back([&, t] {
      const HostFrame& frame = *frames[static_cast<size_t>(2 * t + 1)];
      for (int i = 0; i < kFrames; ++i) stelmar_context_send(context, inputOf(frame, 5000 + t * 100 + i));
      --running;
    });
  }
  std::vector<std::thread> controls;
  for (int c = 0; c < 3; ++c) {
    controls.emplace_back([&, c] {
      while (running.load() > 0) {
        if (c == 0) stelmar_context_start(context);
        if (c == 1) stelmar_context_stop(context);
        if (c == 2) stelmar_context_flush(context);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::thread& control : controls) control.join();
  stelmar_context_stop(context);
  EXPECT_EQ(ownUserData.load(), kHosts * kFrames);
  // Every sent input reached the callback; processed ones may too, at most once each.
  EXPECT_GE(gCallbacks.load(), kHosts * kFrames);
  EXPECT_LE(gCallbacks.load(), 2 * kHosts * kFrames);
  stelmar_context_free(context);
}

TEST(ContextCStress, ContextsMadeAndFreedOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      HostFrame frame(32, 32);
      for (int round = 0; round < 4; ++round) {
        stelmar_context* context = newCpuContext(t % 3);
        stelmar_context_start(context);
        for (int i = 0; i < 4; ++i) stelmar_result_free(stelmar_context_process(context, inputOf(frame, i)));
        stelmar_context_stop(context);
        stelmar_context_flush(context);
        stelmar_context_free(context);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
