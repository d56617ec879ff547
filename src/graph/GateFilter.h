#pragma once

#include "graph/Node.h"

namespace stelmar {

// Passes frames while enabled; a closed gate gives each frame's count back and emits
// nothing.
class GateFilter : public FilterNode {
 public:
  explicit GateFilter(bool enabled) : enabled_(enabled) {}

  virtual bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }

  Frame process(Frame frame) override {
    if (enabled_) return FilterNode::process(frame);
    frame.release();
    return Frame::empty();
  }
  Frame apply(Frame frame) override { return frame; }

 private:
  bool enabled_;
};

}  // namespace stelmar
