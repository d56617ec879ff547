/*
 * Attaches a lazy pyramid to each frame that has content, a header and a meta table, and passes
 * other frames through unchanged. The pyramid size then rescales the frame's transform, without
 * any level being built.
 */
#include "analysis/PyramidNode.h"

#include <cmath>

#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "settings/GeneralSettings.h"
#include "settings/MetaSlots.h"

namespace stelmar {

std::unique_ptr<PyramidNode> PyramidNode::create(const GeneralSettings& settings) {
  if (settings.getFeatureFlags() == 0) return nullptr;
  const IntVector2D size = settings.getPyramidSize();
  return std::make_unique<PyramidNode>(size.x, size.y, settings.getPyramidLevels());
}

PyramidNode::PyramidNode(int32_t width, int32_t height, int32_t levels)
    : generator_(std::make_unique<LazyPyramidGenerator>(
          std::make_shared<CompositePyramidGenerator>(width, height, levels))) {}

Frame PyramidNode::apply(Frame frame) {
  // The slot's value belongs to the frame's header; a frame without one has no table
  // that could keep a pyramid.
  if (frame.getContent() == nullptr || frame.getHeader() == nullptr || frame.getMeta() == nullptr) return frame;
  // Without a graph the context is null, which only matters for a host YUV buffer: its first level
  // request then raises.
  ImageContext* context = graph_ != nullptr ? graph_->getContext() : nullptr;
  Ref<PyramidImage> pyramid = generator_->generate(frame.getContent(), context);
  Frame result = frame.setMetaEntry(MetaSlots::pyramidImage, new PyramidImageHolder(std::move(pyramid)));
  const FloatVector2D size = frame.getSize();
  // A frame 1280 wide with a pyramid 320 wide gives 0.25.
  const float sx = static_cast<float>(generator_->width()) / size.x;
  const float sy = static_cast<float>(generator_->height()) / size.y;
  // A frame side of 0 makes the scale infinite; the transform is then left alone, though the
  // pyramid stays attached.
  if (std::isfinite(sx) && std::isfinite(sy) && sx > 0.0f && sy > 0.0f) {
    result.setTransform(FrameTransform::fromSignedScale(frame.getTransform(), sx, sy));
  }
  return result;
}

}  // namespace stelmar
