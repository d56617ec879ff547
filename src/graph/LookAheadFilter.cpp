#include "graph/LookAheadFilter.h"

#include <algorithm>
#include <cinttypes>

#include "base/Debug.h"
#include "base/Format.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"

namespace stelmar {

LookAheadFilter::LookAheadFilter(int32_t capacity) { setCapacity(capacity); }

LookAheadFilter::LookAheadFilter(int32_t lookAhead, int32_t history) : LookAheadFilter(lookAhead + history) {
  lookAhead_ = lookAhead;
}

LookAheadFilter::~LookAheadFilter() {
  while (!queue_.empty()) dropOldest();
}

void LookAheadFilter::setCapacity(int32_t capacity) {
  const int32_t bound = std::max(1, capacity);
  capacity_ = bound;
  lookAhead_ = bound;
  while (static_cast<int32_t>(queue_.size()) > bound) dropOldest();
}

void LookAheadFilter::dropOldest() {
  const Frame oldest = queue_.front();
  queue_.pop_front();
  oldest.release();
}

Frame LookAheadFilter::process(Frame frame) {
  frame.retain();
  Frame result = FilterNode::process(frame);
  if (filled_ < lookAhead_) {
    result.release();
    result = Frame::empty();
    ++filled_;
  }
  if (static_cast<int32_t>(queue_.size()) >= capacity_) dropOldest();
  queue_.push_back(frame);
  return result;
}

void LookAheadFilter::flush() {
  FilterNode::flush();
  draining_ = true;
  while (!queue_.empty()) {
    // The queue's count goes with the frame into the delivery.
    const Frame oldest = queue_.front();
    queue_.pop_front();
    if (FrameHeader* header = oldest.getHeader()) header->setFlushed(true);
    Graph::deliver(graph_, outputs_, oldest);
  }
  draining_ = false;
  filled_ = 0;
}

Frame LookAheadFilter::getFutureFrame(int32_t index, Frame defaultFrame) const {
  const int64_t count = static_cast<int64_t>(queue_.size());
  const int64_t base = std::max<int64_t>(count - lookAhead_, 0);
  const int64_t ahead = std::max<int64_t>(count - base, 0);
  const int64_t i = index;
  const bool valid = (i < 1 && base > -i) || (i >= 1 && ahead >= i);
  if (valid) return queue_[static_cast<size_t>(base + i - 1)];
  // A window running past the last queued frame while the queue drains is the end of
  // the stream, not a gap.
  if (draining_) return defaultFrame;
  if (const FrameHeader* header = defaultFrame.getHeader()) {
    const int64_t serial = header->getSerial();
    Debug::print(format("Requested frame %" PRId64 " does not exist. Returning default frame %" PRId64, serial + i,
                        serial),
                 3);
  } else {
    Debug::print("Empty or invalid frame returned from getFutureFrame", 3);
  }
  return defaultFrame;
}

void LookAheadFilter::forEachFutureFrame(Closure<Frame>::Function function, void* context, Owner owner,
                                         Frame defaultFrame) const {
  Closure<Frame> closure{function, context, owner};
  for (int32_t i = 0; i < lookAhead_; ++i) closure(getFutureFrame(i, defaultFrame));
  closure.releaseContext();
}

}  // namespace stelmar

namespace stelmar {

void LookAheadFilter::forEachFutureFrame(const std::function<void(Frame)>& visit, Frame defaultFrame) const {
  for (int32_t i = 0; i < lookAhead_; ++i) visit(getFutureFrame(i, defaultFrame));
}

}  // namespace stelmar
