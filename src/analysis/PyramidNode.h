#pragma once

#include <memory>

#include "analysis/PyramidImage.h"
#include "graph/Node.h"

namespace stelmar {

class GeneralSettings;

// Gives every frame a lazily built luma pyramid in its pyramid slot and rescales the
// frame transform to pyramid units, so that it maps level-0 pixels to the frame's
// centred coordinates. Nothing is computed until somebody asks for a level.
class PyramidNode final : public FilterNode {
 public:
  // None when the feature flag word is 0; otherwise the settings' pyramid size and
  // levels.
  static std::unique_ptr<PyramidNode> create(const GeneralSettings& settings);
  PyramidNode(int32_t width, int32_t height, int32_t levels);

  Frame apply(Frame frame) override;
  IntVector2D getSize() const { return IntVector2D{generator_->width(), generator_->height()}; }

 private:
  std::unique_ptr<LazyPyramidGenerator> generator_;
};

}  // namespace stelmar
