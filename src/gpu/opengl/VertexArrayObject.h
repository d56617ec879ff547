#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Point2D.h"
#include "geometry/Point3D.h"

namespace stelmar {

// Interleaved vertex data in one GL array buffer: per vertex x, y, z of the position,
// then u, v of the texture coordinate (20 bytes). Every vertex shader reads the
// position at attribute 0 and the texture coordinate at attribute 1.
class Gles3VertexBufferObject {
 public:
  static constexpr int32_t positionAttribute = 0;
  static constexpr int32_t textureCoordinateAttribute = 1;
  static constexpr int32_t kFloatsPerVertex = 5;
  static constexpr int32_t kStride = kFloatsPerVertex * 4;

  // The texture coordinate array must hold at least vertexCount entries; fewer raise.
  Gles3VertexBufferObject(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
                          const FloatPoint2D* textureCoordinates);
  ~Gles3VertexBufferObject();
  Gles3VertexBufferObject(const Gles3VertexBufferObject&) = delete;
  Gles3VertexBufferObject& operator=(const Gles3VertexBufferObject&) = delete;

  // Binds the buffer and points attributes 0 and 1 into it.
  void bind();
  void unbind();
  void draw();
  // New vertex data into the existing storage: at most the allocated vertex count.
  void update(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
              const FloatPoint2D* textureCoordinates);

  uint32_t name() const { return name_; }
  int32_t vertexCount() const { return vertexCount_; }
  int32_t positionComponents() const { return positionComponents_; }

 private:
  void fill(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
            const FloatPoint2D* textureCoordinates, bool allocate);

  uint32_t name_ = 0;
  int32_t vertexCount_ = 0;
  int32_t positionComponents_ = 3;
  int32_t allocatedVertices_ = 0;
  // The interleaved vertices handed to GL, kept so that updates allocate nothing.
  std::vector<float> interleaved_;
};

class VertexArrayObjectBase {
 public:
  virtual ~VertexArrayObjectBase() = default;
  VertexArrayObjectBase(const VertexArrayObjectBase&) = delete;
  VertexArrayObjectBase& operator=(const VertexArrayObjectBase&) = delete;

  virtual void bind() = 0;
  virtual void unbind() = 0;
  // Draws the vertices as one triangle strip.
  virtual void draw() = 0;

 protected:
  VertexArrayObjectBase() = default;
};

// A vertex array that owns its vertex data for good: the buffer name is deleted right
// after the attributes were recorded, and the vertex array keeps the storage alive.
class VertexArrayObject final : public VertexArrayObjectBase {
 public:
  VertexArrayObject(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
                    const FloatPoint2D* textureCoordinates);
  ~VertexArrayObject() override;

  void bind() override;
  void unbind() override;
  void draw() override;

  uint32_t name() const { return name_; }
  int32_t vertexCount() const { return vertexCount_; }

 private:
  uint32_t name_ = 0;
  int32_t vertexCount_ = 0;
};

class IndexBufferObjectBase {
 public:
  virtual ~IndexBufferObjectBase() = default;
  IndexBufferObjectBase(const IndexBufferObjectBase&) = delete;
  IndexBufferObjectBase& operator=(const IndexBufferObjectBase&) = delete;

  virtual void bind() = 0;
  virtual void unbind() = 0;
  // Draws the triangles (3 unsigned 32-bit indices each).
  virtual void draw() = 0;
  virtual void update(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
                      const FloatPoint2D* textureCoordinates) = 0;

 protected:
  IndexBufferObjectBase() = default;
};

// Triangles over a vertex buffer, drawn with the default vertex array. Every index must
// name one of the vertices; others raise at creation, since GL would read outside
// the buffer.
class Gles3IndexBufferObject final : public IndexBufferObjectBase {
 public:
  Gles3IndexBufferObject(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
                         const FloatPoint2D* textureCoordinates, int32_t triangleCount, const IntPoint3D* triangles);
  ~Gles3IndexBufferObject() override;

  void bind() override;
  void unbind() override;
  void draw() override;
  void update(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
              const FloatPoint2D* textureCoordinates) override;

  uint32_t name() const { return name_; }
  int32_t indexCount() const { return indexCount_; }
  Gles3VertexBufferObject& vertexBuffer() { return *vertexBuffer_; }

 private:
  uint32_t name_ = 0;
  std::unique_ptr<Gles3VertexBufferObject> vertexBuffer_;
  int32_t indexCount_ = 0;
};

class QuadBase {
 public:
  virtual ~QuadBase() = default;
  QuadBase(const QuadBase&) = delete;
  QuadBase& operator=(const QuadBase&) = delete;

  virtual void draw() = 0;

 protected:
  QuadBase() = default;
};

// The full-viewport quad of the image-to-image passes: v = 0 at the top edge of clip
// space (y = +1).
class Quad final : public QuadBase {
 public:
  Quad();
  void draw() override;

 private:
  std::unique_ptr<VertexArrayObject> vertexArray_;
};

class RendererBase {
 public:
  virtual ~RendererBase() = default;
  RendererBase(const RendererBase&) = delete;
  RendererBase& operator=(const RendererBase&) = delete;

  virtual void drawQuad() = 0;
  // One connected polyline through `count` points of `components` floats each, from
  // client memory through attribute 0.
  virtual void drawLines(const float* points, int32_t count, int32_t components, float width) = 0;
  virtual void drawPoints(const float* points, int32_t count, int32_t components) = 0;

 protected:
  RendererBase() = default;
};

class Renderer final : public RendererBase {
 public:
  Renderer();
  void drawQuad() override;
  void drawLines(const float* points, int32_t count, int32_t components, float width) override;
  void drawPoints(const float* points, int32_t count, int32_t components) override;

 private:
  std::unique_ptr<Quad> quad_;
};

}  // namespace stelmar
