#include "graph/RenderTask.h"

#include "draw/Image.h"

namespace stelmar {

void DefaultRenderTask::run(Image* source, Image* target) {
  // TODO(h-graph): draw the source over the target through DrawState once it builds.
  (void)source;
  (void)target;
}

}  // namespace stelmar
