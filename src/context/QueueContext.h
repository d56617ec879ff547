#pragma once

#include <memory>

#include "context/ImageContexts.h"
#include "context/StelmarContext.h"
#include "base/BoundedVectorQueue.h"
#include "graph/Frame.h"

namespace stelmar {

// A context that runs the whole graph on the caller's thread and answers each input
// with a result made from the oldest frame the graph has delivered. Nothing in the
// library creates one. No lock: one thread at a time.
class QueueContext : public StelmarContext {
 public:
  // The graph is built on the given image context, which the caller made on this thread.
  QueueContext(std::unique_ptr<Settings> settings, ImageContext* imageContext);
  // Makes an OpenGL context of its own on the calling thread (no sharing) and a queue
  // context on it whose graph owns that image context. Raises while the OpenGL image
  // contexts are not registered.
  static std::unique_ptr<QueueContext> createOnOpenGl(std::unique_ptr<Settings> settings,
                                                      ImageContextFactory imageContexts = {});
  ~QueueContext() override;

  // Before the graph has delivered any frame the answer is a placeholder of status 1.
  Ref<Result> process(std::unique_ptr<InputHandle> input) override;
  // Pushes the frame; the result is left to the output callbacks.
  void send(std::unique_ptr<InputHandle> input) override;
  void flushGraph() override { GraphHost::flush(); }

  int32_t queuedFrames() const { return outputFrames_.count(); }

 private:
  static void outputHandler(Frame frame, void* context);

  // Holds one count on each frame; an evicted frame gives it back.
  BoundedVectorQueue<Frame> outputFrames_;
};

}  // namespace stelmar
