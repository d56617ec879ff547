#pragma once

#include <functional>

#include "settings/Settings.h"

namespace stelmar {

class Image;
class ImageContext;

// Makes the image context of one render mode on the calling worker thread, sharing the
// given context's objects (none for the first worker).
using ImageContextFactory = std::function<ImageContext*(ImageContext* share)>;

// The image contexts the processing context's workers own.
class ImageContexts {
 public:
  // The factory of the plan's image context: the OpenGL context for mode 0, the
  // YUV-optimised OpenGL context for mode 3, the CPU context for mode 4, none for an
  // unknown mode.
  static ImageContextFactory factoryFor(const RenderPlan& plan);
  // The given factory, or else the plan's.
  static ImageContextFactory factoryOr(ImageContextFactory factory, const RenderPlan& plan) {
    return factory ? std::move(factory) : factoryFor(plan);
  }

  // Each accepts none and then does nothing.
  static void free(ImageContext* context);
  static void preregister(ImageContext* context, Image* image);
  static void invalidateBuffers(ImageContext* context);
};

}  // namespace stelmar
