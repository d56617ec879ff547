#pragma once

#include <cstdint>

namespace stelmar {

struct FloatPoint2D;
struct FloatPoint3D;

// Geometry a draw can use instead of the single quad: vertex positions with texture
// coordinates, uploaded and rendered by the GPU meshes. CPU rasters ignore meshes.
class Mesh {
 public:
  Mesh() = default;
  virtual ~Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Draws the mesh's triangles with the currently bound pass.
  virtual void render() = 0;

  // Replaces the vertex data: one position and one texture coordinate per vertex. The
  // base has no vertex storage and raises "Mesh update unimplemented for class X".
  virtual void update(const FloatPoint3D* positions, int32_t positionCount, const FloatPoint2D* textureCoordinates,
                      int32_t textureCoordinateCount);
};

}  // namespace stelmar
