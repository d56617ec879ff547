#include "pipeline/FenceNode.h"

#include <utility>

#include "gpu/RenderFence.h"
#include "settings/MetaSlots.h"
#include "base/Promise.h"
#include "draw/ImageContext.h"
#include "graph/Graph.h"

namespace stelmar {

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


}  // namespace stelmar
