// Drawing into the OpenGL images: the matrix chain of a draw state, input binding,
// two-plane targets, lines, points and the context's meshes.
#include <vector>

#include "base/Debug.h"
#include "base/FloatTuple.h"
#include "base/Format.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLContext.h"
#include "gpu/opengl/OpenGLMesh.h"

namespace stelmar {

namespace {

// Focal lengths up to this (normalised by the target width) draw orthographically.
constexpr float kPerspectiveFocalLength = 0.0001f;

// The third row and column of the 3 x 3 matrix become the fourth here and z passes through
// unchanged, so the result acts on x, y and w. That lets drawTransforms apply it to clip
// coordinates.
FloatTransform3D embedTextureTransform(const FloatTransform2D& t) {
  return FloatTransform3D::create(t.a, t.b, 0.0f, t.c, t.d, t.e, 0.0f, t.f, 0.0f, 0.0f, 1.0f, 0.0f, t.g, t.h, 0.0f,
                                  t.i);
}

// Each path sets the blend state, the default included, so blending from an earlier draw cannot
// carry over.
void applyBlendMode(Context& context, BlendMode mode) {
  switch (mode) {
    case BlendMode::Add: context.blendAdd(); break;
    case BlendMode::White: context.blendWhite(); break;
    case BlendMode::Alpha: context.blendAlpha(); break;
    default: context.disableBlend(); break;
  }
}

// A half turn about the x axis, the same mapping as x in drawTransforms: (10, 20, -5) becomes (10,
// -20, 5). Two signs change together, so triangles keep their winding. The caller's array is
// changed in place, and a second run would undo the first. Null is skipped.
void flipToGl(FloatPoint3D* positions, int32_t count) {
  if (positions == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    positions[i] = FloatPoint3D{positions[i].x, -positions[i].y, -positions[i].z};
  }
}

// A mesh of the context whose GL objects are deleted on the context's thread, wherever
// the mesh is released.
class ContextMesh final : public Mesh {
 public:
  ContextMesh(OpenGLContext* context, std::unique_ptr<OpenGLMesh> mesh) : context_(context), mesh_(std::move(mesh)) {}
  // Hands the GL mesh over instead of letting the member's own destructor delete it on the
  // releasing thread.
  ~ContextMesh() override { context_->releaseOnOwnerThread(std::move(mesh_)); }

  void render() override { mesh_->render(); }
  void update(const FloatPoint3D* positions, int32_t positionCount, const FloatPoint2D* textureCoordinates,
              int32_t textureCoordinateCount) override {
    mesh_->update(positions, positionCount, textureCoordinates, textureCoordinateCount);
  }

 private:
  // Not owned. The destructor calls into it, so the context must outlive the mesh.
  OpenGLContext* context_;
  std::unique_ptr<OpenGLMesh> mesh_;
};

}  // namespace

// Matrices apply from right to left: a quad corner passes through the destination box, the state's
// transform, the projection and last the texture transform, which therefore moves clip-space
// vertices and not texture coordinates.
OpenGLImage::DrawTransforms OpenGLImage::drawTransforms(const DrawState& state, float width, float height) {
  const float w = width;
  const float h = height;
  const float f = state.focalLength();
  // Its own inverse, so x * m * x makes a matrix written for y down act on points with y up: a
  // shift of y by 10 becomes one by -10, the same move on the image.
  const FloatTransform3D x = FloatTransform3D::createScaling(1.0f, -1.0f, -1.0f);
  FloatTransform3D destination = FloatTransform3D::identity();
  FloatTransform3D stateTransform = FloatTransform3D::identity();
  // A mesh brings vertices in pixels, so both matrices stay identity and the state's destination
  // and transform do not affect it.
  if (state.mesh() == nullptr) {
    // The box is in fractions of the target. On a 200 x 100 target, a box at (0.5, 0) of size
    // (0.5, 1) gives l = 100 and bw = 100: the corner at x = -1 goes to -50, then -100, then 0,
    // and the one at x = 1 ends at 100, so the quad covers the right half.
    const FloatBox2D box = state.destination();
    const float l = box.leftTop.x * w;
    const float t = box.leftTop.y * h;
    const float bw = box.size.x * w;
    const float bh = box.size.y * h;
    // The quad's corners at -1 and 1 onto the destination box, in pixels from the
    // target's centre with y up, at depth -f w.
    destination = x * FloatTransform3D::createTranslation(l, t, f * w) * x *
                  FloatTransform3D::createTranslation((bw - w) / 2.0f, (h - bh) / 2.0f, 0.0f) *
                  FloatTransform3D::createScaling(bw / 2.0f, bh / 2.0f, 1.0f);
    stateTransform = x * FloatTransform3D::toPixelCoordinates(state.transform(), w, h) * x;
  }
  FloatTransform3D projection;
  if (f > kPerspectiveFocalLength) {
    // The divisor w becomes -z, so depth near ends at 1 and depth far at -1: with 1 and 3, z = -1
    // gives (-2 + 3) / 1 and z = -3 gives (-6 + 3) / 3. The planes must differ, and a quad the
    // state does not move is clipped unless f * w lies between them.
    const float n = state.nearPlane();
    const float far = state.farPlane();
    // At depth -f w this scales x by 2 / w and y by -2 / h, as the orthographic case.
    projection = FloatTransform3D::create(2.0f * f, 0.0f, 0.0f, 0.0f,  //
                                          0.0f, -2.0f * f * w / h, 0.0f, 0.0f,  //
                                          0.0f, 0.0f, (n + far) / (far - n), -1.0f,  //
                                          0.0f, 0.0f, 2.0f * far * n / (far - n), 0.0f);
  } else {
    // The z factor of 0 puts everything at one depth, so the near and far planes play no part. The
    // negative y factor sends the top edge, y = h / 2, to -1, which places the image's top row in
    // framebuffer row 0.
    projection = FloatTransform3D::createScaling(2.0f / w, -2.0f / h, 0.0f);
  }
  DrawTransforms out;
  out.vertex = embedTextureTransform(state.textureTransform()) * projection * stateTransform * destination;

  // A flip mirrors the input before the source box is taken from it. With left 0.1 and width 0.5,
  // coordinates 0 to 1 map to 0.1 to 0.6, or with flipX to 0.9 down to 0.4.
  const FloatBox2D source = state.source();
  const float sx = state.flipX() ? -1.0f : 1.0f;
  const float sy = state.flipY() ? -1.0f : 1.0f;
  out.textureCoordinate =
      FloatTransform3D::createTranslation((state.flipX() ? 1.0f : 0.0f) + sx * source.leftTop.x,
                                          (state.flipY() ? 1.0f : 0.0f) + sy * source.leftTop.y, 0.0f) *
      FloatTransform3D::createScaling(sx * source.size.x, sy * source.size.y, 1.0f);
  return out;
}

void OpenGLImage::draw(const DrawState& state) {
  openGLContext()->deletePending();
  Map* map = state.map() != nullptr ? state.map() : openGLContext()->mapFor(state.inputImage(), this);
  drawPass(state, map, framebuffer(), state.getLocalViewport());
}

// The matrices come from the full image size, whatever viewport is passed, so a smaller viewport
// shrinks the picture into itself rather than cropping it.
void OpenGLImage::drawPass(const DrawState& state, Map* map, FramebufferObjectBase& target, IntBox2D viewport) {
  OpenGLContext* context = openGLContext();
  Context& gl = context->glContext();
  Image* input = state.inputImage();
  gl.setViewport(viewport);
  const DrawTransforms transforms = drawTransforms(state, static_cast<float>(width()), static_cast<float>(height()));
  applyBlendMode(gl, state.blendMode());

  // The map holds what it is given for this draw only; the uploads go back to the
  // recycle queue when released below.
  Ref<Image> uploadedLuma;
  Ref<Image> uploadedChroma;
  bool bindsChroma = false;
  // The two-plane kinds are tested ahead of the general raster and GPU kinds. In the other order a
  // two-plane raster would be uploaded as one image and bound to texture0 alone.
  if (auto* yuvRaster = dynamic_cast<RasterYuv420Semiplanar*>(input)) {
    uploadedLuma = context->createImage(yuvRaster->luma().get());
    uploadedChroma = context->createImage(yuvRaster->chroma().get());
    map->setParameter("texture0", uploadedLuma.get());
    map->setParameter("texture1", uploadedChroma.get());
    bindsChroma = true;
  } else if (dynamic_cast<RasterImage*>(input) != nullptr) {
    uploadedLuma = context->createImage(input);
    map->setParameter("texture0", uploadedLuma.get());
  } else if (auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(input)) {
    map->setParameter("texture0", yuv->luma());
    map->setParameter("texture1", yuv->chroma());
    bindsChroma = true;
  } else if (dynamic_cast<GpuImage*>(input) != nullptr) {
    map->setParameter("texture0", input);
  } else if (input != nullptr) {
    // A null input raises no error: the map then reads the textures its owner has set, as in
    // convertPlanes.
    Debug::error(stelmar::format("draw~DrawState of %s cannot read a %s", className().c_str(), input->className().c_str()));
  }

  map->use(this, transforms.vertex, transforms.textureCoordinate);
  target.bind();
  if (state.mesh() != nullptr) {
    state.mesh()->render();
  } else {
    context->renderer().drawQuad();
  }
  target.unbind();
  // Without an input the textures belong to whoever set up the map, who clears them after the
  // draw.
  if (input != nullptr) {
    map->clearParameter("texture0");
    if (bindsChroma) map->clearParameter("texture1");
  }
}

namespace {

using ContextPolylineDraw = void (OpenGLContext::*)(const VectorList<FloatPoint2D>&, const FloatTransform3D&,
                                                    const Pen&);

// Lines and points alike: the whole image unblended, from its centred pixel
// coordinates to clip space.
void drawInPixels(OpenGLImage& image, ContextPolylineDraw draw, const VectorList<FloatPoint2D>& points,
                  const Pen& pen) {
  OpenGLContext* context = image.openGLContext();
  context->deletePending();
  FramebufferObjectBase& target = image.framebuffer();
  target.bind();
  // An earlier draw may have left a smaller viewport or blending switched on, so both are set
  // again here.
  context->glContext().setViewport(IntBox2D::createFromValues(0, 0, image.width(), image.height()));
  context->glContext().disableBlend();
  // The image's own transform applies first. In a 200 x 100 image, a point it takes to (100, 50)
  // lands at (1, -1) in clip space.
  const FloatTransform3D clip = FloatTransform3D::createScaling(2.0f / static_cast<float>(image.width()),
                                                                -2.0f / static_cast<float>(image.height()), 0.0f) *
                                image.transform();
  (context->*draw)(points, clip, pen);
  target.unbind();
}

}  // namespace

void OpenGLImage::drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  drawInPixels(*this, &OpenGLContext::drawLines, points, pen);
}

void OpenGLImage::drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  drawInPixels(*this, &OpenGLContext::drawPoints, points, pen);
}

namespace {

// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2. Alpha is not multiplied into the colours.
FloatTuple4 penColor(const Pen& pen) {
  const ColorRgba c = pen.color();
  return FloatTuple4{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                     static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

}  // namespace

// Draws into whatever framebuffer and viewport are set, which drawInPixels prepares. The matrix
// travels as the map's own parameter, so the two that use takes stay identity.
void OpenGLContext::drawLines(const VectorList<FloatPoint2D>& points, const FloatTransform3D& transform,
                              const Pen& pen) {
  Map* map = colorMap();
  map->setParameter("color", penColor(pen));
  map->setParameter("transform", transform);
  map->use(nullptr, FloatTransform3D::identity(), FloatTransform3D::identity());
  // The points are read as a flat run of floats, two to a point, so FloatPoint2D must stay two
  // packed floats.
  renderer_->drawLines(reinterpret_cast<const float*>(points.begin()), points.count(), 2, pen.width());
}

void OpenGLContext::drawPoints(const VectorList<FloatPoint2D>& points, const FloatTransform3D& transform,
                               const Pen& pen) {
  pointMap_->setParameter("color", penColor(pen));
  // Points get their size through the map, whereas the line width goes to the renderer.
  pointMap_->setParameter("pointSize", pen.width());
  pointMap_->setParameter("transform", transform);
  pointMap_->use(nullptr, FloatTransform3D::identity(), FloatTransform3D::identity());
  renderer_->drawPoints(reinterpret_cast<const float*>(points.begin()), points.count(), 2);
}

std::unique_ptr<Mesh> OpenGLContext::createMesh(int32_t vertexCount, FloatPoint3D* positions,
                                                int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates) {
  deletePending();
  // The caller gets its array back flipped, so passing it on to build a second mesh would turn
  // that one upside down.
  flipToGl(positions, vertexCount);
  return std::make_unique<ContextMesh>(this, std::make_unique<OpenGLArrayMesh>(*glContext_, vertexCount, positions,
                                                                              textureCoordinateCount,
                                                                              textureCoordinates));
}

// Vertices are numbered row by row, columns + 1 to a row. For 2 x 1 cells w is 3, and the second
// cell has a = 1 and yields (1, 2, 4) and (2, 5, 4). Both triangles of a cell wind the same way
// and share its diagonal.
std::vector<IntPoint3D> OpenGLContext::gridTriangles(int32_t columns, int32_t rows) {
  std::vector<IntPoint3D> triangles;
  if (columns <= 0 || rows <= 0) return triangles;
  const int32_t w = columns + 1;
  triangles.reserve(static_cast<size_t>(2) * static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int32_t j = 0; j < rows; ++j) {
    for (int32_t i = 0; i < columns; ++i) {
      const int32_t a = j * w + i;
      triangles.push_back(IntPoint3D{a, a + 1, a + w});
      triangles.push_back(IntPoint3D{a + 1, a + w + 1, a + w});
    }
  }
  return triangles;
}

std::unique_ptr<Mesh> OpenGLContext::createGridMesh(int32_t columns, int32_t rows, int32_t vertexCount,
                                                    FloatPoint3D* positions, int32_t textureCoordinateCount,
                                                    const FloatPoint2D* textureCoordinates) {
  deletePending();
  // Bounded so that the vertex count below cannot overflow; far beyond any warp mesh.
  constexpr int32_t kMaxCells = 1 << 14;
  if (columns <= 0 || rows <= 0 || columns > kMaxCells || rows > kMaxCells) {
    Debug::error(format("createGridMesh needs 1 to %d columns and rows of cells, not %d x %d", kMaxCells, columns,
                        rows));
  }
  // The product is taken in 64 bits. 2 x 1 cells need 3 * 2 = 6 vertices; a larger count is
  // accepted, and the triangles leave the extra ones unused.
  if (int64_t{columns + 1} * (rows + 1) > vertexCount) {
    Debug::error(format("createGridMesh of %d x %d cells needs %d vertices, got %d", columns, rows,
                        (columns + 1) * (rows + 1), vertexCount));
  }
  flipToGl(positions, vertexCount);
  // At the largest grid this is 2 * 2^14 * 2^14 = 2^29 triangles, so the cast of the count to
  // int32_t below holds. The list itself lives only until this method returns.
  const std::vector<IntPoint3D> triangles = gridTriangles(columns, rows);
  return std::make_unique<ContextMesh>(
      this, std::make_unique<OpenGLGridMesh>(*glContext_, vertexCount, positions, textureCoordinateCount,
                                             textureCoordinates, static_cast<int32_t>(triangles.size()),
                                             triangles.data()));
}

void GpuYuv420Semiplanar::draw(const DrawState& state) {
  Image* input = state.inputImage();
  // Keeps the upload alive until both planes are drawn, since input only borrows it.
  Ref<Image> uploaded;
  if (dynamic_cast<RasterYuv420Semiplanar*>(input) != nullptr) {
    // Drawn plane by plane from the raster, the chroma plane would read its luma.
    uploaded = context()->createImage(input);
    input = uploaded.get();
  }
  const IntBox2D viewport = state.viewport();
  DrawState lumaState = state.setTarget(luma_.get());
  // Chroma has half the resolution, so its viewport is halved in position and size: (20, 10) with
  // 100 x 60 becomes (10, 5) with 50 x 30.
  DrawState chromaState =
      state.setTarget(chroma_.get())
          .setViewport(IntBox2D::createFromValues(viewport.leftTop.x / 2, viewport.leftTop.y / 2, viewport.size.x / 2,
                                                  viewport.size.y / 2));
  // Plane goes to plane, for an upload from above as well. An input of another kind stays whole in
  // both states.
  if (auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(input)) {
    lumaState = lumaState.setInputImage(yuv->luma());
    chromaState = chromaState.setInputImage(yuv->chroma());
  }
  lumaState.draw();
  chromaState.draw();
}

namespace {

// The draw state has no input image, so drawPass neither binds nor clears textures. Both are done
// here, and clearing keeps the context's map from holding on to the planes.
Ref<Image> convertPlanes(GpuContext* context, Ref<Image> target, GpuImage* luma, GpuImage* chroma) {
  Map* map = context->yuvToRgbaMap();
  map->setParameter("texture0", luma);
  map->setParameter("texture1", chroma);
  DrawState::create(target.get()).setMap(map).draw();
  map->clearParameter("texture0");
  map->clearParameter("texture1");
  return target;
}

}  // namespace

Ref<Image> GpuYuv420Semiplanar::toRgb() {
  return convertPlanes(context(), context()->createRgb(size()), luma_.get(), chroma_.get());
}

Ref<Image> GpuYuv420Semiplanar::toRgba() {
  return convertPlanes(context(), context()->createRgba(size()), luma_.get(), chroma_.get());
}

}  // namespace stelmar
