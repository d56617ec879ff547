#include "graph/CallbackSink.h"

#include <cstdlib>

namespace stelmar {

FrameCallback::~FrameCallback() {
  if (ownsContext_) std::free(closure_.context);
}

void CallbackSink::addCallback(FrameCallback::Function function, void* context, Owner owner, bool ownsContext) {
  callbacks_.push_back(std::make_unique<FrameCallback>(function, context, owner, ownsContext));
}

void CallbackSink::consume(Frame frame) {
  // A callback may add callbacks; the count is read again after each call.
  for (size_t i = 0; i < callbacks_.size(); ++i) callbacks_[i]->call(frame);
}

}  // namespace stelmar
