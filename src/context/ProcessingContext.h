#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "context/ContextParts.h"
#include "context/GpuWorker.h"
#include "context/StelmarContext.h"

namespace stelmar {

class Promise;

// The normal context: worker A creates and owns the image context and completes the
// results; worker B shares that context, builds the graph and runs every frame through
// it. process answers one result per input, a placeholder while the graph still fills
// its latency; send queues a result per input for the callback.
//
// Lock order: apiMutex_ before pendingMutex_. Worker jobs never take apiMutex_, so an
// operation may wait for a worker while holding it. frameCounter_ changes only under
// apiMutex_; flushing_ is read and written only on worker B.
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

  explicit ProcessingContext(std::unique_ptr<Settings> settings);
  void initialise(ContextParts parts);

  static void outputHandler(Frame frame, void* context);
  void onGraphOutput(const Frame& frame);
  void completeResult(int32_t fd, const std::shared_ptr<Promise>& promise, const Pending& pending);
  void preregister(Image* image, const char* enter, const char* exit);

  // Declared first so that worker B (sharing A's context) goes first.
  std::unique_ptr<GpuWorker> workerA_;
  std::unique_ptr<GpuWorker> workerB_;
  mutable std::mutex pendingMutex_;
  std::deque<Pending> pendingResults_;
  std::mutex apiMutex_;
  int32_t latency_ = 0;
  bool flushing_ = false;
};

}  // namespace stelmar
