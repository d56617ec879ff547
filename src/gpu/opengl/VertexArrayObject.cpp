/*
 * Uploads positions and texture coordinates to OpenGL ES as interleaved vertices and draws them as
 * strips, indexed triangles, lines or points. Vertex and triangle data is checked before a GL name
 * is generated for it, so input that raises leaves no buffer or vertex array behind. The vertex
 * array records the attribute layout once, while the vertex and index buffers set it again for
 * each draw. Indexed drawing relies on the default vertex array being bound, which is why vertex
 * array draws go back to 0. Construction, drawing and destruction issue GL calls and need a
 * current context.
 */
#include "gpu/opengl/VertexArrayObject.h"

#include <vector>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {
namespace {

void checkVertices(int32_t vertexCount, const FloatPoint3D* positions, int32_t textureCoordinateCount,
                   const FloatPoint2D* textureCoordinates) {
  // Null arrays are accepted only for a count of 0, which yields an empty buffer.
  if (vertexCount < 0 || (vertexCount > 0 && (positions == nullptr || textureCoordinates == nullptr))) {
    Debug::error(format("Invalid vertex data: %d vertices", vertexCount));
  }
  // Surplus texture coordinates are ignored, because the copy loop stops at vertexCount.
  if (textureCoordinateCount < vertexCount) {
    Debug::error(format("Vertex data has %d texture coordinates for %d vertices", textureCoordinateCount, vertexCount));
  }
  // Sizes in bytes must fit the GL size type.
  if (static_cast<int64_t>(vertexCount) * Gles3VertexBufferObject::kStride > INT32_MAX) {
    // At 20 bytes per vertex the limit is 107374182 vertices (2147483640 bytes); one more gives
    // 2147483660 and is refused. The product is formed in 64 bits so that it cannot wrap before
    // the comparison.
    Debug::error(format("Too many vertices: %d", vertexCount));
  }
}

}  // namespace

Gles3VertexBufferObject::Gles3VertexBufferObject(int32_t vertexCount, const FloatPoint3D* positions,
                                                 int32_t textureCoordinateCount,
                                                 const FloatPoint2D* textureCoordinates) {
  checkVertices(vertexCount, positions, textureCoordinateCount, textureCoordinates);
  glGenBuffers(1, &name_);
  fill(vertexCount, positions, textureCoordinateCount, textureCoordinates, true);
}

Gles3VertexBufferObject::~Gles3VertexBufferObject() {
  if (name_ != 0) {
    glDeleteBuffers(1, &name_);
  }
}

// Shared by construction and update; the caller has already checked the arrays. It leaves the
// array buffer binding at 0.
void Gles3VertexBufferObject::fill(int32_t vertexCount, const FloatPoint3D* positions, int32_t,
                                   const FloatPoint2D* textureCoordinates, bool allocate) {
  vertexCount_ = vertexCount;
  positionComponents_ = 3;
  std::vector<float>& data = interleaved_;
  // Shrinking a vector keeps its capacity, so a later update within the allocated count reuses the
  // same memory.
  data.resize(static_cast<size_t>(vertexCount) * kFloatsPerVertex);
  for (int32_t i = 0; i < vertexCount; ++i) {
    float* vertex = data.data() + static_cast<size_t>(i) * kFloatsPerVertex;
    vertex[0] = positions[i].x;
    vertex[1] = positions[i].y;
    vertex[2] = positions[i].z;
    vertex[3] = textureCoordinates[i].x;
    vertex[4] = textureCoordinates[i].y;
  }
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  const auto size = static_cast<GLsizeiptr>(data.size() * sizeof(float));
  if (allocate) {
    glBufferData(GL_ARRAY_BUFFER, size, data.data(), GL_DYNAMIC_DRAW);
    // Only an allocation sets this. A buffer made for 100 vertices and updated to 40 draws 40, yet
    // still accepts 100 later.
    allocatedVertices_ = vertexCount;
  } else {
    // Overwrites the front of the storage; vertices beyond the new count keep their old contents
    // but are not drawn.
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, data.data());
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Gles3VertexBufferObject::update(int32_t vertexCount, const FloatPoint3D* positions,
                                     int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates) {
  checkVertices(vertexCount, positions, textureCoordinateCount, textureCoordinates);
  // Compared with the allocated size rather than vertexCount_, which a smaller update lowers.
  if (vertexCount > allocatedVertices_) {
    Debug::error(format("Vertex update of %d vertices into a buffer of %d", vertexCount, allocatedVertices_));
  }
  fill(vertexCount, positions, textureCoordinateCount, textureCoordinates, false);
}

// The pointers and enables go into whichever vertex array is bound at the time; VertexArrayObject
// uses this to record them in its own.
void Gles3VertexBufferObject::bind() {
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(positionAttribute);
  // The texture coordinate follows three 4-byte floats, hence offset 12. For vertex 2 it starts at
  // byte 2 * 20 + 12 = 52.
  glVertexAttribPointer(textureCoordinateAttribute, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(textureCoordinateAttribute);
}

void Gles3VertexBufferObject::unbind() { glBindBuffer(GL_ARRAY_BUFFER, 0); }

void Gles3VertexBufferObject::draw() {
  bind();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount_);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

VertexArrayObject::VertexArrayObject(int32_t vertexCount, const FloatPoint3D* positions,
                                     int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates)
    : vertexCount_(vertexCount) {
  // Checked here as well as in the buffer's constructor, so that bad data raises before the vertex
  // array name exists.
  checkVertices(vertexCount, positions, textureCoordinateCount, textureCoordinates);
  glGenVertexArrays(1, &name_);
  glBindVertexArray(name_);
  {
    Gles3VertexBufferObject buffer(vertexCount, positions, textureCoordinateCount, textureCoordinates);
    buffer.bind();
    // Each attribute pointer has already captured the buffer, so clearing this binding does not
    // detach it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Must come before the buffer's destructor at the end of this block: deleting a buffer
    // detaches it from the vertex array bound at that moment, which would leave the recorded
    // attributes without data.
    glBindVertexArray(0);
    // The buffer's name goes now; the vertex array still references its storage.
  }
}

VertexArrayObject::~VertexArrayObject() {
  if (name_ != 0) {
    glDeleteVertexArrays(1, &name_);
  }
}

void VertexArrayObject::bind() { glBindVertexArray(name_); }

void VertexArrayObject::unbind() { glBindVertexArray(0); }

void VertexArrayObject::draw() {
  bind();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount_);
  unbind();
}

Gles3IndexBufferObject::Gles3IndexBufferObject(int32_t vertexCount, const FloatPoint3D* positions,
                                               int32_t textureCoordinateCount,
                                               const FloatPoint2D* textureCoordinates, int32_t triangleCount,
                                               const IntPoint3D* triangles) {
  // A triangle takes 12 bytes, so at most 178956970 fit. The same limit keeps triangleCount * 3
  // within 32 bits.
  if (triangleCount < 0 || (triangleCount > 0 && triangles == nullptr) ||
      static_cast<int64_t>(triangleCount) * 12 > INT32_MAX) {
    Debug::error(format("Invalid triangle list: %d triangles", triangleCount));
  }
  for (int32_t i = 0; i < triangleCount; ++i) {
    const IntPoint3D& t = triangles[i];
    if (t.x < 0 || t.x >= vertexCount || t.y < 0 || t.y >= vertexCount || t.z < 0 || t.z >= vertexCount) {
      Debug::error(format("Triangle %d (%d, %d, %d) names a vertex outside the %d vertices", i, t.x, t.y, t.z,
                          vertexCount));
    }
  }
  // Created before the index buffer's name, because this constructor can raise on bad vertices.
  vertexBuffer_ =
      std::make_unique<Gles3VertexBufferObject>(vertexCount, positions, textureCoordinateCount, textureCoordinates);
  indexCount_ = triangleCount * 3;
  glGenBuffers(1, &name_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
  // The triangles are uploaded as they lie in memory, which relies on IntPoint3D being three
  // packed 32-bit integers.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangleCount) * 12, triangles, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Gles3IndexBufferObject::~Gles3IndexBufferObject() {
  if (name_ != 0) {
    glDeleteBuffers(1, &name_);
  }
}

// The element array binding belongs to the bound vertex array. With another one bound, this would
// change that object's indices and attributes.
void Gles3IndexBufferObject::bind() {
  vertexBuffer_->bind();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
}

void Gles3IndexBufferObject::unbind() {
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Gles3IndexBufferObject::draw() {
  bind();
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, reinterpret_cast<const void*>(0));
  unbind();
}

void Gles3IndexBufferObject::update(int32_t vertexCount, const FloatPoint3D* positions,
                                    int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates) {
  // Fewer vertices than at creation would leave indices pointing at stale ones, which
  // is harmless; more do not fit the buffer and raise.
  vertexBuffer_->update(vertexCount, positions, textureCoordinateCount, textureCoordinates);
}

Quad::Quad() {
  // In strip order the corners are lower left, upper left, lower right, upper right, so triangles
  // 0-1-2 and 1-2-3 cover clip space. The upper left corner (-1, 1) gets texture coordinate (0,
  // 0).
  const FloatPoint3D positions[] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
  const FloatPoint2D coordinates[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  vertexArray_ = std::make_unique<VertexArrayObject>(4, positions, 4, coordinates);
}

void Quad::draw() {
  vertexArray_->bind();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  vertexArray_->unbind();
}

// Building the quad uploads it at once, so the GL context must already be current here.
Renderer::Renderer() : quad_(std::make_unique<Quad>()) {}

void Renderer::drawQuad() { quad_->draw(); }

// Arguments out of range draw nothing and do not raise. A single point passes the check but forms
// no line.
void Renderer::drawLines(const float* points, int32_t count, int32_t components, float width) {
  if (count <= 0 || points == nullptr || components < 1 || components > 4) {
    return;
  }
  glLineWidth(width);
  // OpenGL ES accepts client memory pointers only in the default vertex array.
  glBindVertexArray(0);
  // A bound array buffer would turn the client pointer into an offset into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  // Stride 0 means tightly packed: 3 points of 2 components read 6 floats. GL reads them during
  // the draw call, so the memory must stay valid until then.
  glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, 0, points);
  glDrawArrays(GL_LINE_STRIP, 0, count);
  // Left enabled, the attribute would still point at the caller's memory in later draws with the
  // default vertex array.
  glDisableVertexAttribArray(0);
}

// Takes the same client memory path as drawLines. The point size comes from the vertex shader.
void Renderer::drawPoints(const float* points, int32_t count, int32_t components) {
  if (count <= 0 || points == nullptr || components < 1 || components > 4) {
    return;
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, 0, points);
  glDrawArrays(GL_POINTS, 0, count);
  glDisableVertexAttribArray(0);
}

}  // namespace stelmar
