#pragma once

#include <cstdint>
#include <memory>

#include "gpu/opengl/Texture.h"

namespace stelmar {

class Context;

// A one-channel volume that shaders sample as a 3D texture, made on the context's
// GPU thread from width x height x depth tightly packed bytes.
class OpenGLVolume {
 public:
  OpenGLVolume(Context& context, int32_t width, int32_t height, int32_t depth, const void* pixels);

  VolumeTextureBase& volume() const { return *volume_; }

 private:
  std::unique_ptr<VolumeTextureBase> volume_;
};

}  // namespace stelmar
