#include "context/ImageContexts.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ImageContext.h"
#include "gpu/OpenGLContext.h"
#include "gpu/OpenGLYuvOptimizedContext.h"
#include "gpu/egl/EglChecks.h"

namespace stelmar {
namespace {

// Without a usable EGL the host hears, in the one line that ends stelmar_context_new,
// which render mode asked for the GPU and which EGL call refused it.
ImageContextFactory needingEgl(int32_t mode, ImageContext* (*create)(ImageContext*)) {
  return [mode, create](ImageContext* share) -> ImageContext* {
    try {
      return create(share);
    } catch (const EglFailure& failure) {
      Debug::error(format("stelmar_context_new: render mode %d needs EGL and OpenGL ES 3, but %s", mode,
                          failure.reason().c_str()));
    }
  };
}

}  // namespace

ImageContextFactory ImageContexts::factoryFor(const RenderPlan& plan) {
  switch (plan.imageContext) {
    case ImageContextKind::cpu:
      return [](ImageContext*) -> ImageContext* { return CpuContext::create().release(); };
    case ImageContextKind::openGl: return needingEgl(plan.mode, &OpenGLContext::createForWorker);
    case ImageContextKind::openGlYuvOptimized:
      return needingEgl(plan.mode, &OpenGLYuvOptimizedContext::createForWorker);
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
