#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/Mesh.h"
#include "gpu/opengl/VertexArrayObject.h"

namespace stelmar {

class Context;

// The GPU meshes handed to the warpers. They live on the GPU thread of the context
// that made them.
class OpenGLMesh : public Mesh {
 protected:
  OpenGLMesh() = default;
};

// A fixed triangle strip; its vertices cannot change (update raises the base error).
class OpenGLArrayMesh final : public OpenGLMesh {
 public:
  OpenGLArrayMesh(Context& context, int32_t vertexCount, const FloatPoint3D* positions,
                  int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates);
  void render() override;

 private:
  std::unique_ptr<VertexArrayObjectBase> vertexArray_;
};

// Indexed triangles whose vertices can be replaced. The positions are taken as the
// creator passes them; update flips y and z of the new positions, which is the flip
// the OpenGL context applies before it creates a grid mesh, so both agree.
class OpenGLGridMesh final : public OpenGLMesh {
 public:
  OpenGLGridMesh(Context& context, int32_t vertexCount, const FloatPoint3D* positions,
                 int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates, int32_t triangleCount,
                 const IntPoint3D* triangles);
  void render() override;
  // The caller's arrays are read, not changed: the flipped positions go to a copy.
  void update(const FloatPoint3D* positions, int32_t positionCount, const FloatPoint2D* textureCoordinates,
              int32_t textureCoordinateCount) override;

 private:
  std::unique_ptr<IndexBufferObjectBase> indexBuffer_;
  // Kept between updates: a warp refills the same mesh every frame.
  std::vector<FloatPoint3D> flipped_;
};

}  // namespace stelmar
