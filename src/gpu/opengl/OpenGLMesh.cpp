/*
 * Implements the meshes as thin owners of GPU buffer objects that the context creates:
 * construction passes the vertex data on and render draws it. The grid mesh can also take new
 * vertices, which it flips on the way to its index buffer object.
 */
#include "gpu/opengl/OpenGLMesh.h"

#include <vector>

#include "geometry/FloatTransform3D.h"
#include "gpu/opengl/Context.h"

namespace stelmar {

OpenGLArrayMesh::OpenGLArrayMesh(Context& context, int32_t vertexCount, const FloatPoint3D* positions,
                                 int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates)
    : vertexArray_(context.createVertexArrayObject(vertexCount, positions, textureCoordinateCount,
                                                   textureCoordinates)) {}

void OpenGLArrayMesh::render() { vertexArray_->draw(); }

OpenGLGridMesh::OpenGLGridMesh(Context& context, int32_t vertexCount, const FloatPoint3D* positions,
                               int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates,
                               int32_t triangleCount, const IntPoint3D* triangles)
    : indexBuffer_(context.createIndexBufferObject(vertexCount, positions, textureCoordinateCount, textureCoordinates,
                                                   triangleCount, triangles)) {}

void OpenGLGridMesh::render() { indexBuffer_->draw(); }

void OpenGLGridMesh::update(const FloatPoint3D* positions, int32_t positionCount,
                            const FloatPoint2D* textureCoordinates, int32_t textureCoordinateCount) {
  // Clearing keeps the vector's capacity, so refilling with the same number of points does not
  // allocate.
  flipped_.clear();
  if (positions != nullptr && positionCount > 0) {
    // A point (1, 2, 3) becomes (1, -2, -3).
    const FloatTransform3D flip = FloatTransform3D::createScaling(1.0f, -1.0f, -1.0f);
    for (int32_t i = 0; i < positionCount; ++i) {
      flipped_.push_back(FloatTransform3D::transform(flip, positions[i]));
    }
  }
  // With null positions or a count of 0 nothing was flipped, and the caller's pointer and count go
  // through unchanged.
  indexBuffer_->update(positionCount, flipped_.empty() ? positions : flipped_.data(), textureCoordinateCount,
                       textureCoordinates);
}

}  // namespace stelmar
