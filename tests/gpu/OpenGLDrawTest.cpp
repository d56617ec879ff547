// Drawing into OpenGL images through draw states, maps and meshes, on a real EGL
// context (Mesa llvmpipe here).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "base/FloatTuple.h"
#include "base/HeapVector.h"
#include "base/Vector.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/ContextShaders.h"
#include "gpu/OpenGLContext.h"
#include "gpu/opengl/OpenGLVolume.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/ToRasterMonochrome.h"

namespace stelmar {
namespace {

class OpenGLDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    context_ = OpenGLContext::create(nullptr);
  }
  // The images first: a context outlives the images it made.
  void TearDown() override {
    images_.clear();
    context_.reset();
  }

  OpenGLImage& rgba(int32_t width, int32_t height, ColorRgba fill) {
    images_.push_back(context_->createRgba({width, height}));
    images_.back()->fill(fill);
    return static_cast<OpenGLImage&>(*images_.back());
  }
  static Ref<RasterRgba> readBack(Image& image) {
    Ref<RasterImage> raster = static_cast<GpuImage&>(image).toRaster();
    return Ref<RasterRgba>::share(dynamic_cast<RasterRgba*>(raster.get()));
  }

  std::unique_ptr<OpenGLContext> context_;
  std::vector<Ref<Image>> images_;
};

// Every pixel different from its neighbours in every channel.
Ref<RasterRgba> pattern(int32_t width, int32_t height) {
  Ref<RasterRgba> raster = RasterRgba::create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = raster->row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 5 + 3);
      p[2] = static_cast<uint8_t>(x * 3 + y * 11);
      p[3] = 255;
    }
  }
  return raster;
}

const uint8_t* pixel(const RasterRgba& raster, int32_t x, int32_t y) { return raster.row(y) + 4 * x; }

// Clip coordinates of a point through a 4 x 4 transform, divided by w.
FloatPoint2D project(const FloatTransform3D& t, float x, float y, float z) {
  auto g = [&t](int32_t column, int32_t row) { return FloatTransform3D::get(t, column, row); };
  const float cx = g(0, 0) * x + g(1, 0) * y + g(2, 0) * z + g(3, 0);
  const float cy = g(0, 1) * x + g(1, 1) * y + g(2, 1) * z + g(3, 1);
  const float cw = g(0, 3) * x + g(1, 3) * y + g(2, 3) * z + g(3, 3);
  return FloatPoint2D{cx / cw, cy / cw};
}

TEST_F(OpenGLDrawTest, DefaultStatePutsTheTextureOriginOnTheFirstRowAndReadsBackUnflipped) {
  const OpenGLImage::DrawTransforms t = OpenGLImage::drawTransforms(DrawState(), 100.0f, 50.0f);
  // The quad corner with texture coordinate (0, 0) is the vertex (-1, 1).
  const FloatPoint2D corner = project(t.vertex, -1.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(corner.x, -1.0f);
  EXPECT_FLOAT_EQ(corner.y, -1.0f);
  const FloatPoint2D opposite = project(t.vertex, 1.0f, -1.0f, 0.0f);
  EXPECT_FLOAT_EQ(opposite.x, 1.0f);
  EXPECT_FLOAT_EQ(opposite.y, 1.0f);

  Ref<RasterRgba> source = pattern(37, 23);
  OpenGLImage& target = rgba(37, 23, ColorRgba(0, 0, 0, 0));
  DrawState::create(&target).setInputImage(source.get()).draw();
  Ref<RasterRgba> back = readBack(target);
  for (int32_t y = 0; y < 23; ++y) {
    ASSERT_EQ(0, std::memcmp(back->row(y), source->row(y), 37 * 4)) << "row " << y;
  }
  // The upload went back to the queue after the draw.
  EXPECT_EQ(context_->takeRecycled<OpenGLRgba>({37, 23}) != nullptr, true);
}

// Just above the orthographic threshold the perspective matrix places a mesh-less quad
// where the orthographic scaling does, for every destination, transform and texture
// transform; the draws then agree pixel for pixel.
TEST_F(OpenGLDrawTest, PerspectiveJustAboveTheThresholdPlacesTheQuadLikeTheOrthographicScaling) {
  const DrawState base = DrawState()
                             .setDestination(FloatBox2D::createFromValues(0.1f, 0.2f, 0.5f, 0.6f))
                             .setTransform(FloatTransform3D::createRotationZ(0.3f));
  const OpenGLImage::DrawTransforms ortho = OpenGLImage::drawTransforms(base.setFocalLength(0.0001f), 100.0f, 60.0f);
  const OpenGLImage::DrawTransforms perspective =
      OpenGLImage::drawTransforms(base.setFocalLength(0.00011f), 100.0f, 60.0f);
  EXPECT_EQ(FloatTransform3D::get(ortho.vertex, 2, 3), 0.0f);  // no perspective divide
  EXPECT_EQ(FloatTransform3D::get(perspective.vertex, 2, 3), -1.0f);
  for (const FloatPoint2D c : {FloatPoint2D{-1, -1}, FloatPoint2D{-1, 1}, FloatPoint2D{1, -1}, FloatPoint2D{1, 1}}) {
    const FloatPoint2D a = project(ortho.vertex, c.x, c.y, 0.0f);
    const FloatPoint2D b = project(perspective.vertex, c.x, c.y, 0.0f);
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
  }
  // 100 wide: the quad's depth f w = 0.011 lies beyond the default near plane 0.01.
  Ref<RasterRgba> source = pattern(100, 60);
  OpenGLImage& first = rgba(100, 60, ColorRgba(0, 0, 0, 255));
  OpenGLImage& second = rgba(100, 60, ColorRgba(0, 0, 0, 255));
  base.setTarget(&first).setInputImage(source.get()).setFocalLength(0.0001f).draw();
  base.setTarget(&second).setInputImage(source.get()).setFocalLength(0.00011f).draw();
  Ref<RasterRgba> a = readBack(first);
  Ref<RasterRgba> b = readBack(second);
  int32_t differing = 0;
  for (int32_t y = 0; y < 60; ++y) differing += std::memcmp(a->row(y), b->row(y), 100 * 4) != 0;
  // Rasterisation may flip a pixel on an edge that lies exactly through its centre.
  EXPECT_LE(differing, 2);
}

TEST_F(OpenGLDrawTest, DestinationFlipAndBlendModes) {
  Ref<RasterRgba> white = RasterRgba::create(4, 4);
  white->fill(ColorRgba(255, 255, 255, 255));
  OpenGLImage& half = rgba(100, 50, ColorRgba(0, 0, 0, 255));
  DrawState::create(&half).setInputImage(white.get()).setDestination(FloatBox2D::createFromValues(0.5f, 0, 0.5f, 1)).draw();
  Ref<RasterRgba> back = readBack(half);
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(pixel(*back, x, y)[0], x < 50 ? 0 : 255) << x << ", " << y;
  }

  Ref<RasterRgba> source = pattern(30, 10);
  OpenGLImage& flipped = rgba(30, 10, ColorRgba(0, 0, 0, 0));
  DrawState::create(&flipped).setInputImage(source.get()).setFlipX(true).draw();
  back = readBack(flipped);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      ASSERT_EQ(0, std::memcmp(pixel(*back, x, y), pixel(*source, 29 - x, y), 4)) << x << ", " << y;
    }
  }

  // Half-transparent red over opaque blue: only the blend modes 1 to 3 mix.
  Ref<RasterRgba> red = RasterRgba::create(2, 2);
  red->fill(ColorRgba(255, 0, 0, 128));
  struct Case {
    int32_t mode;
    bool blends;
  };
  for (const Case c : {Case{0, false}, Case{3, true}, Case{7, false}}) {
    OpenGLImage& target = rgba(8, 8, ColorRgba(0, 0, 255, 255));
    DrawState::create(&target).setInputImage(red.get()).setBlendMode(static_cast<BlendMode>(c.mode)).draw();
    Ref<RasterRgba> read = readBack(target);
    const uint8_t* p = pixel(*read, 4, 4);
    if (c.blends) {
      EXPECT_NEAR(p[0], 128, 1) << c.mode;
      EXPECT_NEAR(p[2], 127, 1) << c.mode;
    } else {
      EXPECT_EQ(p[0], 255) << c.mode;
      EXPECT_EQ(p[2], 0) << c.mode;
      EXPECT_EQ(p[3], 128) << c.mode;
    }
  }
}

// The chroma plane draws with the viewport halved by integer division: (0, 0, 641, 481)
// becomes (0, 0, 320, 240), all of the 320 x 240 plane; an odd viewport off the origin
// shows the truncation at each edge.
TEST_F(OpenGLDrawTest, YuvTargetsDrawTheChromaPlaneWithTheHalvedViewport) {
  struct Case {
    IntBox2D viewport;
    IntBox2D chroma;
  };
  Ref<RasterYuv420Semiplanar> grey = RasterYuv420Semiplanar::create(641, 481);
  grey->fill(ColorRgba(128, 128, 128, 255));
  for (const Case c : {Case{IntBox2D::createFromValues(0, 0, 641, 481), IntBox2D::createFromValues(0, 0, 320, 240)},
                       Case{IntBox2D::createFromValues(3, 5, 101, 61), IntBox2D::createFromValues(1, 2, 50, 30)}}) {
    Ref<Image> target = context_->createYuv420Semiplanar({641, 481});
    auto& yuv = static_cast<GpuYuv420Semiplanar&>(*target);
    ASSERT_EQ(yuv.chroma()->width(), 320);
    ASSERT_EQ(yuv.chroma()->height(), 240);
    yuv.luma()->fill(ColorRgba(0, 0, 0, 255));
    yuv.chroma()->fill(ColorRgba(0, 0, 0, 255));
    DrawState::create(target.get()).setInputImage(grey.get()).setViewport(c.viewport).draw();
    Ref<RasterImage> back = yuv.chroma()->toRaster();
    auto& chroma = static_cast<RasterUv&>(*back);
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        const bool inside = x >= c.chroma.leftTop.x && x < c.chroma.leftTop.x + c.chroma.size.x &&
                            y >= c.chroma.leftTop.y && y < c.chroma.leftTop.y + c.chroma.size.y;
        ASSERT_EQ(chroma.row(y)[2 * x], inside ? grey->chroma()->row(0)[0] : 0) << x << ", " << y;
      }
    }
    // The luma plane gets its own, untruncated viewport, and its own plane's bytes.
    Ref<RasterImage> luma = yuv.luma()->toRasterDefault();
    const auto& lumaRaster = static_cast<RasterMonochrome&>(*luma);
    EXPECT_EQ(lumaRaster.row(c.viewport.leftTop.y)[c.viewport.leftTop.x], grey->luma()->row(0)[0]);
    EXPECT_EQ(lumaRaster.row(c.viewport.leftTop.y + c.viewport.size.y - 1)[c.viewport.leftTop.x + c.viewport.size.x - 1],
              grey->luma()->row(0)[0]);
  }
}

// 8-bit targets hold the exact results to within one step of rounding.
TEST_F(OpenGLDrawTest, ColourConversionMaps) {
  Ref<RasterYuv420Semiplanar> mid = RasterYuv420Semiplanar::create(4, 4);
  mid->luma()->fill(ColorRgba(128, 0, 0, 255));
  mid->chroma()->fill(ColorRgba(128, 128, 0, 255));
  OpenGLImage& rgbaTarget = rgba(4, 4, ColorRgba(0, 0, 0, 0));
  const int32_t queued = context_->recycledCount();
  DrawState::create(&rgbaTarget).setInputImage(mid.get()).setMap(context_->yuvToRgbaMap()).draw();
  // Both planes were uploaded for the draw and went back to the queue after it.
  EXPECT_EQ(context_->recycledCount(), queued + 2);
  Ref<RasterRgba> read = readBack(rgbaTarget);
  const uint8_t* p = pixel(*read, 1, 1);
  // Eight bits hold no 0.5: the nearest input (128, 128, 128) is 0.502 each, whose
  // chroma lies 0.002 off centre: (0.505, 0.500, 0.505) comes out, within a step of
  // the grey the midpoint maps to.
  EXPECT_NEAR(p[0], 129, 1);
  EXPECT_NEAR(p[1], 127, 1);
  EXPECT_NEAR(p[2], 129, 1);
  EXPECT_EQ(p[3], 255);

  // Distinct planes: luma from texture0, chroma from texture1.
  Ref<RasterYuv420Semiplanar> colour = RasterYuv420Semiplanar::create(4, 4);
  colour->luma()->fill(ColorRgba(150, 0, 0, 255));
  colour->chroma()->fill(ColorRgba(90, 170, 0, 255));
  DrawState::create(&rgbaTarget).setInputImage(colour.get()).setMap(context_->yuvToRgbaMap()).draw();
  read = readBack(rgbaTarget);
  p = pixel(*read, 2, 2);
  const double y = 150 / 255.0;
  const double u = 90 / 255.0 - 0.5;
  const double v = 170 / 255.0 - 0.5;
  EXPECT_NEAR(p[0], 255 * (y + 1.402 * v), 1.0);
  EXPECT_NEAR(p[1], 255 * (y - 0.344136 * u - 0.714136 * v), 1.0);
  EXPECT_NEAR(p[2], 255 * (y + 1.772 * u), 1.0);

  Ref<RasterRgba> white = RasterRgba::create(4, 4);
  white->fill(ColorRgba(255, 255, 255, 255));
  OpenGLImage& yuva = rgba(4, 4, ColorRgba(0, 0, 0, 0));
  DrawState::create(&yuva).setInputImage(white.get()).setMap(context_->rgbaToYuvaMap()).draw();
  read = readBack(yuva);
  p = pixel(*read, 0, 0);
  EXPECT_EQ(p[0], 255);
  EXPECT_NEAR(p[1], 128, 1);  // 0.5 lands between two steps
  EXPECT_NEAR(p[2], 128, 1);
  EXPECT_EQ(p[3], 255);
  OpenGLImage& uv = rgba(4, 4, ColorRgba(0, 0, 0, 0));
  DrawState::create(&uv).setInputImage(white.get()).setMap(context_->rgbaToUvMap()).draw();
  read = readBack(uv);
  p = pixel(*read, 3, 3);
  EXPECT_NEAR(p[0], 128, 1);
  EXPECT_NEAR(p[1], 128, 1);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 255);

  // The two-plane image's own conversions go through the same map.
  Ref<Image> planes = context_->createImage(colour.get());
  Ref<Image> converted = static_cast<GpuYuv420Semiplanar&>(*planes).toRgba();
  read = readBack(*converted);
  const uint8_t* q = pixel(*read, 1, 1);
  EXPECT_NEAR(q[0], 255 * (y + 1.402 * v), 1.0);
  EXPECT_NEAR(q[2], 255 * (y + 1.772 * u), 1.0);
  EXPECT_NE(dynamic_cast<OpenGLRgb*>(static_cast<GpuYuv420Semiplanar&>(*planes).toRgb().get()), nullptr);
}

TEST_F(OpenGLDrawTest, GridMeshesAreTwoTrianglesACellAndDrawWhereTheirVerticesAre) {
  const std::vector<IntPoint3D> triangles = OpenGLContext::gridTriangles(2, 1);
  const std::vector<IntPoint3D> expected = {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}};
  ASSERT_EQ(triangles.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(triangles[i].x, expected[i].x);
    EXPECT_EQ(triangles[i].y, expected[i].y);
    EXPECT_EQ(triangles[i].z, expected[i].z);
  }

  // A 2 x 1 grid over the whole 40 x 20 target at depth f w draws the input unchanged;
  // the caller's positions come back in GL's convention.
  const float f = 2.0f;
  std::vector<FloatPoint3D> positions;
  std::vector<FloatPoint2D> coordinates;
  for (int32_t j = 0; j <= 1; ++j) {
    for (int32_t i = 0; i <= 2; ++i) {
      positions.push_back({-20.0f + 20.0f * i, -10.0f + 20.0f * j, f * 40.0f});
      coordinates.push_back({i / 2.0f, static_cast<float>(j)});
    }
  }
  std::unique_ptr<Mesh> mesh =
      context_->createGridMesh(2, 1, 6, positions.data(), 6, coordinates.data());
  EXPECT_FLOAT_EQ(positions[5].y, -10.0f);
  EXPECT_FLOAT_EQ(positions[5].z, -80.0f);
  Ref<RasterRgba> source = pattern(40, 20);
  OpenGLImage& target = rgba(40, 20, ColorRgba(0, 0, 0, 0));
  DrawState::create(&target).setInputImage(source.get()).setMesh(mesh.get()).setFocalLength(f).draw();
  Ref<RasterRgba> back = readBack(target);
  for (int32_t y = 0; y < 20; ++y) ASSERT_EQ(0, std::memcmp(back->row(y), source->row(y), 40 * 4)) << "row " << y;

  EXPECT_RAISES(context_->createGridMesh(2, 1, 5, positions.data(), 5, coordinates.data()),
                "createGridMesh of 2 x 1 cells needs 6 vertices, got 5");
  EXPECT_RAISES(context_->createGridMesh(0, 1, 6, positions.data(), 6, coordinates.data()),
                "createGridMesh needs 1 to 16384 columns and rows of cells, not 0 x 1");
}

TEST_F(OpenGLDrawTest, PackingWithPaddingSetsItsOffsetAsAShareOfTheRow) {
  Ref<RasterUv> raster = RasterUv::create(100, 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 200; ++x) raster->row(y)[x] = static_cast<uint8_t>(x + 60 * y);
  }
  Ref<Image> uv = context_->createImage(raster.get());
  OpenGLImage& target = rgba(100, 3, ColorRgba(0, 0, 0, 0));
  context_->packToRgba(&static_cast<OpenGLImage&>(*uv), &target, IntBox2D::createFromValues(0, 0, 100, 3), 8);
  const auto* offset = context_->paddedPackTwoMap().getParameterEntry("paddingOffset")->as<float>();
  ASSERT_NE(offset, nullptr);
  EXPECT_FLOAT_EQ(*offset, 0.02f);
  // 8 bytes of padding are 4 texels: each row starts with the row's last 4 texels
  // ("rowUnit" 0 keeps them on the same row), then texel 0.
  Ref<RasterRgba> back = readBack(target);
  for (int32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(back->row(y)[0], raster->row(y)[2 * 96]) << y;
    EXPECT_EQ(back->row(y)[8], raster->row(y)[0]) << y;
    EXPECT_EQ(back->row(y)[9], raster->row(y)[1]) << y;
  }
  // The packed image is no longer held by the map.
  EXPECT_EQ(context_->paddedPackTwoMap().getParameterEntry("texture0"), nullptr);
}

TEST_F(OpenGLDrawTest, LinesAndPointsLandOnTheirPixels) {
  OpenGLImage& target = rgba(32, 16, ColorRgba(0, 0, 0, 255));
  VectorList<FloatPoint2D> line;
  // Row 12 from the top is y = 12.5 - 8 from the centre.
  line.add(FloatPoint2D{-16.0f, 4.5f});
  line.add(FloatPoint2D{16.0f, 4.5f});
  target.drawLines(line, Pen(ColorRgba(255, 0, 0, 255), 1.0f));
  VectorList<FloatPoint2D> points;
  points.add(FloatPoint2D{-12.0f, -4.0f});  // the 2 x 2 block of columns 3, 4 and rows 3, 4
  target.drawPoints(points, Pen(ColorRgba(0, 255, 0, 255), 2.0f));
  Ref<RasterRgba> back = readBack(target);
  for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(pixel(*back, x, 12)[0], 255) << x;
  EXPECT_EQ(pixel(*back, 5, 11)[0], 0);
  EXPECT_EQ(pixel(*back, 3, 3)[1], 255);
  EXPECT_EQ(pixel(*back, 4, 4)[1], 255);
  EXPECT_EQ(pixel(*back, 6, 6)[1], 0);

  // A two-plane image draws the luma line at full and the chroma line at half scale.
  Ref<Image> yuv = context_->createYuv420Semiplanar({32, 16});
  yuv->fill(ColorRgba(0, 0, 0, 255));
  const ColorRgba red(255, 0, 0, 255);
  yuv->drawLines(line, Pen(red, 2.0f));
  Ref<RasterImage> raster = static_cast<GpuImage&>(*yuv).toRaster();
  auto& planes = static_cast<RasterYuv420Semiplanar&>(*raster);
  const ColorYuv expected = red.toColorYuv();
  EXPECT_EQ(planes.luma()->row(12)[10], expected.y);
  EXPECT_EQ(planes.chroma()->row(6)[20], expected.u);
  EXPECT_EQ(planes.chroma()->row(6)[21], expected.v);
  EXPECT_EQ(planes.chroma()->row(1)[20], ColorRgba(0, 0, 0, 255).toColorYuv().u);
}

TEST_F(OpenGLDrawTest, ResizeCopyAndReadBackToMonochrome) {
  Ref<RasterRgba> source = pattern(16, 8);
  Ref<Image> image = context_->createImage(source.get());
  Ref<Image> copy = image->copy();
  EXPECT_NE(copy.get(), image.get());
  Ref<RasterRgba> back = readBack(*copy);
  for (int32_t y = 0; y < 8; ++y) ASSERT_EQ(0, std::memcmp(back->row(y), source->row(y), 16 * 4));
  Ref<Image> small = image->resizeTo({8, 4});
  EXPECT_NE(dynamic_cast<OpenGLRgba*>(small.get()), nullptr);
  EXPECT_EQ(small->width(), 8);

}

// The monochrome filter reads GPU content back itself. The frames are those of render
// mode 0: each raster as the upload stage makes it a GPU image. Eight-bit textures read
// back exactly what was uploaded, so the monochrome bytes must equal the CPU frame's to
// the byte; an odd size puts the read-back's row packing to the test.
TEST_F(OpenGLDrawTest, MonochromeFilterConvertsGpuFramesAsItConvertsTheirRasters) {
  Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::create(17, 9);
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 17; ++x) yuv->luma()->row(y)[x] = static_cast<uint8_t>(x * 13 + y * 29);
  }
  Ref<RasterImage> rasters[] = {pattern(17, 9), yuv, RasterMonochrome::convertFrom(pattern(17, 9).get())};
  ToRasterMonochrome filter;
  for (const Ref<RasterImage>& raster : rasters) {
    SCOPED_TRACE(raster->className());
    const Frame cpu = filter.apply(Frame::fromImage(nullptr, raster.get()));
    Ref<Image> uploaded = context_->createImage(raster.get());
    ASSERT_NE(dynamic_cast<GpuImage*>(uploaded.get()), nullptr);
    const Frame gpu = filter.apply(Frame::fromImage(nullptr, uploaded.get()));
    auto* expected = dynamic_cast<RasterMonochrome*>(cpu.getContent());
    auto* converted = dynamic_cast<RasterMonochrome*>(gpu.getContent());
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(converted, nullptr);
    ASSERT_EQ(converted->size(), expected->size());
    for (int32_t y = 0; y < 9; ++y) EXPECT_EQ(0, std::memcmp(converted->row(y), expected->row(y), 17)) << "row " << y;
  }
}

// A map holds its images: released by their creator before the draw, they are read
// while the draw runs and go back to the queue when the map lets go.
TEST_F(OpenGLDrawTest, AMapHoldsItsImagesUntilItLetsGo) {
  std::unique_ptr<OpenGLQuadMap> map = OpenGLQuadMap::create(ContextShaders::copyFragment, context_.get());
  Ref<RasterRgba> red = RasterRgba::create(4, 4);
  red->fill(ColorRgba(200, 10, 20, 255));
  Ref<Image> image = context_->createImage(red.get());
  map->setParameter("texture0", image.get());
  map->setParameter("texture0", image.get());  // set again: still one hold
  image.reset();
  EXPECT_EQ(context_->recycledCount(), 0);
  OpenGLImage& target = rgba(4, 4, ColorRgba(0, 0, 0, 0));
  DrawState::create(&target).setMap(map.get()).draw();
  EXPECT_EQ(pixel(*readBack(target), 2, 2)[0], 200);
  const int32_t queued = context_->recycledCount();
  map->clearParameter("texture0");
  EXPECT_EQ(context_->recycledCount(), queued + 1);
}

struct Unbindable {};

TEST_F(OpenGLDrawTest, UniformValuesOfEveryKind) {
  std::unique_ptr<OpenGLMap> map = OpenGLMap::create(ContextShaders::pointVertex, ContextShaders::colorFragment,
                                                     context_.get());
  map->setParameter("color", ColorRgba(255, 128, 0, 255));
  map->use(nullptr, FloatTransform3D::identity(), FloatTransform3D::identity());
  GLfloat v[4] = {};
  auto* program = dynamic_cast<ShaderProgram*>(&map->program());
  ASSERT_NE(program, nullptr);
  glGetUniformfv(program->program(), glGetUniformLocation(program->program(), "color"), v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);

  // Two images and a volume take units 0, 1 and 2 in the order they are set.
  Ref<Image> a = context_->createRgba({2, 2});
  Ref<Image> b = context_->createMonochrome({2, 2});
  const uint8_t voxels[8] = {};
  OpenGLVolume volume(context_->glContext(), 2, 2, 2, voxels);
  std::unique_ptr<OpenGLMap> sampler = OpenGLMap::create(ContextShaders::quadVertex, ContextShaders::copyFragment,
                                                         context_.get());
  sampler->setParameter("a", a.get());
  sampler->setParameter("b", b.get());
  sampler->setParameter("c", &volume);
  int32_t unit = 0;
  sampler->program().useProgram();
  sampler->forEachParameter([&](const std::string& key, const ParameterEntry& entry) {
    sampler->setUniformValue(key, entry, &unit);
  });
  EXPECT_EQ(unit, 3);

  struct Refused {
    const char* name;
    std::function<void(OpenGLMap&)> set;
    std::string message;
  };
  HeapVector<double> doubles(4, false);
  Unbindable unbindable;
  Ref<RasterRgba> raster = RasterRgba::create(1, 1);
  const std::vector<Refused> refused = {
      {"boxed double", [](OpenGLMap& m) { m.setParameter("x", 1.0); }, "Invalid cover type in OpenGLMap use!"},
      {"double array", [&](OpenGLMap& m) { m.setParameter("x", static_cast<Vector<double>*>(&doubles)); }, "Invalid Vector type in OpenGLMap use"},
      {"other object", [&](OpenGLMap& m) { m.setParameter("x", &unbindable); },
       "Invalid object type in OpenGLMap useProgram: Unbindable"},
      {"raster", [&](OpenGLMap& m) { m.setParameter("x", raster.get()); },
       "Invalid object type in OpenGLMap useProgram: RasterRgba"},
  };
  for (const Refused& r : refused) {
    std::unique_ptr<OpenGLMap> m = OpenGLMap::create(ContextShaders::pointVertex, ContextShaders::colorFragment,
                                                     context_.get());
    r.set(*m);
    EXPECT_EQ(raisedMessage([&] { m->use(nullptr, FloatTransform3D::identity(), FloatTransform3D::identity()); }),
              r.message)
        << r.name;
  }
  EXPECT_RAISES(OpenGLMap::create(nullptr, ContextShaders::colorFragment, context_.get()),
                "Vertex or fragment shader source not set");

  // A float array uploads its whole capacity.
  HeapVector<float> floats(8, false);
  map->setParameter("unused", static_cast<Vector<float>*>(&floats));
  map->use(nullptr, FloatTransform3D::identity(), FloatTransform3D::identity());
}

TEST_F(OpenGLDrawTest, FencedImageFutureWaitsForItsFence) {
  Ref<RasterRgba> raster = RasterRgba::create(1, 1);
  FencedImageFuture future(raster, context_->fence());
  EXPECT_TRUE(future.waitFor(TimeSpan::maximum()));
  Ref<RasterImage> out;
  future.result(&out, nullptr);
  EXPECT_EQ(out.get(), raster.get());
}

// GL objects released on a thread where the context is not current wait for the
// context's own thread: deleting them there would go to no context (or another one).
TEST_F(OpenGLDrawTest, MapsAndMeshesReleasedOnAnotherThreadAreDeletedOnTheContextsThread) {
  std::unique_ptr<OpenGLMap> map = OpenGLMap::create(ContextShaders::quadVertex, ContextShaders::copyFragment,
                                                     context_.get());
  const GLuint program = static_cast<ShaderProgram&>(map->program()).program();
  FloatPoint3D positions[4] = {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
  const FloatPoint2D coordinates[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  std::unique_ptr<Mesh> mesh = context_->createGridMesh(1, 1, 4, positions, 4, coordinates);
  std::unique_ptr<Mesh> strip = context_->createMesh(4, positions, 4, coordinates);
  std::thread([&] {
    map.reset();
    mesh.reset();
    strip.reset();
  }).join();
  EXPECT_EQ(context_->pendingReleaseCount(), 3);
  EXPECT_TRUE(glIsProgram(program));
  context_->fence()->wait();
  EXPECT_EQ(context_->pendingReleaseCount(), 0);
  EXPECT_FALSE(glIsProgram(program));
}

TEST_F(OpenGLDrawTest, CrossThreadReleaseOfMapsMeshesAndImagesWhileTheOwnerDrawsStress) {
  constexpr int32_t kThreads = 4;
  constexpr int32_t kRounds = 20;
  Ref<RasterRgba> source = pattern(8, 8);
  OpenGLImage& target = rgba(8, 8, ColorRgba(0, 0, 0, 0));
  for (int32_t round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<OpenGLMap>> maps;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<Ref<Image>> images;
    for (int32_t t = 0; t < kThreads; ++t) {
      maps.push_back(OpenGLQuadMap::create(ContextShaders::copyFragment, context_.get()));
      FloatPoint3D positions[4] = {{-4, -4, 8}, {4, -4, 8}, {-4, 4, 8}, {4, 4, 8}};
      const FloatPoint2D coordinates[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      meshes.push_back(context_->createGridMesh(1, 1, 4, positions, 4, coordinates));
      images.push_back(context_->createRgba({t + 1, round + 1}));
      maps.back()->setParameter("texture0", images.back().get());
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        maps[static_cast<size_t>(t)].reset();
        meshes[static_cast<size_t>(t)].reset();
        images[static_cast<size_t>(t)].reset();
      });
    }
    go.store(true);
    // The owner keeps creating and drawing, which deletes what has arrived so far.
    for (int32_t i = 0; i < 5; ++i) DrawState::create(&target).setInputImage(source.get()).draw();
    for (std::thread& thread : threads) thread.join();
    context_->deletePending();
    EXPECT_EQ(context_->pendingReleaseCount(), 0);
  }
  EXPECT_EQ(pixel(*readBack(target), 7, 7)[0], pixel(*source, 7, 7)[0]);
}

}  // namespace
}  // namespace stelmar
