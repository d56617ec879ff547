/*
 * Works out which axes differ between two coordinate systems and redraws each frame's content
 * flipped along them.
 */
#include "pipeline/CoordinateSystemConverter.h"

#include "base/Debug.h"
#include "draw/DrawState.h"
#include "draw/ImageContext.h"
#include "graph/Graph.h"

namespace stelmar {

std::unique_ptr<CoordinateSystemConverter> CoordinateSystemConverter::create(int32_t from, int32_t to) {
  if (from == to) return nullptr;
  // The exclusive or leaves just the bits that differ: from 1 to 3 gives 2, a vertical flip alone.
  const int32_t differs = from ^ to;
  return std::make_unique<CoordinateSystemConverter>((differs & 1) != 0, (differs & 2) != 0);
}

Frame CoordinateSystemConverter::apply(Frame frame) {
  Image* content = frame.getContent();
  ImageContext* context = graph_ == nullptr ? nullptr : graph_->getContext();
  if (context == nullptr) Debug::error("CoordinateSystemConverter: the graph has no image context to draw in");
  Ref<Image> target = context->createYuv420Semiplanar(content->size());
  DrawState::create(target.get()).setInputImage(content).setFlipX(flipX_).setFlipY(flipY_).draw();
  // Starting from a copy of the incoming frame means that only the content is replaced.
  Frame result = frame;
  result.setContent(adoptContent(std::move(target)));
  return result;
}

}  // namespace stelmar
