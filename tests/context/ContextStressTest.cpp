// Several host threads drive one processing context at once: nothing may be lost,
// freed twice or left waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ContextTestSupport.h"
#include "context/ProcessingContext.h"
#include "context/Result.h"

namespace stelmar {
namespace {

using context_test::CountedImage;
using context_test::cpuSettings;
using context_test::taggedInput;

// Four host threads push tagged frames into one shared context while a control thread keeps
// flushing it, and the counts are compared once all of them have joined. The process tests run one
// body at latencies zero and two and also restart the context mid-run; the send test counts
// callbacks instead of returned results. The last test gives each thread contexts of its own.
// Every test ends by expecting the live count of CountedImage to be zero, so an image still held
// anywhere shows up there.
constexpr int32_t kThreads = 4;
constexpr int32_t kFramesPerThread = 40;

void runProcessStress(int32_t latency) {
  auto context = ProcessingContext::create(cpuSettings(latency));
  std::atomic<int32_t> callbacks{0};
  context->setResultCallback([&callbacks](Result*) { ++callbacks; });
  context->start();
  std::atomic<int32_t> running{kThreads};
  std::atomic<int32_t> wrongUserData{0};
  std::atomic<int32_t> answered{0};
  std::vector<std::thread> hosts;
  for (int32_t t = 0; t < kThreads; ++t) {
    hosts.emplace_back([&, t] {
      for (int32_t i = 0; i < kFramesPerThread; ++i) {
        // Threads cannot produce the same tag as long as a thread sends fewer than 1000 frames:
        // thread 2 uses 2000 to 2039.
        const int32_t tag = t * 1000 + i;
        Ref<Image> target = makeRef<CountedImage>(16, 16);
        Ref<Result> result = context->process(taggedInput(tag, i % 2 == 0 ? target.get() : nullptr));
        // Each call must get the result of its own input back, not one that belongs to another
        // thread. Tag 2005 has to come back as 3005.
        if (result->getUserData() != reinterpret_cast<void*>(static_cast<intptr_t>(1000 + tag))) ++wrongUserData;
        ++answered;
      }
      // Counted down only after this host's last process call has returned, so the control thread
      // goes on flushing while any host may still be waiting.
      --running;
    });
  }
  // With a latency the last calls wait for frames that only a flush lets out; start
  // from another thread restarts the warm-up meanwhile.
  std::thread control([&] {
    for (int32_t round = 0; running.load() > 0; ++round) {
      // Rounds 0, 3, 6 and so on start the context again; the two rounds between them flush.
      if (round % 3 == 0) {
        context->start();
      } else {
        context->flush();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (std::thread& host : hosts) host.join();
  control.join();
  context->stop();
  EXPECT_EQ(answered.load(), kThreads * kFramesPerThread);
  EXPECT_EQ(wrongUserData.load(), 0);
  // Only an upper bound, because starts run alongside the frames here. The send test, which only
  // flushes, expects the exact number.
  EXPECT_LE(callbacks.load(), kThreads * kFramesPerThread);
  EXPECT_EQ(context->pendingCount(), 0);
  context.reset();
  EXPECT_EQ(CountedImage::live.load(), 0);
}

TEST(ContextStress, ProcessFromSeveralThreadsWithFlushesAndStartsAtLatencyZero) { runProcessStress(0); }

TEST(ContextStress, ProcessFromSeveralThreadsWithFlushesAndStartsAtLatencyTwo) { runProcessStress(2); }

TEST(ContextStress, SendFromSeveralThreadsDeliversEveryResultExactlyOnce) {
  auto context = ProcessingContext::create(cpuSettings(2));
  std::atomic<int32_t> callbacks{0};
  context->setResultCallback([&callbacks](Result*) { ++callbacks; });
  context->start();
  std::atomic<int32_t> running{kThreads};
  std::vector<std::thread> hosts;
  for (int32_t t = 0; t < kThreads; ++t) {
    hosts.emplace_back([&, t] {
      for (int32_t i = 0; i < kFramesPerThread; ++i) context->send(taggedInput(t * 1000 + i));
      --running;
    });
  }
  std::thread control([&] {
    while (running.load() > 0) {
      context->flush();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (std::thread& host : hosts) host.join();
  control.join();
  // The callbacks are counted after stop, so frames held back by the latency must have been
  // delivered by then, 4 x 40 = 160 in all.
  context->stop();
  EXPECT_EQ(callbacks.load(), kThreads * kFramesPerThread);
  context.reset();
  EXPECT_EQ(CountedImage::live.load(), 0);
}

// Contexts created, started, stopped and freed on several threads at once.
TEST(ContextStress, ContextsLiveAndDieOnSeveralThreads) {
  std::vector<std::thread> hosts;
  for (int32_t t = 0; t < kThreads; ++t) {
    hosts.emplace_back([t] {
      for (int32_t round = 0; round < 5; ++round) {
        auto context = ProcessingContext::create(cpuSettings(t % 2));
        context->start();
        for (int32_t i = 0; i < 3; ++i) context->process(taggedInput(i));
        context->stop();
      }
    });
  }
  for (std::thread& host : hosts) host.join();
  EXPECT_EQ(CountedImage::live.load(), 0);
}

}  // namespace
}  // namespace stelmar
