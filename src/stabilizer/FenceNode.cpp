#include "stabilizer/FenceNode.h"

#include <utility>

#include "api/Settings.h"
#include "api/assembly/StageFactories.h"
#include "api/context/RenderFence.h"
#include "api/settings/MetaSlots.h"
#include "base/Promise.h"
#include "draw/ImageContext.h"
#include "graph/Graph.h"

namespace stelmar {

std::unique_ptr<FenceNode> FenceNode::create(Settings* settings) {
  if (settings == nullptr || settings->getRenderMode() != RenderMode::openGlYuvOptimized) return nullptr;
  return std::unique_ptr<FenceNode>(new FenceNode(settings));
}

Frame FenceNode::apply(Frame frame) {
  // Outside a graph with an image context there is no GPU work to fence; the frame goes
  // on without a fence rather than with a promise of nothing.
  Graph* graph = getGraph();
  ImageContext* context = graph == nullptr ? nullptr : graph->getContext();
  if (context == nullptr) return frame;
  std::unique_ptr<Promise> fence = context->fence();
  if (fence == nullptr) return frame;
  return frame.setMetaEntry(MetaSlots::renderFence, new RenderFenceEntry(std::move(fence)));
}

Module& fenceNodeModule() {
  static Module module("fenceNode", {&stageFactoriesModule}, [] {
    StageFactories::set(Stage::fence, [](const StageRequest& request) -> std::unique_ptr<Node> {
      return FenceNode::create(request.settings);
    });
  });
  return module;
}

}  // namespace stelmar
