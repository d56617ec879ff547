/*
 * Draws the mesh the task owns through a processor it only borrows and never frees.
 */
#include "pipeline/WarpRenderTask.h"

namespace stelmar {

void GpuWarpRenderTask::run(Image* source, Image* target) {
  if (processor_ == nullptr) {
    DefaultRenderTask().run(source, target);
    return;
  }
  processor_->draw(source, target, mesh_);
}

}  // namespace stelmar
