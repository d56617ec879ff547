#pragma once

#include <memory>
#include <vector>

#include "base/Closure.h"
#include "graph/Node.h"

namespace stelmar {

// A C-style function called with each frame leaving the graph and its context. The
// context is freed with the callback when ownsContext is set.
class FrameCallback {
 public:
  using Function = Closure<Frame>::Function;

  FrameCallback(Function function, void* context, Owner owner, bool ownsContext)
      : closure_{function, context, owner}, ownsContext_(ownsContext) {}
  FrameCallback(const FrameCallback&) = delete;
  FrameCallback& operator=(const FrameCallback&) = delete;
  virtual ~FrameCallback();

  virtual void call(Frame frame) { closure_(frame); }

 private:
  Closure<Frame> closure_;
  bool ownsContext_;
};

// Hands every frame that reaches it to its callbacks, in registration order. A callback
// that keeps the frame or a part of it takes its own count; the sink gives the frame's
// count back after the last callback.
class CallbackSink : public SinkNode {
 public:
  CallbackSink() { callbacks_.reserve(5); }

  void addCallback(FrameCallback::Function function, void* context, Owner owner, bool ownsContext);
  void addCallback(std::unique_ptr<FrameCallback> callback) { callbacks_.push_back(std::move(callback)); }
  void consume(Frame frame) override;

 private:
  std::vector<std::unique_ptr<FrameCallback>> callbacks_;
};

}  // namespace stelmar
