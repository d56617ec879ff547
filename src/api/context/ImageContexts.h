#pragma once

#include <cstdint>
#include <functional>

#include "base/Module.h"

namespace stelmar {

class Image;
class ImageContext;

// Makes the image context of one render mode on the calling worker thread, sharing the
// given context's objects (none for the first worker).
using ImageContextFactory = std::function<ImageContext*(ImageContext* share)>;

// The image contexts the processing context's workers own, by render mode. Mode 4
// makes the CPU context; modes 0 and 3 need the factory that the GPU layer registers
// when it loads; any other mode makes none.
class ImageContexts {
 public:
  static void setFactory(int32_t renderMode, ImageContextFactory factory);

  // Raises with a message naming the missing context when a GPU mode has no factory.
  static ImageContext* create(int32_t renderMode, ImageContext* share);
  // Each accepts none and then does nothing.
  static void free(ImageContext* context);
  static void preregister(ImageContext* context, Image* image);
  static void invalidateBuffers(ImageContext* context);
};

// Builds the context tables; imported by the api module.
Module& contextModule();

}  // namespace stelmar
