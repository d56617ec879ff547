/*
 * Splits the GL context into an abstract interface and a final implementation over an EGL backend.
 * Callers get a Context from one of its static functions, then set state, make objects and present
 * frames through the virtual methods. The context owns the backend, whose EGL display is what
 * native fences and extension queries ask for. Viewport and blend settings are GL state, so they
 * hold for later draws until changed.
 */
#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/Box2D.h"
#include "gpu/egl/EGLBackend.h"
#include "gpu/opengl/FramebufferObject.h"
#include "gpu/opengl/Fence.h"
#include "gpu/opengl/ShaderProgram.h"
#include "gpu/opengl/Texture.h"
#include "gpu/opengl/VertexArrayObject.h"

namespace stelmar {

// The GL device context: sets viewport and blend state and makes every GL object kind.
// Used only on the thread on which its backend's EGL context is current; the objects
// it makes belong to the caller and must be released on that thread too, before the
// context.
class ContextBase {
 public:
  virtual ~ContextBase() = default;
  // Deleting the copies also rules out moves, so a context keeps its address and references to it
  // hold as long as it lives.
  ContextBase(const ContextBase&) = delete;
  ContextBase& operator=(const ContextBase&) = delete;

  // No error is raised at this level: the backend's result is passed on for the caller to check.
  virtual EGLBoolean swapBuffers() = 0;
  virtual void setViewport(IntBox2D box) = 0;
  // For draws that must overwrite the target; a blend mode set earlier would otherwise still
  // apply.
  virtual void disableBlend() = 0;
  // Sums all four channels, alpha included, so the target does not keep its alpha as it does under
  // blendAlpha.
  virtual void blendAdd() = 0;
  // Brightens towards white without passing it. With values from 0 to 1 the order of draws does
  // not matter, rounding aside, as a + b - ab is symmetric.
  virtual void blendWhite() = 0;
  // Colour SRC_ALPHA / ONE_MINUS_SRC_ALPHA; the target keeps its alpha.
  virtual void blendAlpha() = 0;
  // The fence is made unsynced: until its sync is called, clientWait returns false and wait does
  // nothing.
  virtual std::unique_ptr<FenceBase> createFence() = 0;
  virtual std::unique_ptr<FramebufferObjectBase> createFramebufferObject(const TextureBase& texture, int32_t width,
                                                                         int32_t height) = 0;
  virtual std::unique_ptr<QuadBase> createQuad() = 0;
  virtual std::unique_ptr<ShaderProgramBase> createShaderProgram(const std::string& vertexSource,
                                                                 const std::string& fragmentSource) = 0;
  virtual std::unique_ptr<TextureBase> createTexture(int32_t format, int32_t width, int32_t height, int32_t stride,
                                                     const void* pixels, int32_t allocate) = 0;
  virtual std::unique_ptr<VolumeTextureBase> createVolumeTexture(int32_t width, int32_t height, int32_t depth,
                                                                 const void* pixels) = 0;
  virtual std::unique_ptr<RendererBase> createRenderer() = 0;
  virtual std::unique_ptr<VertexArrayObjectBase> createVertexArrayObject(int32_t vertexCount,
                                                                         const FloatPoint3D* positions,
                                                                         int32_t textureCoordinateCount,
                                                                         const FloatPoint2D* textureCoordinates) = 0;
  virtual std::unique_ptr<IndexBufferObjectBase> createIndexBufferObject(
      int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
      const FloatPoint2D* textureCoordinates, int32_t triangleCount, const IntPoint3D* triangles) = 0;
  virtual EGLDisplay eglDisplay() const = 0;

 protected:
  ContextBase() = default;
};

class Context final : public ContextBase {
 public:
  // Takes the backend, whose EGL context is current on this thread, and loads the
  // extension table (once per process).
  static std::unique_ptr<Context> create(std::unique_ptr<EGLBackend> backend);
  // A context over a 1 x 1 pbuffer; with a share context, GL objects are shared.
  static std::unique_ptr<Context> createPbuffer(const Context* share);
  // Like createPbuffer it ends in create, so the extension table is loaded before the caller sees
  // the context.
  static std::unique_ptr<Context> createForWindow(EGLNativeDisplayType nativeDisplay,
                                                  EGLNativeWindowType nativeWindow, const Context* share);
  // Lets the create functions pass on an optional share context without a branch of their own:
  // null in, null out. The pointer is borrowed and dies with the context.
  static EGLBackend* backend(const Context* context) { return context != nullptr ? context->backend_.get() : nullptr; }

  // Releases the backend, which must happen on the thread where it is current.
  ~Context() override;

  // The const covers only the pointer; the backend itself can be changed through the returned
  // reference.
  EGLBackend& backend() const { return *backend_; }

  EGLBoolean swapBuffers() override;
  void setViewport(IntBox2D box) override;
  void disableBlend() override;
  void blendAdd() override;
  void blendWhite() override;
  void blendAlpha() override;
  std::unique_ptr<FenceBase> createFence() override;
  std::unique_ptr<FramebufferObjectBase> createFramebufferObject(const TextureBase& texture, int32_t width,
                                                                 int32_t height) override;
  std::unique_ptr<QuadBase> createQuad() override;
  std::unique_ptr<ShaderProgramBase> createShaderProgram(const std::string& vertexSource,
                                                         const std::string& fragmentSource) override;
  std::unique_ptr<TextureBase> createTexture(int32_t format, int32_t width, int32_t height, int32_t stride,
                                             const void* pixels, int32_t allocate) override;
  std::unique_ptr<VolumeTextureBase> createVolumeTexture(int32_t width, int32_t height, int32_t depth,
                                                         const void* pixels) override;
  std::unique_ptr<RendererBase> createRenderer() override;
  std::unique_ptr<VertexArrayObjectBase> createVertexArrayObject(int32_t vertexCount, const FloatPoint3D* positions,
                                                                 int32_t textureCoordinateCount,
                                                                 const FloatPoint2D* textureCoordinates) override;
  std::unique_ptr<IndexBufferObjectBase> createIndexBufferObject(int32_t vertexCount, const FloatPoint3D* positions,
                                                                 int32_t textureCoordinateCount,
                                                                 const FloatPoint2D* textureCoordinates,
                                                                 int32_t triangleCount,
                                                                 const IntPoint3D* triangles) override;
  EGLDisplay eglDisplay() const override { return backend_->display(); }

 private:
  // Private, so a context comes only from create and the loading of the extension table cannot be
  // skipped.
  explicit Context(std::unique_ptr<EGLBackend> backend) : backend_(std::move(backend)) {}

  // Sole owner. It must not be null, since backend, eglDisplay and swapBuffers dereference it
  // unchecked.
  std::unique_ptr<EGLBackend> backend_;
};

}  // namespace stelmar
