#pragma once

#include <memory>
#include <vector>

#include "graph/Node.h"

namespace stelmar {

// A filter whose output connections form a list; every frame goes to the selected one
// only (the first connected until another is selected).
class SwitchFilter : public FilterNode {
 public:
  ~SwitchFilter() override;

  // Output 0 only; a null port or one already in the list is refused.
  bool setOutput(int32_t index, Port* port) override;
  Frame apply(Frame frame) override { return frame; }

  // An index outside the list leaves the selection as it is.
  void selectOutput(int32_t index);
  int32_t getPortCount() const { return static_cast<int32_t>(ports_.size()); }

 private:
  std::vector<std::unique_ptr<Port>> ports_;
};

}  // namespace stelmar
