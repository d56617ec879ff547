#pragma once

#include <memory>

#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "graph/Node.h"
#include "stabilizer/StabilizerCore.h"
#include "stabilizer/StabilizerFrameHistory.h"

namespace stelmar {

class LookAheadFilter;
class Settings;

// The first stabilization step of every frame: gathers the camera models the earlier
// nodes left in the frame's meta table, keeps the window of past and future frames,
// runs the core and stores the corrected model in the frame's lens camera-model slot.
// It sits behind the look-ahead delay (when there is one) whose queue it reads.
class StabilizerNode : public FilterNode {
 public:
  // The interval a frame without predecessor is given: 1/30 s.
  static constexpr int64_t kFirstIntervalTicks = 333333;

  // None in stabilize mode 0. The settings and the delay belong to the caller (the
  // graph) and outlive the node.
  static std::unique_ptr<StabilizerNode> create(Settings& settings, LookAheadFilter* lookAheadDelay);
  StabilizerNode(Settings& settings, LookAheadFilter* lookAheadDelay);
  ~StabilizerNode() override;

  Frame apply(Frame frame) override;
  // The frames after a flush start a new stream, as the gyro orientation does.
  void flush() override { reset(); }
  // Empties the history, restarts the core's path and forgets the previous timestamp.
  void reset();

  const StabilizerFrameHistory& history() const { return *history_; }
  StabilizerCore& core() const { return *core_; }
  // The interval the last frame was processed with.
  TimeSpan lastInterval() const { return lastInterval_; }

 private:
  // Pushes the delay's queue into the history and pads it, so the current frame sits at
  // the centre from its first frame on.
  void prefillHistory(const Frame& frame);

  Settings& settings_;
  LookAheadFilter* lookAheadDelay_;
  std::unique_ptr<StabilizerFrameHistory> history_;
  std::unique_ptr<StabilizerCore> core_;
  DateTime previousTimestamp_;
  TimeSpan lastInterval_;
};

}  // namespace stelmar
