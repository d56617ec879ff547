#include "context/ImageContexts.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ImageContext.h"
#include "gpu/OpenGLContext.h"
#include "gpu/OpenGLYuvOptimizedContext.h"

namespace stelmar {

ImageContextFactory ImageContexts::factoryFor(const RenderPlan& plan) {
  switch (plan.imageContext) {
    case ImageContextKind::cpu:
      return [](ImageContext*) -> ImageContext* { return CpuContext::create().release(); };
    case ImageContextKind::openGl: return &OpenGLContext::createForWorker;
    case ImageContextKind::openGlYuvOptimized: return &OpenGLYuvOptimizedContext::createForWorker;
    case ImageContextKind::none: break;
  }
  // Kept as it was asked for: such a context takes inputs and renders nothing.
  Debug::print(format("Render mode %d is none of 0, 3 and 4: the context renders nothing", plan.mode), 4);
  return [](ImageContext*) -> ImageContext* { return nullptr; };
}

void ImageContexts::free(ImageContext* context) { delete context; }

void ImageContexts::preregister(ImageContext* context, Image* image) {
  if (context != nullptr) context->preregister(image);
}

void ImageContexts::invalidateBuffers(ImageContext* context) {
  if (context != nullptr) context->invalidateBuffers();
}

}  // namespace stelmar
