#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "base/Closure.h"
#include "graph/Node.h"

namespace stelmar {

// A filter that decides about a frame only after seeing the frames that came after it.
// It keeps the latest inputs (each with one count) and lags its output by lookAhead
// inputs: while filling it answers empty frames, afterwards the subclass's apply runs
// with the queue holding the previous inputs. A flush emits what is held, marked as
// flushed, and starts filling again.
class LookAheadFilter : public FilterNode {
 public:
  explicit LookAheadFilter(int32_t capacity);
  LookAheadFilter(int32_t lookAhead, int32_t history);
  // Releases the queued frames, oldest first.
  ~LookAheadFilter() override;

  virtual int32_t getLookAhead() const { return lookAhead_; }
  virtual int32_t getCapacity() const { return capacity_; }
  // At least 1; sets the look-ahead to the same value and bounds the queue (frames
  // beyond a smaller bound are released, oldest first).
  virtual void setCapacity(int32_t capacity);
  virtual int32_t getQueuedCount() const { return static_cast<int32_t>(queue_.size()); }

  Frame process(Frame frame) override;
  void flush() override;

  // Index 1 .. lookAhead reach the look-ahead window from its oldest frame; 0 and below
  // reach back into the history before it. An index outside both answers the default
  // (with a level-3 message, except while a flush drains the queue). The frame is not
  // retained.
  Frame getFutureFrame(int32_t index, Frame defaultFrame) const;
  Frame newestFrame(Frame defaultFrame) const { return queue_.empty() ? defaultFrame : queue_.back(); }
  Frame oldestFrame(Frame defaultFrame) const { return queue_.empty() ? defaultFrame : queue_.front(); }
  // Calls the function with getFutureFrame (i) for i = 0 .. lookAhead - 1, then frees
  // the context when the closure owns it. In a delay of n this is the frame being
  // emitted and the n - 1 held after it; the newest frame is left to newestFrame, so a
  // window built from both holds each frame once.
  void forEachFutureFrame(Closure<Frame>::Function function, void* context, Owner owner, Frame defaultFrame) const;
  void forEachFutureFrame(const std::function<void(Frame)>& visit, Frame defaultFrame) const;

  // Queue position 0 is the oldest frame.
  Frame queuedFrame(int32_t index) const { return queue_[static_cast<size_t>(index)]; }

 protected:
  // Releases the oldest queued frame.
  void dropOldest();

  std::deque<Frame> queue_;
  int32_t capacity_ = 1;
  int32_t filled_ = 0;
  int32_t lookAhead_ = 0;
  bool draining_ = false;
};

}  // namespace stelmar
