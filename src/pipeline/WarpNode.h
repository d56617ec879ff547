#pragma once

#include <memory>

#include "graph/Node.h"
#include "pipeline/Warper.h"

namespace stelmar {

class Settings;

// Turns each frame's corrected camera model into rendering work: the region of the
// input the output shows goes into the header as the output crop region, and a task of
// the warper into the header's render task. It draws nothing and leaves the content.
class WarpNode : public FilterNode {
 public:
  WarpNode(std::unique_ptr<Warper> warper, float cropFactor);

  // None when the settings do not render the output image. The CPU render mode warps
  // with a patch grid, every other mode with a mesh, both of the settings' mesh size.
  static std::unique_ptr<WarpNode> create(const Settings& settings);

  Frame apply(Frame frame) override;

  Warper& getWarper() const { return *warper_; }
  float getCropFactor() const { return cropFactor_; }

 private:
  std::unique_ptr<Warper> warper_;
  float cropFactor_;
};

}  // namespace stelmar
