#pragma once

#include "graph/Node.h"

namespace stelmar {

// The link through which one context (the proxy source) hands the meta entries it
// records to another (the proxy target). The pipeline builds the filter; the contexts
// drive it through this interface.
class ProxyNode : public FilterNode {
 public:
  virtual void setRunning(bool on) = 0;
  // Closed while the context flushes, so that flushed frames do not cross the link.
  virtual void closeChannel() = 0;
  virtual void reopenChannel() = 0;
  // Called on the source's node: after it, what the source records reaches the target.
  virtual void connect(ProxyNode* target) = 0;
};

}  // namespace stelmar
