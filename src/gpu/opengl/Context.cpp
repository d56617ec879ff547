/*
 * Builds GL contexts over an EGL backend, sets viewport and blend state, and makes the GL object
 * wrappers. Both the pbuffer and the window route go through create, which takes over the backend
 * and then loads the extension table for its display. The state setters and factories pass on no
 * context, so their GL calls land in whichever one is current on the calling thread.
 */
#include "gpu/opengl/Context.h"

#include <GLES3/gl3.h>

#include "gpu/egl/EGLExtensions.h"

namespace stelmar {

std::unique_ptr<Context> Context::create(std::unique_ptr<EGLBackend> backend) {
  // Plain new, because make_unique cannot reach the private constructor. The display is then read
  // through the context, since backend is empty after the move.
  std::unique_ptr<Context> context(new Context(std::move(backend)));
  EGLExtensions::load(context->eglDisplay());
  return context;
}

std::unique_ptr<Context> Context::createPbuffer(const Context* share) {
  return create(EGLBackend::createPbuffer(backend(share)));
}

std::unique_ptr<Context> Context::createForWindow(EGLNativeDisplayType nativeDisplay,
                                                  EGLNativeWindowType nativeWindow, const Context* share) {
  return create(EGLBackend::createForWindow(nativeDisplay, nativeWindow, backend(share)));
}

Context::~Context() = default;

EGLBoolean Context::swapBuffers() { return backend_->swapBuffers(); }

// GL measures y from the bottom edge and no flip is made here, so leftTop.y is the gap below the
// box.
void Context::setViewport(IntBox2D box) { glViewport(box.leftTop.x, box.leftTop.y, box.size.x, box.size.y); }

// Equation and factors are left as they were; each blend method sets its own again.
void Context::disableBlend() { glDisable(GL_BLEND); }

void Context::blendAdd() {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Adds source to destination in all channels: 0.75 over 0.5 gives 1.25, which a normalised
  // target clamps to 1.
  glBlendFunc(GL_ONE, GL_ONE);
}

void Context::blendWhite() {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Source plus destination times one minus source: 0.5 over 0.5 gives 0.75, and values within 0
  // to 1 stay in that range.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
}

void Context::blendAlpha() {
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  // Source 0.8 with alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5. The alpha factors are zero and one,
  // so the target's alpha survives.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

std::unique_ptr<FenceBase> Context::createFence() { return std::make_unique<Fence>(); }

std::unique_ptr<FramebufferObjectBase> Context::createFramebufferObject(const TextureBase& texture, int32_t width,
                                                                        int32_t height) {
  return std::make_unique<FramebufferObject>(texture, width, height);
}

std::unique_ptr<ShaderProgramBase> Context::createShaderProgram(const std::string& vertexSource,
                                                                const std::string& fragmentSource) {
  return std::make_unique<ShaderProgram>(vertexSource, fragmentSource);
}

std::unique_ptr<TextureBase> Context::createTexture(int32_t format, int32_t width, int32_t height, int32_t stride,
                                                    const void* pixels, int32_t allocate) {
  return std::make_unique<Texture>(format, width, height, stride, pixels, allocate);
}

std::unique_ptr<VolumeTextureBase> Context::createVolumeTexture(int32_t width, int32_t height, int32_t depth,
                                                                const void* pixels) {
  return std::make_unique<VolumeTexture>(width, height, depth, pixels);
}

std::unique_ptr<QuadBase> Context::createQuad() { return std::make_unique<Quad>(); }

std::unique_ptr<RendererBase> Context::createRenderer() { return std::make_unique<Renderer>(); }

std::unique_ptr<VertexArrayObjectBase> Context::createVertexArrayObject(int32_t vertexCount,
                                                                        const FloatPoint3D* positions,
                                                                        int32_t textureCoordinateCount,
                                                                        const FloatPoint2D* textureCoordinates) {
  return std::make_unique<VertexArrayObject>(vertexCount, positions, textureCoordinateCount, textureCoordinates);
}

std::unique_ptr<IndexBufferObjectBase> Context::createIndexBufferObject(
    int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
    const FloatPoint2D* textureCoordinates, int32_t triangleCount, const IntPoint3D* triangles) {
  return std::make_unique<Gles3IndexBufferObject>(vertexCount, positions, textureCoordinateCount, textureCoordinates,
                                                  triangleCount, triangles);
}

}  // namespace stelmar
