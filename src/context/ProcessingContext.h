#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "context/ContextParts.h"
#include "context/GpuWorker.h"
#include "context/StelmarContext.h"

namespace stelmar {

class InputCopies;
class Promise;

// The normal context: worker A creates and owns the image context and completes the
// results; worker B shares that context, builds the graph and runs every frame through
// it. process answers one result per input, a placeholder while the graph still fills
// its latency; send queues a result per input for the callback.
//
// With a latency, the two calls cannot share the graph: the held frames of one would
// fill the results of the other. The first of them after creation or a flush takes the
// context; the other is refused until the next flush. A render mode without an image
// context renders nothing: its inputs never enter the graph and are answered at once.
//
// Lock order: apiMutex_ before pendingMutex_. Worker jobs never take apiMutex_, so an
// operation may wait for a worker while holding it. frameCounter_ and takenBy_ change
// only under apiMutex_; flushing_ is read and written only on worker B.
class ProcessingContext : public StelmarContext {
 public:
  // Raises (after freeing what it built, the settings included) when a worker cannot
  // create its image context or the graph cannot be built.
  static std::unique_ptr<ProcessingContext> create(std::unique_ptr<Settings> settings, ContextParts parts = {});
  // Flushes, frees the graph on worker B, then each worker frees its image context on
  // its own thread.
  ~ProcessingContext() override;

  void start() override;
  void stop() override;
  void flush() override;
  Ref<Result> process(std::unique_ptr<InputHandle> input) override;
  void send(std::unique_ptr<InputHandle> input) override;
  void preregisterInput(Image* image) override;
  void preregisterOutput(Image* image) override;
  void invalidateBuffers() override;
  void flushGraph() override;
  void checkCaller(const char* operation) const override;

  bool hasLatency() const { return latency_ > 0; }
  int32_t latency() const { return latency_; }
  // The image the oldest pending result is rendered into. Without one: while the graph
  // is flushed, a scratch image for a held frame that no result waits for, and none
  // otherwise, which the output stage reports.
  Ref<Image> allocateOutput(const Frame& frame);
  int32_t pendingCount() const;

 private:
  struct Pending {
    Ref<Result> result;
    bool fromSend = false;
  };

  enum class InputCall { none, process, send };

  explicit ProcessingContext(std::unique_ptr<Settings> settings);
  void initialise(ContextParts parts);

  static void outputHandler(Frame frame, void* context);
  void onGraphOutput(const Frame& frame);
  void completeResult(int32_t fd, const std::shared_ptr<Promise>& promise, const Pending& pending);
  void preregister(Image* image, const char* enter, const char* exit);
  // Under apiMutex_: whether the call may push into the graph, taking the context for
  // it when nothing has since the last flush.
  bool takeFor(InputCall call);
  // The placeholder a refused or unrendered send hands the callback after the results
  // of the inputs before it; the input is freed on worker B, where inputs end.
  void answerSendWithPlaceholder(std::unique_ptr<InputHandle> input);

  // Declared first so that worker B (sharing A's context) goes first.
  std::unique_ptr<GpuWorker> workerA_;
  std::unique_ptr<GpuWorker> workerB_;
  mutable std::mutex pendingMutex_;
  std::deque<Pending> pendingResults_;
  std::mutex apiMutex_;
  int32_t latency_ = 0;
  static constexpr int32_t kInputCopiesInFlight = 4;
  std::unique_ptr<InputCopies> inputCopies_;
  bool rendersNothing_ = false;
  InputCall takenBy_ = InputCall::none;
  bool flushing_ = false;
};

}  // namespace stelmar
