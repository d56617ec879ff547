/*
 * Holds a volume texture that the context creates from the caller's pixels during construction.
 */
#include "gpu/opengl/OpenGLVolume.h"

#include "gpu/opengl/Context.h"

namespace stelmar {

OpenGLVolume::OpenGLVolume(Context& context, int32_t width, int32_t height, int32_t depth, const void* pixels)
    : volume_(context.createVolumeTexture(width, height, depth, pixels)) {}

}  // namespace stelmar
