/*
 * Creates image contexts by render mode and forwards a few calls to them, accepting null. The CPU
 * context is built directly, while the two OpenGL modes go through factories stored in a table
 * that the module's load step allocates and the cleanup registry frees. A factory must be set
 * after that load and before the first create for its mode.
 */
#include "api/context/ImageContexts.h"

#include "api/Settings.h"
#include "api/assembly/StageFactories.h"
#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ImageContext.h"

namespace stelmar {
namespace {

struct FactoryTable {
  ImageContextFactory openGl;
  ImageContextFactory openGlYuvOptimized;
};

FactoryTable* table = nullptr;

// Null has two meanings here: the table does not exist, or the mode has no slot, as with the CPU
// mode. Both callers turn it into an error.
ImageContextFactory* slotOf(int32_t renderMode) {
  if (table == nullptr) return nullptr;
  if (renderMode == RenderMode::openGl) return &table->openGl;
  if (renderMode == RenderMode::openGlYuvOptimized) return &table->openGlYuvOptimized;
  return nullptr;
}

}  // namespace

Module& contextModule() {
  static Module module("context", {&stageFactoriesModule}, [] {
    table = new FactoryTable();
    CleanupRegistry::registerClosure(Closure<>{[](void*) {
                                                 delete table;
                                                 table = nullptr;
                                               },
                                               nullptr, Owner::Static},
                                     0);
  });
  return module;
}

void ImageContexts::setFactory(int32_t renderMode, ImageContextFactory factory) {
  ImageContextFactory* slot = slotOf(renderMode);
  if (slot == nullptr) {
    Debug::error(format("ImageContexts: render mode %d takes no registered image context", renderMode));
  }
  *slot = std::move(factory);
}

ImageContext* ImageContexts::create(int32_t renderMode, ImageContext* share) {
  // The share argument plays no part in CPU mode. release() gives the object up to the caller as a
  // raw pointer, which goes back through free.
  if (renderMode == RenderMode::cpu) return CpuContext::create().release();
  // Unknown modes leave here with null, before the slot lookup, so that only a known GPU mode
  // lacking its factory raises the error below.
  if (renderMode != RenderMode::openGl && renderMode != RenderMode::openGlYuvOptimized) return nullptr;
  ImageContextFactory* slot = slotOf(renderMode);
  if (slot == nullptr || !*slot) {
    Debug::error(format("Render mode %d needs the OpenGL image contexts, which this build does not have yet; "
                        "use render mode 4 (CPU)",
                        renderMode));
  }
  return (*slot)(share);
}

void ImageContexts::free(ImageContext* context) { delete context; }

void ImageContexts::preregister(ImageContext* context, Image* image) {
  if (context != nullptr) context->preregister(image);
}

void ImageContexts::invalidateBuffers(ImageContext* context) {
  if (context != nullptr) context->invalidateBuffers();
}

}  // namespace stelmar
