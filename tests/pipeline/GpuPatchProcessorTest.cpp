// The GPU warp: mesh warpers drawing through the GPU patch processor on a real EGL
// context, against the CPU render mode's grid warper, and the OpenGL output stage.
#include "pipeline/GpuImagePatchProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "camera/CameraWarp.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLContext.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/WarpRenderTask.h"
#include "pipeline/Warper.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.14159265358979f;

uint8_t texture(int32_t x, int32_t y, int32_t phase) {
  const double v = 128.0 + 60.0 * std::sin((x + phase) / 7.0) * std::cos(y / 9.0) +
                   40.0 * std::sin((x + 2.0 * y + phase) / 13.0) + 20.0 * std::cos((3.0 * x - y) / 29.0);
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

Ref<RasterYuv420Semiplanar> texturedYuv(int32_t width, int32_t height) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image->luma()->row(y)[x] = texture(x, y, 0);
  }
  for (int32_t y = 0; y < height / 2; ++y) {
    for (int32_t x = 0; x < width / 2; ++x) {
      image->chroma()->row(y)[2 * x] = texture(x, y, 11);
      image->chroma()->row(y)[2 * x + 1] = texture(x, y, 37);
    }
  }
  return image;
}

class GpuPatchProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    context_ = OpenGLContext::create(nullptr);
  }
  void TearDown() override { context_.reset(); }
  std::unique_ptr<OpenGLContext> context_;
};

struct Difference {
  double mean = 0.0;
  double worst = 0.0;
};

// Over the CPU grid's patches whose four corners sample inside the frame: the grid
// clamps the corners of its border patches (by design), and the mesh covers only the
// part of the output that shows the input.
Difference compare(const RasterYuv420Semiplanar& a, const RasterYuv420Semiplanar& b, const PatchGrid& grid) {
  const auto w = static_cast<float>(a.width());
  const auto h = static_cast<float>(a.height());
  auto inside = [&](FloatPoint2D p) { return p.x >= 1.0f && p.y >= 1.0f && p.x <= w - 2.0f && p.y <= h - 2.0f; };
  double sum = 0.0;
  double worst = 0.0;
  int64_t count = 0;
  for (int32_t j = 0; j + 1 < grid.rows(); ++j) {
    for (int32_t i = 0; i + 1 < grid.columns(); ++i) {
      if (!inside(grid.point(i, j)) || !inside(grid.point(i + 1, j)) || !inside(grid.point(i, j + 1)) ||
          !inside(grid.point(i + 1, j + 1))) {
        continue;
      }
      const IntBox2D box = grid.patchBox(i, j);
      for (int32_t y = box.leftTop.y; y < box.leftTop.y + box.size.y; ++y) {
        for (int32_t x = box.leftTop.x; x < box.leftTop.x + box.size.x; ++x) {
          const double e = std::abs(a.luma()->row(y)[x] - b.luma()->row(y)[x]);
          sum += e;
          worst = std::max(worst, e);
          ++count;
        }
      }
    }
  }
  EXPECT_GT(count, int64_t{a.width()} * a.height() / 2);
  return {sum / static_cast<double>(count), worst};
}

// A rotation of 2 degrees about the optical axis and a pan of 1 degree at f = 1500 px,
// the CPU warp's reference model, drawn by the mesh warper on the GPU (11 x 21 mesh)
// and by the grid warper on the CPU (9 x 33 points). Both interpolate the model between
// their grid points; the mesh keeps the projective part exactly per triangle (perspective
// correct) while the patches interpolate linearly, so the positions differ by under
// 0.2 px over the frame, which on this texture (slopes up to 16 levels a pixel) is a
// mean under 1.0 and a worst case of at most 4 levels over the patches the CPU test of
// this model compares (measured on llvmpipe: mean 0.49 to 0.50, worst 3). A second frame with another model refills the same GPU mesh.
TEST_F(GpuPatchProcessorTest, KnownCameraModelMatchesTheCpuWarpAndTheMeshIsMadeOnce) {
  const int32_t width = 1920;
  const int32_t height = 1080;
  const float f = 1500.0f;
  const FloatVector2D size{static_cast<float>(width), static_cast<float>(height)};
  Ref<RasterYuv420Semiplanar> raster = texturedYuv(width, height);
  Ref<Image> source = context_->createImage(raster.get());
  MeshWarper gpu(11, 21, std::make_unique<GpuImagePatchProcessor>());
  GridWarper cpu(std::make_unique<CpuPatchProcessor>(), 9, 33);
  const auto* processor = static_cast<GpuImagePatchProcessor*>(gpu.getProcessor());
  Mesh* firstMesh = nullptr;
  for (const float roll : {2.0f, -1.0f}) {
    const Quaternion rotation = Quaternion::createRotationZ(roll * kPi / 180.0f) *
                                Quaternion::createRotationY(1.0f * kPi / 180.0f);
    const std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity(FloatVector3D::zero(), rotation, 1.0f);
    Ref<Image> target = context_->createYuv420Semiplanar({width, height});
    gpu.createRenderTask(size, size, f, 1.0f, *warp)->run(source.get(), target.get());
    if (firstMesh == nullptr) firstMesh = processor->gridMesh();
    EXPECT_EQ(processor->gridMesh(), firstMesh);
    Ref<RasterImage> back = static_cast<GpuImage&>(*target).toRaster();
    Ref<RasterYuv420Semiplanar> expected = RasterYuv420Semiplanar::create(width, height);
    const std::unique_ptr<RenderTask> cpuTask = cpu.createRenderTask(size, size, f, 1.0f, *warp);
    cpuTask->run(raster.get(), expected.get());
    const Difference d = compare(static_cast<RasterYuv420Semiplanar&>(*back), *expected,
                                 dynamic_cast<const CpuWarpRenderTask&>(*cpuTask).getGrid());
    EXPECT_LT(d.mean, 1.0) << roll;
    EXPECT_LE(d.worst, 4.0) << roll;
  }
}

TEST_F(GpuPatchProcessorTest, RefusesCpuSourcesAndMeshesOfAnotherSize) {
  GpuImagePatchProcessor processor;
  Ref<RasterYuv420Semiplanar> raster = texturedYuv(64, 32);
  Ref<Image> source = context_->createImage(raster.get());
  Ref<Image> target = context_->createYuv420Semiplanar({64, 32});
  const CameraWarp identity;
  WarpMesh mesh(3, 3, 100.0f, FloatTransform2D::identity(), 200.0f);
  EXPECT_RAISES(processor.draw(raster.get(), target.get(), mesh),
                "GpuImagePatchProcessor draws a GPU image into an image, not a RasterYuv420Semiplanar into a "
                "GpuYuv420Semiplanar");
  processor.draw(source.get(), target.get(), mesh);
  WarpMesh other(4, 3, 100.0f, FloatTransform2D::identity(), 200.0f);
  EXPECT_RAISES(processor.draw(source.get(), target.get(), other),
                "GpuImagePatchProcessor draws 3 x 3 meshes, not 4 x 3");
}

}  // namespace
}  // namespace stelmar
