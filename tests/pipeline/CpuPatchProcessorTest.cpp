// The CPU warp end to end below the graph: grids from the grid warper drawn by the
// 16.16 patch processor into YUV and monochrome rasters.
#include "pipeline/CpuPatchProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "Raises.h"
#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "pipeline/WarpRenderTask.h"
#include "pipeline/Warper.h"

namespace stelmar {
namespace {

constexpr float kPi = 3.14159265358979f;

// Smooth waves of a few pixels' period with a steepest slope of about 16 levels per
// pixel: textured everywhere, and every byte differs from its neighbours.
uint8_t texture(int32_t x, int32_t y, int32_t phase) {
  const double v = 128.0 + 60.0 * std::sin((x + phase) / 7.0) * std::cos(y / 9.0) +
                   40.0 * std::sin((x + 2.0 * y + phase) / 13.0) + 20.0 * std::cos((3.0 * x - y) / 29.0);
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

Ref<RasterYuv420Semiplanar> texturedYuv(int32_t width, int32_t height) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::createWithStride(width, height, (width + 1) / 2 * 2 + 6);
  const RasterMonochrome& luma = *image->luma();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) luma.row(y)[x] = texture(x, y, 0);
  }
  const RasterUv& chroma = *image->chroma();
  for (int32_t y = 0; y < chroma.height(); ++y) {
    for (int32_t x = 0; x < chroma.width(); ++x) {
      chroma.row(y)[2 * x] = texture(x, y, 11);
      chroma.row(y)[2 * x + 1] = texture(x, y, 37);
    }
  }
  return image;
}

Ref<RasterYuv420Semiplanar> filledYuv(int32_t width, int32_t height, uint8_t value) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::create(width, height);
  image->fill(ColorRgba{value, value, value, 255});
  std::fill(image->luma()->data(), image->luma()->data() + image->luma()->buffer()->size(), value);
  std::fill(image->chroma()->data(), image->chroma()->data() + image->chroma()->buffer()->size(), value);
  return image;
}

std::unique_ptr<RenderTask> taskFor(GridWarper& warper, IntVector2D frame, IntVector2D output, const CameraWarp& warp,
                                    float focalLength = 1500.0f) {
  return warper.createRenderTask(FloatVector2D{static_cast<float>(frame.x), static_cast<float>(frame.y)},
                                 FloatVector2D{static_cast<float>(output.x), static_cast<float>(output.y)},
                                 focalLength, 1.0f, warp);
}

const PatchGrid& gridOf(const RenderTask& task) { return dynamic_cast<const CpuWarpRenderTask&>(task).getGrid(); }

// Pixels of a plane at `scale` in patches that touch no edge of the output (by position:
// on small outputs collapsed bounds put patches of any index on the border).
template <typename Visit>
void forEachInteriorPixel(const PatchGrid& grid, int32_t scale, Visit visit) {
  const int32_t width = grid.columnBounds().back();
  const int32_t height = grid.rowBounds().back();
  for (int32_t j = 0; j + 1 < grid.rows(); ++j) {
    for (int32_t i = 0; i + 1 < grid.columns(); ++i) {
      const IntBox2D box = grid.patchBox(i, j);
      if (box.leftTop.x == 0 || box.leftTop.y == 0 || IntBox2D::right(box) == width ||
          IntBox2D::bottom(box) == height) {
        continue;
      }
      for (int32_t y = box.leftTop.y / scale; y < IntBox2D::bottom(box) / scale; ++y) {
        for (int32_t x = box.leftTop.x / scale; x < IntBox2D::right(box) / scale; ++x) visit(x, y);
      }
    }
  }
}

int32_t differencesInInterior(const RasterYuv420Semiplanar& a, const RasterYuv420Semiplanar& b, const PatchGrid& grid) {
  int32_t count = 0;
  forEachInteriorPixel(grid, 1, [&](int32_t x, int32_t y) { count += a.luma()->row(y)[x] != b.luma()->row(y)[x]; });
  forEachInteriorPixel(grid, 2, [&](int32_t x, int32_t y) {
    count += a.chroma()->row(y)[2 * x] != b.chroma()->row(y)[2 * x];
    count += a.chroma()->row(y)[2 * x + 1] != b.chroma()->row(y)[2 * x + 1];
  });
  return count;
}

// Bytes the processor did not write: they keep the fill of both runs' different targets.
int32_t unwrittenBytes(GridWarper& warper, const RenderTask& task, Image* source, IntVector2D output) {
  Ref<RasterYuv420Semiplanar> zeros = filledYuv(output.x, output.y, 0);
  Ref<RasterYuv420Semiplanar> ones = filledYuv(output.x, output.y, 255);
  const_cast<RenderTask&>(task).run(source, zeros.get());
  const_cast<RenderTask&>(task).run(source, ones.get());
  (void)warper;
  int32_t count = 0;
  for (int32_t y = 0; y < output.y; ++y) {
    for (int32_t x = 0; x < output.x; ++x) count += zeros->luma()->row(y)[x] != ones->luma()->row(y)[x];
  }
  const IntVector2D chroma = RasterYuv420Semiplanar::chromaSize(output.x, output.y);
  for (int32_t y = 0; y < chroma.y; ++y) {
    for (int32_t x = 0; x < 2 * chroma.x; ++x) count += zeros->chroma()->row(y)[x] != ones->chroma()->row(y)[x];
  }
  return count;
}

// The identity reproduces the source exactly away from the border, for full-size frames,
// odd sizes and outputs smaller than the grid's steps (whose empty patches are skipped),
// and every output byte is written.
TEST(CpuPatchProcessor, IdentityReproducesTheInteriorByteForByte) {
  const IntVector2D sizes[] = {{1920, 1080}, {641, 481}, {16, 8}, {15, 9}, {4, 2}};
  GridWarper warper(std::make_unique<CpuPatchProcessor>(), 9, 33);
  const CameraWarp identity;
  for (const IntVector2D size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
    Ref<RasterYuv420Semiplanar> source = texturedYuv(size.x, size.y);
    Ref<RasterYuv420Semiplanar> target = filledYuv(size.x, size.y, 0);
    const std::unique_ptr<RenderTask> task = taskFor(warper, size, size, identity);
    task->run(source.get(), target.get());
    EXPECT_EQ(differencesInInterior(*source, *target, gridOf(*task)), 0);
    EXPECT_EQ(unwrittenBytes(warper, *task, source.get(), size), 0);
  }
}

// The reference: each output pixel centre mapped back through the camera model on its
// own, the source sampled there bilinearly in double precision.
double sampleBilinear(const uint8_t* data, int32_t stride, int32_t pixel, int32_t channel, int32_t width,
                      int32_t height, double x, double y) {
  x = std::clamp(x, 0.0, width - 1.0);
  y = std::clamp(y, 0.0, height - 1.0);
  const int32_t x0 = static_cast<int32_t>(x);
  const int32_t y0 = static_cast<int32_t>(y);
  const int32_t x1 = std::min(x0 + 1, width - 1);
  const int32_t y1 = std::min(y0 + 1, height - 1);
  const double fx = x - x0;
  const double fy = y - y0;
  auto at = [&](int32_t px, int32_t py) { return static_cast<double>(data[py * stride + px * pixel + channel]); };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x1, y0)) + fy * ((1 - fx) * at(x0, y1) + fx * at(x1, y1));
}

// A rotation of 2 degrees about the optical axis and a pan of 1 degree at f = 1500 px.
// The grid evaluates the model only at its 9 x 33 points and interpolates linearly in
// between; over a 240 x 34 pixel patch the projective part of a 1-degree pan bends
// positions by under 0.2 px, which on this texture (slopes up to about 16 levels per
// pixel) stays within a few levels at worst and far below one on average. Fixed-point
// positions (1/65536 px) and rounding add at most one level. Hence mean under 1.0 and
// maximum under 8, over the patches whose corners all sample inside the frame (border
// patches are clamped by design).
TEST(CpuPatchProcessor, KnownCameraModelMatchesAPerPixelReference) {
  const int32_t width = 1920;
  const int32_t height = 1080;
  const float f = 1500.0f;
  const Quaternion rotation = Quaternion::createRotationZ(2.0f * kPi / 180.0f) *
                              Quaternion::createRotationY(1.0f * kPi / 180.0f);
  const std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity(FloatVector3D::zero(), rotation, 1.0f);
  GridWarper warper(std::make_unique<CpuPatchProcessor>(), 9, 33);
  Ref<RasterYuv420Semiplanar> source = texturedYuv(width, height);
  Ref<RasterYuv420Semiplanar> target = filledYuv(width, height, 0);
  const std::unique_ptr<RenderTask> task = taskFor(warper, {width, height}, {width, height}, *warp, f);
  task->run(source.get(), target.get());
  const PatchGrid& grid = gridOf(*task);

  auto inside = [&](FloatPoint2D p) { return p.x >= 1.0f && p.y >= 1.0f && p.x <= width - 2.0f && p.y <= height - 2.0f; };
  const FloatPoint2D half{width / 2.0f, height / 2.0f};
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
          const FloatPoint2D centre{x + 0.5f - half.x, y + 0.5f - half.y};
          const FloatPoint2D s = warp->inverseMapPoint(centre, f, false);
          const double luma = sampleBilinear(source->luma()->data(), source->luma()->stride(), 1, 0, width, height,
                                             s.x + half.x - 0.5, s.y + half.y - 0.5);
          const double error = std::fabs(luma - target->luma()->row(y)[x]);
          sum += error;
          worst = std::max(worst, error);
          ++count;
          if (x % 2 == 0 && y % 2 == 0) {
            // The chroma pair of this 2 x 2 block, centred on its luma block.
            const FloatPoint2D block{x + 1.0f - half.x, y + 1.0f - half.y};
            const FloatPoint2D c = warp->inverseMapPoint(block, f, false);
            for (int32_t channel = 0; channel < 2; ++channel) {
              const double value =
                  sampleBilinear(source->chroma()->data(), source->chroma()->stride(), 2, channel, width / 2,
                                 height / 2, (c.x + half.x) / 2.0 - 0.5, (c.y + half.y) / 2.0 - 0.5);
              const double e = std::fabs(value - target->chroma()->row(y / 2)[x + channel]);
              sum += e;
              worst = std::max(worst, e);
              ++count;
            }
          }
        }
      }
    }
  }
  ASSERT_GT(count, width * height / 2);
  EXPECT_LT(sum / static_cast<double>(count), 1.0);
  EXPECT_LT(worst, 8.0);
}

TEST(CpuPatchProcessor, MonochromeRastersAndMismatchedTargets) {
  GridWarper warper(std::make_unique<CpuPatchProcessor>(2), 9, 33);
  const CameraWarp identity;
  const std::unique_ptr<RenderTask> task = taskFor(warper, {64, 48}, {64, 48}, identity);
  Ref<RasterYuv420Semiplanar> yuv = texturedYuv(64, 48);
  Ref<RasterMonochrome> mono = RasterMonochrome::convertFrom(yuv->luma().get());
  Ref<RasterMonochrome> monoTarget = RasterMonochrome::newWithStride(64, 48, 64);
  task->run(mono.get(), monoTarget.get());
  EXPECT_EQ(monoTarget->sumOfAbsoluteDifferences(*mono) > 0, true);  // the border patches blend
  EXPECT_LT(monoTarget->meanAbsoluteDifference(*mono, 8), 1e-6f);

  // A target smaller than the grid's output is drawn where it exists and nowhere else
  // (the sanitizer build catches any write past it).
  Ref<RasterYuv420Semiplanar> small = filledYuv(17, 9, 0);
  task->run(yuv.get(), small.get());
  EXPECT_EQ(small->luma()->row(4)[8], yuv->luma()->row(4)[8]);

  Ref<RasterRgb> rgb = RasterRgb::create(64, 48);
  EXPECT_RAISES(task->run(rgb.get(), yuv.get()), "Invalid format in applyGrid: RasterRgb");
  EXPECT_RAISES(task->run(yuv.get(), monoTarget.get()), "Invalid format in applyGrid: RasterMonochrome");
  EXPECT_RAISES(CpuYuvPatchProcessor().process(mono.get(), mono.get(), gridOf(*task)),
                "RasterMonochrome only supports YUV images");
}

// A camera model that maps points to infinity or NaN must not reach a float-to-integer
// conversion: NaN counts as 0 and the rest is held in range, so the output repeats a
// corner pixel of the source.
TEST(CpuPatchProcessor, GridPointsThatAreNotNumbersAreClamped) {
  CpuPatchProcessor processor(1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Ref<RasterYuv420Semiplanar> source = texturedYuv(8, 8);
  const uint8_t first = source->luma()->row(0)[0];
  const uint8_t last = source->luma()->row(7)[7];
  struct Case {
    float value;
    uint8_t expected;
  };
  const Case cases[] = {{nan, first}, {-inf, first}, {-1e30f, first}, {inf, last}, {1e30f, last}};
  for (const Case& c : cases) {
    PatchGrid grid = PatchGrid::create(3, 3, IntVector2D{8, 8}, IntVector2D{2, 2});
    for (int32_t k = 0; k < 9; ++k) grid.setPoint(k % 3, k / 3, FloatPoint2D{c.value, c.value});
    Ref<RasterYuv420Semiplanar> target = filledYuv(8, 8, 0);
    processor.process(source.get(), target.get(), grid);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(target->luma()->row(y)[x], c.expected) << c.value;
    }
  }
}

// Seven workers fill patch rows of one plane at a time, and map the grid's rows, while
// other processors run on other threads: every grid must hold the bits of a grid mapped
// row after row on one thread, and every frame must come out as the single-threaded
// processor draws it. The model has rolling-shutter rows, so each grid row maps through
// transforms of its own.
TEST(CpuPatchProcessorStress, ParallelRowsMatchASingleThread) {
  const Quaternion rotation = Quaternion::createRotationZ(0.03f) * Quaternion::createRotationX(0.01f);
  const std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity(FloatVector3D::zero(), rotation, 1.0f);
  warp->setRotationRows(TransformSequence::fromRotations(
      {Quaternion::fromEulerAngles(-0.004f, -0.01f, 0.002f), Quaternion::identity(),
       Quaternion::fromEulerAngles(0.004f, 0.01f, -0.002f)}, 320.0f, 180.0f));
  warp->setTranslationRows(
      TransformSequence::fromTranslations({{0.0f, 0.0f, 0.0f}, {1.5f, -2.0f, 0.0f}}, 320.0f, 180.0f));
  const PatchGrid serial = CameraPatchGridBuilder(IntVector2D{2, 2})
                               .build({320, 180}, {320, 180}, 9, 33, *warp, FloatTransform2D::createScaling(1.0f, 1.0f),
                                      400.0f);
  const auto sameBits = [&serial](const PatchGrid& grid) {
    for (int32_t j = 0; j < serial.rows(); ++j) {
      for (int32_t i = 0; i < serial.columns(); ++i) {
        const FloatPoint2D a = grid.point(i, j);
        const FloatPoint2D b = serial.point(i, j);
        if (std::memcmp(&a, &b, sizeof a) != 0) return false;
      }
    }
    return true;
  };
  Ref<RasterYuv420Semiplanar> source = texturedYuv(320, 180);
  GridWarper single(std::make_unique<CpuPatchProcessor>(1), 9, 33);
  Ref<RasterYuv420Semiplanar> expected = filledYuv(320, 180, 0);
  const std::unique_ptr<RenderTask> reference = taskFor(single, {320, 180}, {320, 180}, *warp, 400.0f);
  EXPECT_TRUE(sameBits(gridOf(*reference)));
  reference->run(source.get(), expected.get());

  std::vector<std::thread> callers;
  std::vector<int32_t> mismatches(3, 0);
  std::vector<int32_t> gridMismatches(3, 0);
  for (int32_t t = 0; t < 3; ++t) {
    callers.emplace_back([&, t] {
      GridWarper warper(std::make_unique<CpuPatchProcessor>(), 9, 33);
      for (int32_t frame = 0; frame < 20; ++frame) {
        Ref<RasterYuv420Semiplanar> target = filledYuv(320, 180, static_cast<uint8_t>(frame));
        const std::unique_ptr<RenderTask> task = taskFor(warper, {320, 180}, {320, 180}, *warp, 400.0f);
        gridMismatches[static_cast<size_t>(t)] += !sameBits(gridOf(*task));
        task->run(source.get(), target.get());
        mismatches[static_cast<size_t>(t)] += target->distance(expected.get(), IntBox2D{}) != 0.0f;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(gridMismatches, std::vector<int32_t>(3, 0));
  EXPECT_EQ(mismatches, std::vector<int32_t>(3, 0));
}

}  // namespace
}  // namespace stelmar
