#include "graph/DelayFilter.h"

#include <algorithm>

namespace stelmar {

DelayFilter::DelayFilter(int32_t delay, int32_t lookAhead) : LookAheadFilter(delay + lookAhead) {
  lookAhead_ = delay;
}

std::unique_ptr<DelayFilter> DelayFilter::create(int32_t delay) {
  if (delay == 0) return nullptr;
  return std::make_unique<DelayFilter>(delay, 1);
}

Frame DelayFilter::apply(Frame frame) {
  if (filled_ < lookAhead_) return Frame::empty();
  const int32_t queued = getQueuedCount();
  const int32_t index = queued - lookAhead_;
  // A delay of 0 emits the current frame, which is not queued yet; an index outside the
  // queue (a negative delay) emits nothing.
  if (index == queued) return frame;
  if (index < 0 || index > queued) return Frame::empty();
  return queuedFrame(index);
}

void DelayFilter::flush() {
  // The oldest frames beyond the delay have been emitted already.
  const int32_t emitted = std::max(0, getQueuedCount() - lookAhead_);
  for (int32_t i = 0; i < emitted; ++i) dropOldest();
  LookAheadFilter::flush();
}

}  // namespace stelmar
