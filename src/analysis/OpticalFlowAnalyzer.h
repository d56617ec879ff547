#pragma once

#include <memory>

#include "analysis/Follower.h"
#include "graph/Node.h"

namespace stelmar {

class Settings;

// Measures the image motion of each frame from its pyramid: the follower tracks the
// features and estimates the motion, which the frame carries on as a camera model in
// the optical-flow motion slot (the identity when no estimate held), with the flow
// consistency and fill ratio beside it. The graph-wide reset flag (absent counts as
// true) decides whether a frame is analysed at all.
class OpticalFlowAnalyzer final : public FilterNode {
 public:
  // None unless the processing chain exists (feature flags not 0) and a stage needs
  // the image motion, the same condition under which the root graph builds the
  // pyramid node.
  static std::unique_ptr<OpticalFlowAnalyzer> create(Settings* settings);
  explicit OpticalFlowAnalyzer(Settings* settings);
  // With a follower of the caller's (tests seed its estimator).
  OpticalFlowAnalyzer(Settings* settings, std::unique_ptr<Follower> follower);

  Frame apply(Frame frame) override;
  // The next frame starts a new track.
  void flush() override;

  Follower& follower() const { return *follower_; }
  bool isStrict() const { return strict_; }

 private:
  Settings* settings_;
  bool strict_;
  std::unique_ptr<Follower> follower_;
};

}  // namespace stelmar
