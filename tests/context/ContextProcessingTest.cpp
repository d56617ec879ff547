// The processing context's result protocol on the CPU render mode, with test stages
// registered where a test needs frames to say which input they came from.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "context/ImageContexts.h"
#include "context/ProcessingContext.h"
#include "context/QueueContext.h"
#include "gpu/OpenGLContext.h"
#include "gpu/OpenGLYuvOptimizedContext.h"
#include "gpu/egl/YuvPlatform.h"
#include "gpu/RenderFence.h"
#include "GpuTestSupport.h"
#include "context/Result.h"
#include "settings/MetaSlots.h"
#include "base/Exception.h"
#include "draw/ImageContext.h"
#include "draw/RasterMonochrome.h"
#include "graph/Graph.h"
#include "graph/Frame.h"
#include "Raises.h"

namespace stelmar {
namespace {

using context_test::CountedImage;
using context_test::cpuSettings;
using context_test::DropFilter;
using context_test::EchoFilter;
using context_test::warpedBy;
using context_test::taggedInput;

void* userDataOf(int32_t tag) { return reinterpret_cast<void*>(static_cast<intptr_t>(1000 + tag)); }

// What a callback saw, in order.
struct Delivered {
  std::mutex mutex;
  std::vector<int32_t> sensitivities;
  std::vector<int32_t> statuses;
  std::vector<void*> userData;

  void add(const Result& result) {
    std::lock_guard<std::mutex> lock(mutex);
    sensitivities.push_back(result.getSensitivity());
    statuses.push_back(result.getStatus());
    userData.push_back(result.getUserData());
  }
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses.size();
  }
};

class ProcessingContextTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(CountedImage::live.load(), 0) << "an image outlived its context and results";
  }
};

TEST_F(ProcessingContextTest, LatencyZeroAnswersEachInputsOwnOutputInItsTargetOrInputImage) {
  auto context = ProcessingContext::create(cpuSettings());
  EXPECT_FALSE(context->hasLatency());
  // The graph runs on worker B's CPU context.
  EXPECT_NE(dynamic_cast<CpuContext*>(context->getGraph()->getContext()), nullptr);
  context->start();

  auto input = taggedInput(1);
  Image* inputImage = input->getFrame().getContent();
  Ref<Result> plain = context->process(std::move(input));
  EXPECT_EQ(plain->getStatus(), ResultStatus::ok);
  EXPECT_EQ(plain->getOutputImage(), inputImage);
  EXPECT_EQ(plain->getUserData(), userDataOf(1));
  EXPECT_EQ(plain->getFence().fd(), -1);
  // The graph read a copy: the host's image is the output, not the frame's input.
  EXPECT_NE(plain->getInputImage(), inputImage);

  Ref<Image> target = makeRef<CountedImage>(32, 24);
  Ref<Result> targeted = context->process(taggedInput(2, target.get()));
  EXPECT_EQ(targeted->getStatus(), ResultStatus::ok);
  EXPECT_EQ(targeted->getOutputImage(), target.get());
  EXPECT_EQ(targeted->getUserData(), userDataOf(2));
  context->stop();
}

TEST_F(ProcessingContextTest, LatencyTwoAnswersTwoPlaceholdersThenTheOutputOfTheInputTwoBefore) {
  auto context = ProcessingContext::create(cpuSettings(2), warpedBy<EchoFilter>());
  ASSERT_EQ(context->latency(), 2);
  for (int round = 0; round < 2; ++round) {
    // start restarts the warm-up after a stop.
    context->start();
    for (int32_t k = 1; k <= 5; ++k) {
      Ref<Image> target = makeRef<CountedImage>(64, 48);
      Ref<Result> result = context->process(taggedInput(k, target.get()));
      EXPECT_EQ(result->getUserData(), userDataOf(k));
      if (k <= 2) {
        EXPECT_EQ(result->getStatus(), ResultStatus::placeholder) << "call " << k;
        EXPECT_EQ(result->getOutputImage(), nullptr);
        EXPECT_EQ(result->getFence().fd(), -1);
        EXPECT_EQ(result->getCropRegion().size.x, 0);
        EXPECT_EQ(result->getCropRegion().size.y, 0);
      } else {
        EXPECT_EQ(result->getStatus(), ResultStatus::ok) << "call " << k;
        EXPECT_EQ(result->getSensitivity(), k - 2) << "call " << k;
        EXPECT_EQ(result->getOutputImage(), target.get());
      }
    }
    context->stop();
  }
}

// A flush between frames empties the delays: one host thread keeps calling process
// and must get placeholders again instead of waiting for an output that only its own
// next inputs could push out.
TEST_F(ProcessingContextTest, FlushBetweenFramesRestartsTheWarmUp) {
  auto context = ProcessingContext::create(cpuSettings(2), warpedBy<EchoFilter>());
  context->start();
  for (int32_t k = 1; k <= 3; ++k) context->process(taggedInput(k));
  context->flush();
  // Called on this thread: a process that waited for ever would hang here, and the
  // test's time limit in ctest reports it; no window of ours decides.
  EXPECT_EQ(context->process(taggedInput(4))->getStatus(), ResultStatus::placeholder);
  EXPECT_EQ(context->process(taggedInput(5))->getStatus(), ResultStatus::placeholder);
  Ref<Result> sixth = context->process(taggedInput(6));
  EXPECT_EQ(sixth->getStatus(), ResultStatus::ok);
  EXPECT_EQ(sixth->getSensitivity(), 4);
  context->stop();
}

TEST_F(ProcessingContextTest, SendDeliversOneResultPerInputInOrderAndFlushDeliversTheHeldOnes) {
  auto context = ProcessingContext::create(cpuSettings(2), warpedBy<EchoFilter>());
  Delivered delivered;
  context->setResultCallback([&delivered](Result* result) { delivered.add(*result); });
  context->start();
  for (int32_t k = 1; k <= 6; ++k) context->send(taggedInput(k));
  context->flush();
  ASSERT_EQ(delivered.size(), 6u);
  EXPECT_EQ(delivered.sensitivities, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(delivered.userData[5], userDataOf(6));
  // The last two were still in the delays and left them during the flush.
  EXPECT_EQ(delivered.statuses, (std::vector<int32_t>{0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(context->pendingCount(), 0);
}

// A result that process returned stays the caller's although the callback saw it and
// the library gave back its own hold after it.
TEST_F(ProcessingContextTest, ProcessResultOutlivesItsCallback) {
  auto context = ProcessingContext::create(cpuSettings());
  std::atomic<int32_t> calls{0};
  context->setResultCallback([&calls](Result*) { ++calls; });
  context->start();
  Ref<Result> result = context->process(taggedInput(7));
  context->flush();  // worker A has finished delivering
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(result->referenceCount(), 1);
  EXPECT_EQ(result->getStatus(), ResultStatus::ok);
  EXPECT_EQ(result->getUserData(), userDataOf(7));
  ASSERT_NE(result->getOutputImage(), nullptr);
  EXPECT_EQ(result->getOutputImage()->width(), 64);
}

// The host gives back its own count on the render target right after setting it; with
// latency the context drops the input's hold on it before the result takes one.
TEST_F(ProcessingContextTest, RenderTargetReleasedByTheHostLivesUntilItsResultIsFreed) {
  auto context = ProcessingContext::create(cpuSettings(1));
  context->start();
  context->process(taggedInput(1));  // the placeholder
  Image* target = new CountedImage(64, 48);
  auto input = taggedInput(2, target);  // the input now holds the only count
  Ref<Result> result = context->process(std::move(input));
  ASSERT_EQ(result->getStatus(), ResultStatus::ok);
  ASSERT_EQ(result->getOutputImage(), target);
  EXPECT_EQ(target->width(), 64);
  EXPECT_GE(target->referenceCount(), 1);
  context->stop();
}

// A process call whose result no output will ever fill wakes when another thread
// flushes, with the flushed status, instead of waiting for ever.
TEST_F(ProcessingContextTest, FlushWakesAProcessCallWaitingForAResultNoFrameFills) {
  auto context = ProcessingContext::create(cpuSettings(), warpedBy<DropFilter>());
  Delivered delivered;
  context->setResultCallback([&delivered](Result* result) { delivered.add(*result); });
  context->start();
  auto waiting = std::async(std::launch::async, [&context] { return context->process(taggedInput(3)); });
  while (context->pendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  context->flush();
  Ref<Result> result = waiting.get();
  EXPECT_EQ(result->getStatus(), ResultStatus::placeholder);
  EXPECT_EQ(result->getUserData(), userDataOf(3));
  // The leftover is handed to the callback as well, like every completed result.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered.statuses[0], ResultStatus::placeholder);
}

TEST_F(ProcessingContextTest, SendWithoutCallbackDropsTheResultsWithOneWarning) {
  LogCapture log(4);
  {
    auto context = ProcessingContext::create(cpuSettings());
    context->start();
    for (int32_t k = 0; k < 3; ++k) context->send(taggedInput(k));
    context->flush();
    EXPECT_EQ(context->pendingCount(), 0);
  }
  EXPECT_EQ(log.countOf("stelmar_context_send: no result callback is registered, so its results are dropped"), 1);
  // TearDown checks that the results' images went with them.
}

// Every operation that waits for a worker refuses to run on the worker that delivers
// results, instead of waiting for itself.
TEST_F(ProcessingContextTest, OperationsFromTheContextsOwnCallbackRaiseInsteadOfHanging) {
  auto context = ProcessingContext::create(cpuSettings());
  ProcessingContext* self = context.get();
  std::vector<std::string> messages;
  context->setResultCallback([self, &messages](Result*) {
    const std::vector<std::function<void()>> calls = {
        [self] { self->flush(); },
        [self] { self->stop(); },
        [self] { self->start(); },
        [self] { self->process(taggedInput(9)); },
        [self] { self->send(taggedInput(9)); },
        [self] { self->checkCaller("stelmar_context_free"); },
    };
    for (const auto& call : calls) {
      const std::string message = raisedMessage(call);
      messages.push_back(message.empty() ? "returned" : message);
    }
  });
  context->start();
  context->process(taggedInput(1));
  context->flush();
  ASSERT_EQ(messages.size(), 6u);
  const char* names[] = {"stelmar_context_flush", "stelmar_context_stop", "stelmar_context_start",
                         "stelmar_context_process", "stelmar_context_send", "stelmar_context_free"};
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i], std::string(names[i]) +
                               ": called from the context's own result callback, which runs on the context's "
                               "worker and would wait for itself");
  }
  // The host's own thread is not refused.
  EXPECT_NO_THROW(context->checkCaller("stelmar_context_free"));
}

TEST_F(ProcessingContextTest, CallbackReplacementSendsLaterResultsToTheSecondOnly) {
  auto context = ProcessingContext::create(cpuSettings());
  Delivered first;
  Delivered second;
  context->setResultCallback([&first](Result* r) { first.add(*r); });
  context->start();
  context->send(taggedInput(1));
  context->flush();
  context->setResultCallback([&second](Result* r) { second.add(*r); });
  context->send(taggedInput(2));
  context->flush();
  EXPECT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second.userData[0], userDataOf(2));
}

// The fence goes to the host only without synchronisation and when it can be
// duplicated; otherwise the result completes after a wait for the work.
TEST_F(ProcessingContextTest, NativeRenderFenceIsHandedToTheResultOnlyWithoutSynchronisation) {
  // A promise backed by a native fence: a pipe's read end stands in for the fence.
  static int pipeEnds[2];
  static std::atomic<bool> dupFails{false};
  static std::atomic<int32_t> waits{0};
  ASSERT_EQ(::pipe(pipeEnds), 0);
  class PipeFence : public VoidPromise, public NativeFenceSource {
   public:
    bool waitFor(TimeSpan) override {
      ++waits;
      return true;
    }
    int32_t dupFd() override { return dupFails ? -1 : ::dup(pipeEnds[0]); }
  };
  class FenceStage : public FilterNode {
   public:
    Frame apply(Frame frame) override {
      return frame.setMetaEntry(MetaSlots::renderFence, new RenderFenceEntry(std::make_unique<PipeFence>()));
    }
  };
  struct Case {
    uint8_t synchronize;
    bool dupFails;
    bool fenced;
  };
  for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{0, true, false}}) {
    dupFails = c.dupFails;
    waits = 0;
    auto settings = cpuSettings();
    settings->setSynchronizeResult(c.synchronize);
    auto context = ProcessingContext::create(std::move(settings), warpedBy<FenceStage>());
    context->start();
    Ref<Result> result = context->process(taggedInput(1));
    EXPECT_EQ(result->getFence().fd() >= 0, c.fenced) << "synchronize " << int{c.synchronize};
    EXPECT_EQ(waits.load(), c.fenced ? 0 : 1) << "synchronize " << int{c.synchronize};
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

TEST_F(ProcessingContextTest, TraceLinesBracketEachOperationAtLevelZero) {
  auto context = ProcessingContext::create(cpuSettings());
  LogCapture log(0);
  context->start();
  context->process(taggedInput(1));
  Ref<Image> image = makeRef<CountedImage>(8, 8);
  context->preregisterOutput(image.get());
  image.release();  // the call took this count over
  Ref<Image> input = makeRef<CountedImage>(8, 8);
  context->preregisterInput(input.release());
  context->invalidateBuffers();
  context->setResultCallback([](Result*) {});
  context->send(taggedInput(2));
  context->stop();
  const std::vector<std::string> lines = log.lines();
  const std::vector<std::string> expected = {
      "Enter stelmar_context_start",  "Exit stelmar_context_start",
      "Enter stelmar_context_process", "Exit stelmar_context_process",
      "Enter stelmar_context_preregister_output", "Exit stelmar_context_preregister_output",
      "Enter stelmar_context_preregister_input", "Exit stelmar_context_preregister_input",
      "Enter stelmar_context_invalidate_buffers", "Exit stelmar_context_invalidate_buffers",
      "Enter stelmar_context_send", "Exit stelmar_context_send",
      "Enter stelmar_context_stop", "Enter stelmar_context_flush", "Exit stelmar_context_flush",
      "Exit stelmar_context_stop"};
  std::vector<std::string> trace;
  for (const std::string& line : lines) {
    if (line.rfind("Enter ", 0) == 0 || line.rfind("Exit ", 0) == 0) trace.push_back(line);
  }
  EXPECT_EQ(trace, expected);
}

// Mode 3 builds on the YUV-optimised context; a device that has native buffers but no
// YUV render target refuses it while the worker creates the context.
TEST_F(ProcessingContextTest, TheYuvOptimizedModeBuildsItsContextOrRefusesADeviceWithoutTheYuvTarget) {
  STELMAR_REQUIRE_EGL();
  {
    auto settings = std::make_unique<Settings>();
    settings->setRenderMode(3);
    auto context = ProcessingContext::create(std::move(settings));
    EXPECT_NE(dynamic_cast<OpenGLYuvOptimizedContext*>(context->getGraph()->getContext()), nullptr);
  }
  YuvPlatform::forceOfferForTesting(YuvPlatform::Offer{true, false});
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(3);
  EXPECT_RAISES(ProcessingContext::create(std::move(settings)),
                "RENDER_MODE_OPENGL_YUV_OPTIMIZED is not supported on this device");
  YuvPlatform::forceOfferForTesting(std::nullopt);
}

// The host frees or reallocates its buffers as soon as the call returns, so the
// invalidation must have run on the worker by then.
TEST_F(ProcessingContextTest, InvalidateBuffersReturnsOnlyAfterTheWorkerInvalidated) {
  // The CPU context's images, with an invalidation that takes its time.
  struct SlowInvalidation final : ImageContext {
    std::atomic<int>* done;
    std::unique_ptr<CpuContext> cpu = CpuContext::create();
    explicit SlowInvalidation(std::atomic<int>* counter) : done(counter) {}
    Ref<Image> createMonochrome(IntVector2D size) override { return cpu->createMonochrome(size); }
    Ref<Image> createRgb(IntVector2D size) override { return cpu->createRgb(size); }
    Ref<Image> createRgba(IntVector2D size) override { return cpu->createRgba(size); }
    Ref<Image> createUv(IntVector2D size) override { return cpu->createUv(size); }
    Ref<Image> createImage(Image* image) override { return cpu->createImage(image); }
    Ref<Image> createYuv420Semiplanar(IntVector2D size) override { return cpu->createYuv420Semiplanar(size); }
    Ref<Image> createYuv420SemiplanarFromPlanes(Image* luma, Image* chroma) override {
      return cpu->createYuv420SemiplanarFromPlanes(luma, chroma);
    }
    Ref<Image> createYuv420SemiplanarFrom(Image* image) override { return cpu->createYuv420SemiplanarFrom(image); }
    void swapBuffers() override {}
    void invalidateBuffers() override {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      done->fetch_add(1);
    }
  };
  std::atomic<int> done{0};
  ContextParts parts;
  parts.imageContexts = [&done](ImageContext*) -> ImageContext* { return new SlowInvalidation(&done); };
  auto context = ProcessingContext::create(cpuSettings(), std::move(parts));
  context->invalidateBuffers();
  EXPECT_EQ(done.load(), 1);
}

// The queue context's own factory: its graph owns the OpenGL context it made (the
// sanitizer build sees a leak otherwise), by default the plan's OpenGL context.
TEST_F(ProcessingContextTest, QueueContextOnItsOwnOpenGlContextOwnsIt) {
  STELMAR_REQUIRE_EGL();
  {
    auto context = QueueContext::createOnOpenGl(cpuSettings());
    EXPECT_NE(dynamic_cast<OpenGLContext*>(context->getGraph()->getContext()), nullptr);
  }
  ImageContext* made = nullptr;
  auto factory = [&made](ImageContext* share) -> ImageContext* {
    EXPECT_EQ(share, nullptr);
    made = CpuContext::create().release();
    return made;
  };
  {
    auto context = QueueContext::createOnOpenGl(cpuSettings(), factory);
    EXPECT_EQ(context->getGraph()->getContext(), made);
    EXPECT_EQ(context->process(taggedInput(1))->getStatus(), ResultStatus::ok);
  }
}

TEST_F(ProcessingContextTest, QueueContextAnswersAPlaceholderBeforeAnyOutputThenTheOldestOutput) {
  auto context = std::make_unique<QueueContext>(cpuSettings(1), nullptr);
  Ref<Result> first = context->process(taggedInput(1));
  EXPECT_EQ(first->getStatus(), ResultStatus::placeholder);
  EXPECT_EQ(first->getOutputImage(), nullptr);
  EXPECT_EQ(first->getUserData(), userDataOf(1));
  Ref<Result> second = context->process(taggedInput(2));
  EXPECT_EQ(second->getStatus(), ResultStatus::ok);
  EXPECT_NE(second->getOutputImage(), nullptr);
  EXPECT_EQ(second->getUserData(), userDataOf(2));
  EXPECT_EQ(context->frameCount(), 2);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// The marks are the stabilizer's crop box: the largest box of the output's shape in the
// frame, times the crop factor 0.8 and the factor. On a 200 x 100 frame with arms of 10
// pixels: without an output size the box is 160 x 80 from (20, 10); a square output
// makes it 80 x 80 from (60, 10); an output of 4 : 1 makes it 160 x 40 from (20, 30).
// Each case probes the corners and their arms and where the other cases' corners are.
TEST(StelmarContextCropMarks, CornersOfTheStabilizersCropBoxAndTheOptionalCross) {
  auto context = ProcessingContext::create(context_test::cpuSettings(2));  // crop factor 0.8
  ASSERT_FLOAT_EQ(context->settings().getStabilizerSettings().getCropFactor(), 0.8f);
  auto cpu = CpuContext::create();
  struct Probe {
    int32_t x, y;
    bool white;
  };
  struct Case {
    const char* name;
    FloatVector2D outputSize;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"frame-shaped", {0.0f, 0.0f},
       {{20, 10, true}, {25, 10, true}, {20, 15, true}, {35, 10, false}, {20, 25, false}, {180, 10, true},
        {175, 10, true}, {180, 90, true}, {175, 90, true}, {20, 90, true}, {20, 85, true}, {100, 10, false},
        {60, 10, false}, {20, 30, false}}},
      {"square", {100.0f, 100.0f},
       {{60, 10, true}, {65, 10, true}, {60, 15, true}, {75, 10, false}, {60, 25, false}, {140, 10, true},
        {140, 15, true}, {140, 90, true}, {135, 90, true}, {60, 90, true}, {60, 85, true}, {20, 10, false},
        {180, 90, false}}},
      {"four to one", {400.0f, 100.0f},
       {{20, 30, true}, {25, 30, true}, {20, 35, true}, {20, 45, false}, {35, 30, false}, {180, 30, true},
        {180, 70, true}, {175, 70, true}, {20, 70, true}, {20, 65, true}, {20, 10, false}, {180, 90, false}}},
  };
  for (const Case& c : cases) {
    for (bool cross : {false, true}) {
      Ref<Image> image = cpu->createMonochrome(IntVector2D{200, 100});
      image->fill(ColorRgba::black());
      context->drawCropMarks(image.get(), 200, 100, cross, 1.0f, c.outputSize);
      auto* raster = static_cast<RasterMonochrome*>(image.get());
      std::vector<Probe> probes = c.probes;
      probes.insert(probes.end(), {{100, 50, cross}, {95, 50, cross}, {100, 45, cross}});
      for (const Probe& p : probes) {
        EXPECT_EQ(raster->getPixel(p.x, p.y) > 128, p.white)
            << int{raster->getPixel(p.x, p.y)} << " at " << p.x << ", " << p.y << ": " << c.name << ", cross " << cross;
      }
    }
  }
}

// The factor is the crop's zoom: 0.5 halves the frame-shaped box to 80 x 40 from (60, 30).
TEST(StelmarContextCropMarks, TheFactorZoomsTheCropBox) {
  auto context = ProcessingContext::create(context_test::cpuSettings(2));
  auto cpu = CpuContext::create();
  Ref<Image> image = cpu->createMonochrome(IntVector2D{200, 100});
  image->fill(ColorRgba::black());
  context->drawCropMarks(image.get(), 200, 100, false, 0.5f);
  auto* raster = static_cast<RasterMonochrome*>(image.get());
  for (const IntPoint2D p : {IntPoint2D{60, 30}, IntPoint2D{140, 30}, IntPoint2D{140, 70}, IntPoint2D{60, 70}}) {
    EXPECT_GT(raster->getPixel(p.x, p.y), 128) << p.x << ", " << p.y;
  }
  EXPECT_LT(raster->getPixel(20, 10), 128);
}

}  // namespace
}  // namespace stelmar
