/*
 * Draws small shapes into an 8 by 8 texture and reads the pixels back to judge meshes, lines,
 * points and blending. The fixture creates, binds and clears the target before a test and releases
 * it afterwards. A test then makes a program current, draws and calls pixels(), which binds the
 * framebuffer again so that drawing can go on. Shader failures are judged by the raised message
 * and the captured log, uniforms and the viewport by asking GL for the stored values.
 */
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GpuTestSupport.h"
#include "LogCapture.h"
#include "Raises.h"
#include "gpu/opengl/OpenGLMesh.h"
#include "gpu/opengl/VertexArrayObject.h"

namespace stelmar {
namespace {

using gputest::GlTest;

// Positions pass through untouched, so the tests give them directly in clip coordinates, where -1
// to 1 spans the viewport. Locations 0 and 1 are where the vertex data must arrive. The point size
// has to be written here, since GLES has no default for it when points are drawn.
const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 textureCoordinate;
out vec2 fragmentTextureCoordinate;
void main() {
  fragmentTextureCoordinate = textureCoordinate;
  gl_Position = vec4(vertexPosition, 1.0);
  gl_PointSize = 1.0;
}
)";

// Writes u to red and v to green, so a pixel's bytes show the texture coordinate it received.
const char* const kCoordinates = R"(#version 300 es
precision highp float;
in vec2 fragmentTextureCoordinate;
out vec4 outColor;
void main() { outColor = vec4(fragmentTextureCoordinate, 0.0, 1.0); }
)";

const char* const kColor = R"(#version 300 es
precision highp float;
uniform vec4 color;
out vec4 outColor;
void main() { outColor = color; }
)";

// A small RGBA target that a test draws into and reads back.
class DrawingTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base class only leaves the base's SetUp, not this one. Without the return, the
    // lines below would use a context that may not exist.
    if (IsSkipped()) return;
    target_ = context_->createTexture(1, kSize, kSize, kSize * 4, nullptr, 1);
    framebuffer_ = context_->createFramebufferObject(*target_, kSize, kSize);
    // Clearing and drawing act on the bound framebuffer, so it is bound before the first clear.
    // The clear to all zeros is what lets the tests read 0 as "nothing drawn here".
    framebuffer_->bind();
    context_->setViewport(IntBox2D::createFromValues(0, 0, kSize, kSize));
    framebuffer_->setClearColor(ColorRgba(0, 0, 0, 0));
    framebuffer_->clear();
  }
  void TearDown() override {
    // Deleting GL objects needs the context, so both go before the base class's TearDown, and the
    // framebuffer before the texture attached to it. After a skipped SetUp both pointers are null
    // and reset does nothing.
    framebuffer_.reset();
    target_.reset();
    GlTest::TearDown();
  }
  std::vector<uint8_t> pixels() {
    std::vector<uint8_t> out(kSize * kSize * 4);
    framebuffer_->readPixels(out.data(), kSize, kSize, kSize * 4);
    // Makes the target current again whatever the read left bound; tests that draw after a read
    // rely on it.
    framebuffer_->bind();
    return out;
  }
  // x to the right, y up from the bottom row (GL's window coordinates).
  static const uint8_t* at(const std::vector<uint8_t>& p, int x, int y) { return &p[(y * kSize + x) * 4]; }
  std::unique_ptr<ShaderProgramBase> colorProgram(float r, float g, float b, float a) {
    auto program = context_->createShaderProgram(kVertex, kColor);
    // Uniform values go to the current program, so useProgram has to come before setUniform. The
    // program stays current for the draws that follow.
    program->useProgram();
    program->setUniform("color", r, g, b, a);
    return program;
  }

  // An even size puts clip coordinate 0 on the border between pixels 3 and 4, so shapes covering
  // half the viewport have no partly covered pixels.
  static constexpr int kSize = 8;
  std::unique_ptr<TextureBase> target_;
  std::unique_ptr<FramebufferObjectBase> framebuffer_;
};

TEST_F(DrawingTest, CompileFailurePrintsSourceAndLogThenRaises) {
  // The semicolon after vec4(1.0) is missing, so the vertex shader fails to compile.
  const std::string broken = "#version 300 es\nvoid main() { gl_Position = vec4(1.0) }\n";
  // The capture has to exist before the failing call, or its lines would not be collected.
  LogCapture log(1);
  EXPECT_EQ(raisedMessage([&] { context_->createShaderProgram(broken, kColor); }), "Shader compilation failed");
  const std::vector<std::string> lines = log.lines();
  // Source and driver log at level 1, then the error; the fragment shader was not
  // compiled, so nothing about it appears.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], broken);
  EXPECT_FALSE(lines[1].empty());
  EXPECT_EQ(lines[2], "Shader compilation failed");
}

TEST_F(DrawingTest, LinkFailureRaises) {
  // Both shaders compile by themselves. Only linking can notice that shared_ is written as a vec3
  // and read as a vec2, and the fragment shader uses it so that the mismatch counts.
  const char* vertex = "#version 300 es\nout vec3 shared_;\nvoid main() { shared_ = vec3(1.0); gl_Position = vec4(0.0); }\n";
  const char* fragment =
      "#version 300 es\nprecision mediump float;\nin vec2 shared_;\nout vec4 outColor;\n"
      "void main() { outColor = vec4(shared_, 0.0, 1.0); }\n";
  LogCapture log(1);
  EXPECT_EQ(raisedMessage([&] { context_->createShaderProgram(vertex, fragment); }), "Shader program linking failed");
  // Only the last line is compared, because what the driver reports before it differs between
  // devices.
  EXPECT_EQ(log.lines().back(), "Shader program linking failed");
}

TEST_F(DrawingTest, UniformSettersReachTheProgram) {
  // All uniforms feed outColor, since the linker may drop an unused one and its location would
  // then be -1. The arrays are read at index 2 to keep their last elements in use as well.
  const char* fragment = R"(#version 300 es
precision highp float;
uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4; uniform int ia[3];
uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4; uniform float fa[3];
uniform mat3 m3; uniform mat4 m4;
out vec4 outColor;
void main() {
  float i = float(i1 + i2.y + i3.z + i4.w + ia[0] + ia[2]);
  outColor = vec4(i + f1 + f2.y + f3.z + f4.w + fa[0] + fa[2] + m3[2][1] + m4[3][0]);
}
)";
  auto program = context_->createShaderProgram(kVertex, fragment);
  // The base type has no access to the GL name that the queries below need.
  auto* gl = static_cast<ShaderProgram*>(program.get());
  program->useProgram();
  const int32_t ints[3] = {7, 8, 9};
  const float floats[3] = {0.5f, 1.5f, 2.5f};
  // The values count up in storage order, so a value read back tells which element it came from.
  const FloatTransform2D m3 = FloatTransform2D::create(0, 1, 2, 3, 4, 5, 6, 7, 8);
  FloatTransform3D m4;
  float* elements = &m4.a;
  for (int i = 0; i < 16; ++i) elements[i] = static_cast<float>(i) * 2;
  program->setUniform("i1", 1);
  program->setUniform("i2", 1, 2);
  program->setUniform("i3", 1, 2, 3);
  program->setUniform("i4", 1, 2, 3, 4);
  program->setUniform("ia", ints, 3);
  program->setUniform("f1", 0.25f);
  program->setUniform("f2", 0.25f, 0.5f);
  program->setUniform("f3", 0.25f, 0.5f, 0.75f);
  program->setUniform("f4", 0.25f, 0.5f, 0.75f, 1.0f);
  program->setUniform("fa", floats, 3);
  program->setUniform("m3", m3);
  program->setUniform("m4", m4);
  // A name the program does not use changes nothing and is no error.
  program->setUniform("missing", 1.0f, 2.0f);
  // GL keeps an error until it is read, so this single check covers the setters above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Reads a uniform back from the driver. The arrays have room for the largest type asked for, a
  // vec4 of ints here and a mat4 of floats below, as GL writes all components of the uniform at
  // once.
  auto geti = [&](const char* name, int index) {
    GLint v[4] = {};
    glGetUniformiv(gl->program(), glGetUniformLocation(gl->program(), name), v);
    return v[index];
  };
  auto getf = [&](const char* name, int index) {
    GLfloat v[16] = {};
    glGetUniformfv(gl->program(), glGetUniformLocation(gl->program(), name), v);
    return v[index];
  };
  EXPECT_EQ(geti("i1", 0), 1);
  EXPECT_EQ(geti("i2", 1), 2);
  EXPECT_EQ(geti("i3", 2), 3);
  EXPECT_EQ(geti("i4", 3), 4);
  // Element 2 holds 9 only if all three values were uploaded.
  EXPECT_EQ(geti("ia[2]", 0), 9);
  EXPECT_EQ(getf("f1", 0), 0.25f);
  EXPECT_EQ(getf("f2", 1), 0.5f);
  EXPECT_EQ(getf("f3", 2), 0.75f);
  EXPECT_EQ(getf("f4", 3), 1.0f);
  EXPECT_EQ(getf("fa[2]", 0), 2.5f);
  // Storage order (column by column), no transposition: element h of the 2D transform
  // is column 2, row 1; element m of the 3D one column 3, row 0.
  EXPECT_EQ(getf("m3", 7), 7.0f);
  // Column 3, row 0 is position 3 * 4 + 0 = 12 and was set to 24. A transposed upload would put
  // element 3, which is 6, there.
  EXPECT_EQ(getf("m4", 12), 24.0f);
}

TEST_F(DrawingTest, QuadCoversTheViewportWithVZeroAtTheTop) {
  auto program = context_->createShaderProgram(kVertex, kCoordinates);
  program->useProgram();
  auto renderer = context_->createRenderer();
  renderer->drawQuad();
  const std::vector<uint8_t> p = pixels();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres; one step of tolerance for the float-to-byte rounding.
      const float u = (x + 0.5f) / kSize;
      // Row 0 is the bottom one: its v is 1 - 0.5 / 8 = 0.9375, a byte of about 239, while the top
      // row has 0.0625, about 16.
      const float v = 1.0f - (y + 0.5f) / kSize;
      EXPECT_NEAR(at(p, x, y)[0], u * 255, 1.0) << x << ", " << y;
      EXPECT_NEAR(at(p, x, y)[1], v * 255, 1.0) << x << ", " << y;
    }
  }
}

TEST_F(DrawingTest, VertexArrayKeepsItsVerticesAfterTheBufferIsGone) {
  auto program = colorProgram(1, 0, 0, 1);
  // The left half of the viewport as a strip of two triangles.
  const FloatPoint3D positions[] = {{-1, -1, 0}, {-1, 1, 0}, {0, -1, 0}, {0, 1, 0}};
  const FloatPoint2D coordinates[4] = {};
  auto vertexArray = context_->createVertexArrayObject(4, positions, 4, coordinates);
  vertexArray->draw();
  const std::vector<uint8_t> p = pixels();
  for (int y = 0; y < kSize; ++y) {
    EXPECT_EQ(at(p, 0, y)[0], 255);
    // Clip x 0 is window x 4, so column 3 is the last one covered and column 4 stays at its
    // cleared value.
    EXPECT_EQ(at(p, kSize / 2 - 1, y)[0], 255);
    EXPECT_EQ(at(p, kSize / 2, y)[0], 0);
  }
  // Positions and texture coordinates are paired by index, so their counts must agree.
  EXPECT_EQ(raisedMessage([&] { context_->createVertexArrayObject(4, positions, 3, coordinates); }),
            "Vertex data has 3 texture coordinates for 4 vertices");
}

TEST_F(DrawingTest, IndexBufferDrawsItsTrianglesAndUpdates) {
  auto program = colorProgram(0, 1, 0, 1);
  FloatPoint3D positions[] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
  const FloatPoint2D coordinates[4] = {};
  // The two triangles share the edge from vertex 1 to vertex 2. The corner pixels checked below
  // lie in different triangles, so both have to be drawn.
  const IntPoint3D triangles[] = {{0, 1, 2}, {2, 1, 3}};
  auto mesh = context_->createIndexBufferObject(4, positions, 4, coordinates, 2, triangles);
  EXPECT_EQ(static_cast<Gles3IndexBufferObject*>(mesh.get())->indexCount(), 6);
  mesh->draw();
  std::vector<uint8_t> p = pixels();
  EXPECT_EQ(at(p, 0, 0)[1], 255);
  EXPECT_EQ(at(p, kSize - 1, kSize - 1)[1], 255);

  // Move the geometry to the bottom half only.
  framebuffer_->clear();
  positions[2].y = 0;
  positions[3].y = 0;
  // Only the vertices are replaced; the indices given at creation are used again.
  mesh->update(4, positions, 4, coordinates);
  mesh->draw();
  p = pixels();
  EXPECT_EQ(at(p, 3, 0)[1], 255);
  EXPECT_EQ(at(p, 3, kSize - 1)[1], 0);

  // The buffer keeps the size it was created with, so a larger update is refused rather than
  // making it grow.
  const FloatPoint3D more[5] = {};
  const FloatPoint2D moreCoordinates[5] = {};
  EXPECT_EQ(raisedMessage([&] { mesh->update(5, more, 5, moreCoordinates); }),
            "Vertex update of 5 vertices into a buffer of 4");
  // Four vertices allow indices 0 to 3, which makes 4 the first one outside.
  const IntPoint3D outside[] = {{0, 1, 4}};
  EXPECT_EQ(raisedMessage([&] { context_->createIndexBufferObject(4, positions, 4, coordinates, 1, outside); }),
            "Triangle 0 (0, 1, 4) names a vertex outside the 4 vertices");
  const IntPoint3D negative[] = {{-1, 1, 2}};
  // Only the fact that something is raised is checked here, not its wording.
  EXPECT_NE(raisedMessage([&] { context_->createIndexBufferObject(4, positions, 4, coordinates, 1, negative); }), "");
}

TEST_F(DrawingTest, GpuMeshes) {
  auto program = colorProgram(0, 0, 1, 1);
  // Bottom half of the viewport.
  FloatPoint3D positions[] = {{-1, -1, 0}, {1, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
  const FloatPoint2D coordinates[4] = {};
  const IntPoint3D triangles[] = {{0, 1, 2}, {2, 1, 3}};
  // The constructor takes the positions as they are, unlike update, so the first picture shows the
  // bottom half.
  OpenGLGridMesh grid(*context_, 4, positions, 4, coordinates, 2, triangles);
  grid.render();
  std::vector<uint8_t> p = pixels();
  EXPECT_EQ(at(p, 3, 0)[2], 255);
  EXPECT_EQ(at(p, 3, kSize - 1)[2], 0);
  // Updates flip y (and z): the same positions now cover the top half, and the caller's
  // array is left as it was, so a second update gives the same mesh.
  for (int update = 0; update < 2; ++update) {
    framebuffer_->clear();
    // Here each array comes before its count, the reverse of the constructor's order.
    grid.update(positions, 4, coordinates, 4);
    EXPECT_EQ(positions[2].y, 0.0f);
    EXPECT_EQ(positions[0].y, -1.0f);
    grid.render();
    p = pixels();
    EXPECT_EQ(at(p, 3, 0)[2], 0) << "update " << update;
    EXPECT_EQ(at(p, 3, kSize - 1)[2], 255) << "update " << update;
  }

  // Without indices the order of the vertices matters: the strip zigzags between bottom and top,
  // so its two triangles fill the square.
  const FloatPoint3D strip[] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
  OpenGLArrayMesh array(*context_, 4, strip, 4, coordinates);
  framebuffer_->clear();
  array.render();
  p = pixels();
  EXPECT_EQ(at(p, 0, 0)[2], 255);
  EXPECT_EQ(at(p, kSize - 1, kSize - 1)[2], 255);
  // This kind of mesh cannot be changed after creation, and the message names the class that was
  // asked.
  EXPECT_EQ(raisedMessage([&] { array.update(strip, 4, coordinates, 4); }),
            "Mesh update unimplemented for class OpenGLArrayMesh");
}

TEST_F(DrawingTest, LinesAndPoints) {
  auto program = colorProgram(1, 1, 1, 1);
  auto renderer = context_->createRenderer();
  // Two connected segments along the bottom and the right pixel centres.
  const float c = 1.0f - 1.0f / kSize;
  // c is 1 - 1 / 8 = 0.875, the centre of pixel 7, since 7.5 * 2 / 8 - 1 = 0.875. The lines then
  // run through pixel centres and not along borders, where the covered row would be in doubt. The
  // points have two floats each, which is the 2 passed to drawLines.
  const float polyline[] = {-c, -c, c, -c, c, c};
  renderer->drawLines(polyline, 3, 2, 1.0f);
  std::vector<uint8_t> p = pixels();
  EXPECT_EQ(at(p, kSize / 2, 0)[0], 255);
  EXPECT_EQ(at(p, kSize - 1, kSize / 2)[0], 255);
  EXPECT_EQ(at(p, kSize / 2, kSize / 2)[0], 0);
  EXPECT_EQ(at(p, 0, kSize - 1)[0], 0);

  // A single point makes no line.
  framebuffer_->clear();
  // The same array is passed, but the count 1 stops the drawing before the second point.
  renderer->drawLines(polyline, 1, 2, 1.0f);
  p = pixels();
  for (size_t i = 0; i < p.size(); i += 4) EXPECT_EQ(p[i], 0);

  // Turns the pixel centre (2, 5) into clip coordinates: 2.5 * 2 / 8 - 1 = -0.375 and 5.5 * 2 / 8
  // - 1 = 0.375.
  const float point[] = {(2 + 0.5f) * 2 / kSize - 1, (5 + 0.5f) * 2 / kSize - 1, 0};
  renderer->drawPoints(point, 1, 3);
  p = pixels();
  EXPECT_EQ(at(p, 2, 5)[0], 255);
  // With a point size of 1 the neighbouring pixel must stay empty.
  EXPECT_EQ(at(p, 3, 5)[0], 0);
}

TEST_F(DrawingTest, BlendModes) {
  auto renderer = context_->createRenderer();
  struct Case {
    // A pointer to member lets the table name the context method that sets the mode.
    void (Context::*mode)();
    uint8_t clear[4];
    float source[4];
    uint8_t expected[4];
  };
  // Expected bytes from the blend equations; 1 step of tolerance for the rounding of
  // the unorm conversions.
  const Case cases[] = {
      {&Context::blendAdd, {64, 64, 64, 64}, {0.25f, 0.5f, 0.0f, 0.25f}, {128, 191, 64, 128}},
      {&Context::blendWhite, {128, 128, 128, 128}, {1.0f, 0.5f, 0.0f, 1.0f}, {255, 191, 128, 255}},
      // The target keeps its alpha of 0.5.
      {&Context::blendAlpha, {0, 0, 255, 128}, {1.0f, 0.0f, 0.0f, 0.25f}, {64, 0, 191, 128}},
      {&Context::disableBlend, {10, 20, 30, 40}, {1.0f, 0.0f, 0.0f, 0.25f}, {255, 0, 0, 64}},
  };
  // blendAdd sums both sides without weighting by alpha: 64 + 0.25 * 255 is about 128. blendWhite
  // moves the target towards white by the source value: 128 + 0.5 * (255 - 128) is about 191.
  // blendAlpha mixes by source alpha, so blue becomes 255 * 0.75, about 191. With blending off the
  // source replaces the target, alpha included.
  for (const Case& c : cases) {
    // The clear colour serves as the target side of the blend equation.
    framebuffer_->setClearColor(ColorRgba(c.clear[0], c.clear[1], c.clear[2], c.clear[3]));
    framebuffer_->clear();
    auto program = colorProgram(c.source[0], c.source[1], c.source[2], c.source[3]);
    (context_.get()->*c.mode)();
    renderer->drawQuad();
    // Switches blending off so that no mode outlives its own draw and reaches the next case.
    context_->disableBlend();
    const std::vector<uint8_t> p = pixels();
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(at(p, 3, 3)[ch], c.expected[ch], 1.0) << "channel " << ch;
  }
}

TEST_F(DrawingTest, ViewportTakesTheBoxAsGiven) {
  // The last two values arrive as GL's width and height, not as a right and a top edge. The
  // fixture's box from 0, 0 to kSize could not show the difference, as both readings agree there.
  context_->setViewport(IntBox2D::createFromValues(10, 20, 30, 40));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[1], 20);
  EXPECT_EQ(viewport[2], 30);
  EXPECT_EQ(viewport[3], 40);
}

}  // namespace
}  // namespace stelmar
