#include "graph/RenderTask.h"

#include "draw/DrawState.h"
#include "draw/Image.h"

namespace stelmar {

void DefaultRenderTask::run(Image* source, Image* target) { DrawState::create(target).setInputImage(source).draw(); }

}  // namespace stelmar
